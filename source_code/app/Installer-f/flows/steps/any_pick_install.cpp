/*
 * Validates the destination of a new installation whenever it changes and prepares the plan for
 * it. The constructor starts at the desktop folder, or the home folder, with the default name. The
 * screen body edits parent_folder and install_name through the pointers in offer and sets recheck;
 * open and ReceiveMessage set recheck too. go builds dest_dir_path, runs analyze_install_location
 * once per recheck and, for a usable place, sets the filter, scans the empty folder and recomputes
 * scenery and disk sizes. It then shows one message per status, and Next stays off unless the
 * place is usable and has room where room is required.
 */
#include "app/Installer-f/flows/steps/any_pick_install.h"

#include <cerrno>

#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "engine/product/sim_info.h"
#include "core/base/log/log.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

namespace {

// rfind starting at position 0 can only match there, so this tests the prefix without searching
// the rest of the string.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The system's own folders: installing into or below them breaks the system or the simulator.
bool is_known_bad_location(const std::string& path)
{
	if (starts_with(path, "/Applications") || path == "/" || starts_with(path, "C:\\Program Files") || path == "C:\\")
		return true;
	// Past the fixed names above, only absolute paths with a slash at the front are checked.
	if (path.size() < 2 || path[0] != '/')
		return false;
	// end is the second slash; for "/Skyvane/" it is the last character, which the final check
	// uses to refuse a folder made directly in the root, while "/home/Skyvane/" passes.
	const size_t end = path.find('/', 1);
	// first is the top folder's name: "/usr/local/x/" gives "usr", and "/boot" with no second
	// slash gives "boot".
	const std::string first = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
	static const char* const system_folders[] = {"bin", "boot", "dev", "etc", "proc", "run", "sbin", "sys", "usr"};
	for (const char* f : system_folders)
		if (first == f)
			return true;
	// Any top folder whose name starts with lib is refused, lib and lib64 alike.
	if (starts_with(first, "lib"))
		return true;
	// Directly in the root folder: the root folder itself is the chosen parent.
	return end == path.size() - 1;
}

std::string native(std::string path)
{
	set_path_to_os_native_dirchars(path);
	return path;
}

}  // namespace

any_pick_install::any_pick_install(wizard_collection* owner, int demo, int require_space,
                                   const any_pick_install_msgs& msgs)
    : wizard_func(owner, UTL_translate_string("Pick Destination"), "Pick Installation"), demo(demo), msgs(msgs),
      require_space(require_space)
{
	// The desktop folder is kept so the message can say when the new folder will appear on the
	// desktop.
	get_OS_abs_path(os_dir_desktop, desktop_folder);
	parent_folder = desktop_folder;
	// Without a desktop folder the home folder is the start, not a location that cannot be used.
	if (parent_folder.empty() || !dir_exists(parent_folder))
		get_OS_abs_path(os_dir_home, parent_folder);
	// The first parent and the default name are what holds_choices compares against to tell
	// whether the person changed anything.
	first_parent_folder = parent_folder;
	install_name = msgs.default_name;
}

int any_pick_install::analyze_install_location(const std::string& install_name, const std::string& full_path)
{
	// The checks run in order: a bad name is reported before the disk is touched, and an existing
	// folder before the known-bad test.
	if (install_name.find_first_of("/:\\") != std::string::npos)
		return loc_bad_name;
	if (dir_exists(full_path))
		return loc_exists;
	if (is_known_bad_location(full_path))
		return loc_known_bad;
	std::string parent;
	// Dropping the trailing slash makes the lookup give the folder that holds the new one, which
	// must be an existing absolute folder.
	get_path_with_path(parent, full_path.substr(0, full_path.size() - 1));
	if (parent.empty() || parent[0] != '/' || !dir_exists(parent))
		return loc_no_parent;
	// Writability is proven by making the folder and removing it again; EACCES and EROFS get their
	// own statuses, and any other error is logged.
	const err_code_t made = make_folder(full_path);
	if (made == err_from_errno(EACCES))
		return loc_no_permission;
	if (made == err_from_errno(EROFS))
		return loc_read_only;
	if (made != 0) {
		skyvane_log_write(log_error, "INS", "Attempting to validate the install path %s returned error %s.\n",
		                  full_path.c_str(), error_str(made).c_str());
		return loc_other_failure;
	}
	// A test folder left behind would make the next check report loc_exists, so a failed removal
	// counts as a failure.
	const err_code_t removed = delete_file(full_path);
	if (removed != 0) {
		skyvane_log_write(log_error, "INS", "Attempting to post-validate the install path %s returned error %s.\n",
		                  full_path.c_str(), error_str(removed).c_str());
		return loc_other_failure;
	}
	return loc_usable;
}

