/*
 * Builds the location body for any_pick_install and keeps the step's install_name and
 * parent_folder in line with what is typed or chosen. Each real change goes through changed(),
 * which sets the step's recheck flag and recomputes the disk-space text at once. pre_per_frame
 * also rescans whenever the folder plus name differs from the last scan, and every fifteen frames
 * regardless. It also takes the folder chooser's answer.
 */
#include "app/Installer-f/screens/bodies/ins_ui_pick_install.h"

#include <cstdlib>

#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/screens/bodies/body_kit.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/base/files/paths.h"
#include "core/platform/system/WIN_pick_folder.h"
#include "core/shell/text/translate.h"

namespace {
// The plan's totals change while the step checks a location: the summary follows them this often.
const int k_rescan_frames = 15;

std::string native(std::string path)
{
	set_path_to_os_native_dirchars(path);
	return path;
}
}  // namespace

// For "~/Games" the two characters "~/" are replaced by the home folder; for "~" alone, just the
// one character. If no home folder is found, the "~" stays. The result ends in "/" unless it is
// empty.
std::string typed_parent_folder(const std::string& text)
{
	std::string path = text;
	set_path_to_right_dirchars(path);
	if (path == "~" || path.rfind("~/", 0) == 0) {
		std::string home;
		get_OS_abs_path(os_dir_home, home);
		if (!home.empty())
			path = home + path.substr(path.size() > 1 ? 2 : 1);
	}
	if (!path.empty() && path.back() != '/')
		path += '/';
	return path;
}

ins_ui_pick_install::ins_ui_pick_install(any_pick_install* step)
    : gui_layout_widget_controller("Installation location picker WC"), step_(step)
{
	using H = ui_screen_helpers;
	// Scanned before building, so the bound text already has a value in the first frame.
	scan_disk_space();
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Installation location packer");
	b.pack_bottom();
	b.ADD_text(bind_string(&space_), body_style(7));
	b.pack_fill();
	b.START_col(align_h_fill, align_top, "Location fields");
	b.PROP_row_col_set_padding(0, 8, 0, 0, 8);
	H::build_editable_inline_text(b, tr("Installation Name"), "", id_name, 40, false, true);
	H::build_editable_inline_text(b, tr("Install Into Folder"), "", id_parent, 40, false, true);
	b.START_frame(align_right, align_v_center, "Change destination button frame");
	H::add_tertiary_btn(b, tr("Change Destination"), cmd_change, 15, 12);
	b.END_frame();
	b.START_squisher(id_note);
	b.ADD_text(bind_string(&note_), body_style(7));
	b.END_squisher();
	b.END_col();
	b.END_packer();
	b.finish();
}

void ins_ui_pick_install::get_text(int id, std::string& out)
{
	out.clear();
	// The parent field echoes the raw typed text only while that text still maps to the step's
	// folder; after the chooser sets a folder it shows the step's folder instead.
	if (id == id_name)
		out = native(step_->install_name);
	else if (id == id_parent)
		// What is being typed stays as typed (no "/" added under the cursor) while it names the folder.
		out = typed_parent_folder(typed_parent_) == step_->parent_folder ? typed_parent_ : native(step_->parent_folder);
}

// Text that maps to the value already held returns early, so no recheck is set and no scan runs.
bool ins_ui_pick_install::set_text(int id, const std::string& text)
{
	if (id == id_name) {
		std::string name = text;
		set_path_to_right_dirchars(name);
		if (name == step_->install_name)
			return true;
		step_->install_name = name;
	} else if (id == id_parent) {
		// Stored even when the folder is unchanged, so get_text keeps echoing what was typed.
		typed_parent_ = text;
		const std::string parent = typed_parent_folder(text);
		if (parent == step_->parent_folder)
			return true;
		step_->parent_folder = parent;
	} else {
		// Returning false tells the caller the id is not one of this body's text fields.
		return false;
	}
	changed();
	return true;
}

float ins_ui_pick_install::get_control_value(int id)
{
	if (id == id_note)
		return note_.empty() ? 0.0f : 1.0f;
	return gui_layout_widget_controller::get_control_value(id);
}

void ins_ui_pick_install::changed()
{
	// The step sees recheck and checks the new location again.
	step_->recheck = 1;
	scan_disk_space();
}

void ins_ui_pick_install::scan_disk_space()
{
	frames_since_scan_ = 0;
	// The key that pre_per_frame compares against to notice a change made anywhere.
	scanned_for_ = step_->parent_folder + step_->install_name;
	// The volume is the parent folder's: the installation folder does not exist yet.
	space_ = step_->parent_folder.empty()
	             ? std::string()
	             : UTIL_disk_space(step_->parent_folder, step_->msgs.enough_space, step_->msgs.not_enough_space);
}

void ins_ui_pick_install::pre_per_frame()
{
	if (chooser_.poll() && !chooser_.answer().empty()) {
		// Passed through typed_parent_folder so a chosen folder ends in "/" like a typed one.
		step_->parent_folder = typed_parent_folder(chooser_.answer());
		changed();
	}
	// Rescans when the folder or name changed by any path other than changed(), or after 15
	// frames, because the plan's totals move.
	if (scanned_for_ != step_->parent_folder + step_->install_name || ++frames_since_scan_ >= k_rescan_frames)
		scan_disk_space();
}

void ins_ui_pick_install::btn_command_received(int id)
{
	// "Change Destination" is the only command of this body.
	if (id != cmd_change)
		return;
	if (!body_folder_chooser_ready(note_, tr("You can also type the folder's path above.")))
		return;
	// Its own process: the window keeps drawing, and the answer arrives in a later frame (a
	// cancel leaves the folder as it was).
	chooser_.start(tr("Select Destination").c_str(), step_->parent_folder.c_str());
}
