/*
 * Builds the update wizard and defines its own welcome, disk-check and finish steps. The
 * constructor adds the welcome, then an installation choice only when no path was given, then the
 * network manifest fetch, the file scan, the disk check, the install run and the finish. The steps
 * share global state: dest_dir_path is set early, the stg file counts are read by the disk check
 * and the finish, and the owner's error_code is reported by net_done and cleared when it closes.
 */
#include "app/Installer-f/flows/update/net_update_wizard.h"

#include "app/Installer-f/flows/final_step_texts.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/claim_installation.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/base/files/paths.h"
#include "engine/registry/install_registry.h"
#include "engine/product/sim_info.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

// ---- net_start

net_start::net_start(net_update_wizard* wiz) : wizard_func(wiz, tr("Welcome"), "Main Menu - Web Update"), wiz(wiz) {}

// Searches for installations each time the step opens, refreshing all_skysuites before go() and
// the pick step read it.
wizard_func* net_start::open()
{
	UTL_locate_all_skyvanes(all_skysuites);
	return this;
}

wizard_func* net_start::go(wizard_screen& screen)
{
	// A path given to the wizard wins. Otherwise a single found copy is preselected, and several
	// copies leave the path empty for the pick step.
	if (!wiz->install_path.empty())
		dest_dir_path = wiz->install_path;
	else
		// A choice made on the next step is forgotten when the user comes back here.
		dest_dir_path = all_skysuites.size() == 1 ? all_skysuites[0] : std::string();
	screen.title = tr("Skyvane 11 Web Updater");
	screen.message = tr(
	    "This installer will guide you through the process of updating your copy of Skyvane 11 to the latest version.");
	screen.show_settings = 1;
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);
	return this;
}

gui_widget_controller* net_start::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	// The welcome body gets a pointer to stg.get_beta, so the beta box writes the setting
	// directly.
	return bodies ? bodies->update_welcome(&stg.get_beta) : nullptr;
}

// ---- net_check_disk

net_check_disk::net_check_disk(wizard_collection* owner)
    : wizard_func(owner, tr("Check Disk Space"), "Check Disk Space for Update")
{
}

wizard_func* net_check_disk::open()
{
	// Loads the installed scenery selection and recomputes sizes so that go() judges space for
	// what is already installed.
	scenery_from_install(0);
	recalc_disk_sizes();
	return this;
}

wizard_func* net_check_disk::go(wizard_screen& screen)
{
	screen.title = tr("Check Disk Space");
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);
	// No files to add or delete means nothing needs updating, so the flow jumps to the finish,
	// which then reports the copy as up to date.
	if (stg.install_file_count == 0 && stg.delete_file_count == 0)
		return owner->final_step();  // already up to date
	const disk_space_need need = disk_space_check_dest();
	if (need.enough()) {
		screen.message = UTL_string_sub(
		    tr("You are about to download %1:download size% of compressed data to update to %2:install name%."),
		    size_str_kb(stg.download_total_kb), sim_info.install_name);
	} else {
		// Not enough space: Continue is disabled and the message names the shortfall at the
		// destination.
		screen.next_step = wiz_target_none;
		screen.message = tr("There is a newer version of Skyvane 11 available, but you do not have enough free disk "
		                    "space to download and install the update.") +
		                 "\n\n" + tr("Please free some space on your hard drive.") + " " +
		                 disk_space_short_text(dest_dir_path, need.short_kb);
	}
	return this;
}

gui_widget_controller* net_check_disk::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	if (!bodies)
		return nullptr;
	return bodies->disk_space(tr("You have enough free disk space to update Skyvane 11."),
	                          tr("You do not have enough free disk space to update Skyvane 11."));
}

// ---- net_done

net_done::net_done(wizard_collection* owner) : wizard_func(owner, tr("Finish"), "Update Complete") {}

std::string net_done_error_message(err_code_t code, const std::string& error_text)
{
	// The advice is chosen in order: a signature failure first, then a network failure, then a
	// generic try-later sentence. The support address and the technical text always follow.
	std::string advice =
	    final_step_blames_signature(code) ? final_step_signature_advice()
	    : final_step_blames_network(code)
	        ? tr("Please check your internet connection and try again, or contact Brightfold tech support at ")
	        : tr("Please try the updater again later or contact Brightfold tech support at ");
	return tr("There was a problem updating Skyvane.") + " " + advice + vendor_support_email() + tr(" for help.") +
	       "\n\n" + final_step_technical_text(error_text);
}