wizard_func* any_pick_install::open()
{
	// Each visit validates again, since the disk may have changed since the last one.
	recheck = 1;
	return this;
}

gui_widget_controller* any_pick_install::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	return bodies ? bodies->location(this) : nullptr;
}

// Any message, whatever its arguments, forces a validation on the next frame.
void any_pick_install::ReceiveMessage(long, long) { recheck = 1; }

wizard_func* any_pick_install::go(wizard_screen& screen)
{
	screen.title =
	    UTL_string_sub(UTL_translate_string("Pick Install Destination for %1:install%."), sim_info.install_name);
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);

	// With no name the parent itself stands as the destination for now, and Next stays off.
	if (install_name.empty()) {
		dest_dir_path = parent_folder;
		screen.next_step = wiz_target_none;
		screen.message = msgs.empty_name;
		return this;
	}

	dest_dir_path = parent_folder + install_name + "/";
	// Validation makes and removes folders, so it runs only after a change, not every frame;
	// status keeps the last result between changes.
	if (recheck) {
		recheck = 0;
		status = analyze_install_location(install_name, dest_dir_path);
		if (status == loc_usable) {
			// The sim always, scenery and extras only for a full installation.
			set_install_filter(1, !demo, !demo);
			// A failed scan is logged; the plan is still made for the empty folder.
			err_code_t err = 0;
			std::string path;
			scan_new_destination(err, path);
			// The scenery choice is cleared and rebuilt before the disk sizes are recomputed, so
			// the space check below reflects this destination.
			scenery_take_none();
			scenery_from_install(1);
			recalc_disk_sizes();
		}
	}

	const std::string parent = native(parent_folder);
	const std::string pick_new = UTL_translate_string("Please pick a new installation location.");
	switch (status) {
	case loc_usable: {
		std::string m = UTL_string_sub(
		    UTL_translate_string(
		        "The installer will create the folder “%1:install name%” inside the folder “%2:parent folder%.”"),
		    install_name, parent);
		if (parent_folder == desktop_folder)
			m += "\n\n" +
			     UTL_string_sub(UTL_translate_string("(The folder %1:install name% will appear on your desktop.)"),
			                    install_name);
		// A lack of space blocks Next only when require_space is set; otherwise the place is just
		// described.
		const disk_space_need need = disk_space_check_dest();
		if (!need.enough() && require_space) {
			screen.next_step = wiz_target_none;
			m += "\n\n" + disk_space_short_text(dest_dir_path, need.short_kb);
		}
		screen.message = m;
		return this;
	}
	case loc_bad_name:
		screen.message = UTL_translate_string(
		    "Please pick a name for your Skyvane folder that does not contain slashes or the ‘:’ character.");
		break;
	case loc_known_bad:
		screen.message =
		    UTL_string_sub(UTL_translate_string("Skyvane cannot be installed to the location “%1:parent folder%,” "
		                                        "because this location is known to cause problems with Skyvane."),
		                   parent) +
		    "\n\n" + pick_new;
		break;
	case loc_no_permission:
		screen.message =
		    UTL_string_sub(UTL_translate_string(
		                       "You do not have permission to install Skyvane to the location “%1:parent folder%.”"),
		                   parent) +
		    " " + pick_new;
		break;
	case loc_read_only:
		screen.message =
		    UTL_string_sub(UTL_translate_string("The location “%1:parent folder%” is on a read-only DVD-ROM or drive."),
		                   parent) +
		    " " + pick_new;
		break;
	case loc_no_parent:
		screen.message =
		    UTL_string_sub(UTL_translate_string("There is no folder “%1:parent folder%” on this computer."), parent) +
		    " " + pick_new;
		break;
	case loc_exists:
		screen.message =
		    UTL_string_sub(UTL_translate_string(
		                       "The folder “%1:install name%” already exists inside the folder “%2:parent folder%.”"),
		                   install_name, parent) +
		    " " + UTL_translate_string("Please change the install name or destination.");
		break;
	default:
		screen.message =
		    UTL_string_sub(UTL_translate_string("Skyvane cannot be installed to the location “%1:parent folder%.”"),
		                   parent) +
		    " " + pick_new;
		break;
	}
	// Every status other than loc_usable leaves Next off.
	screen.next_step = wiz_target_none;
	return this;
}