wizard_func* net_done::open()
{
	// Calls release_installation on entering the finish, whether the update succeeded or failed.
	release_installation();
	return this;
}

wizard_func* net_done::go(wizard_screen& screen)
{
	screen.title = tr("Finished Web Update");
	// Back returns to the parent wizard rather than the install step, and Next quits.
	screen.back_step = owner->parent;
	screen.next_step = wiz_target_quit;
	// With an error, the screen shows only the error message and the mirror note, and offers no
	// launch choice.
	if (owner->error_code) {
		screen.message = net_done_error_message(owner->error_code, owner->error_text);
		final_step_add_mirror_blame(*owner, screen.message);
		return this;
	}
	std::string path = dest_dir_path;
	// Converts the separators to the platform's native form for display.
	set_path_to_os_native_dirchars(path);
	// Uses the same counts as net_check_disk: nonzero means files were changed, and zero means the
	// copy needed nothing.
	if (stg.install_file_count || stg.delete_file_count)
		screen.message = UTL_string_sub(tr("Finished updating %1:install path%."), path);
	else
		screen.message = UTL_string_sub(tr("This copy of Skyvane (%1:install path%) is already up to date."), path);
	final_step_add_mirror_blame(*owner, screen.message);
	// The extra choice launches the simulator through wiz_target_run_sim.
	screen.choice_labels.push_back(tr("Fly Skyvane Now"));
	screen.choice_steps.push_back(wiz_target_run_sim);
	return this;
}

// Clears the error on leaving, so a later visit to this wizard does not show an old failure.
void net_done::close() { owner->clear_error(); }

// ---- net_update_wizard

net_update_wizard::net_update_wizard(const std::string& path, wizard_func* parent, int demo)
    : wizard_collection(parent), install_path(path)
{
	(void)demo;  // every flow passes 0
	start = add_step(new net_start(this));
	// pick_dest stays null when a path is given, because net_start already takes that path.
	if (install_path.empty()) {
		any_pick_installation_msgs m;
		m.list_title = tr("Pick Destination");
		m.analytics_name = "Choose Copy of Skyvane to Update";
		m.title = tr("Pick Destination");
		m.found_one = tr("The installer found the following copy of Skyvane 11 to update.");
		m.pick_one = tr("Please select which copy of Skyvane 11 you would like to update.");
		m.show_settings = 1;
		pick_dest = add_step(new any_pick_installation(this, m));
	}

	// The fetch step fills %1:server name% and %1:progress% while it runs.
	any_get_install_info_net_msgs net_msgs;
	net_msgs.title = tr("Search for Updates");
	net_msgs.contacting = tr("Contacting ") + vendor_site_name() + tr(" to find an update server.");
	net_msgs.downloading = tr("Downloading patch info from %1:server name%.");
	net_msgs.progress = tr("Checking the internet for the latest version of Skyvane 11. %1:progress%% done checking.");
	get_info = add_step(new any_get_install_info_net(this, false, false, true, net_msgs));

	any_checksum_config cfg{1, 1, 1, 0};
	any_checksum_msgs scan_msgs;
	scan_msgs.title = tr("Checking Installed Files");
	scan_msgs.scanning = tr("Scanning %1:folder path% to see what files need updating.");
	checksum = add_step(new any_checksum(this, cfg, scan_msgs));

	check_disk = add_step(new net_check_disk(this));

	any_run_install_msgs run_msgs;
	// Update-specific wording for the run step's stop confirmation and its error screen.
	run_msgs.cancel_question = tr("Are you sure you want to stop the update? Skyvane 11 will not be usable until the "
	                              "update is finished. You can resume the update later.");
	run_msgs.cancel_label = tr("Stop");
	run_msgs.cancel_detail = tr("the update.");
	run_msgs.continue_detail = tr("the update process.");
	run_msgs.title = tr("Updating");
	run_msgs.error_lead_in = tr("An error occurred during update:");
	run_msgs.error_options = tr("You can continue with the update and attempt to repair the damaged files later, or "
	                            "you can stop the update and try again later.");
	run_msgs.error_stop_detail = tr("the update.");
	run_msgs.error_continue_detail = tr("the update.");
	run_install = add_step(new any_run_install(this, 0, run_msgs, ins_install_update));

	done = add_step(new net_done(this));
}
