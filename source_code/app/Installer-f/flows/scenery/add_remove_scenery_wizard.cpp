/*
 * Builds the add-or-remove-scenery flow with its welcome and finish steps. With an install path,
 * the flow opens with a welcome that copies the path into dest_dir_path. Without one, a pick step
 * after the network fetch chooses the installation. A checksum scan, the scenery map and the
 * install run follow. The finish step words its result from the error and from the counts of files
 * installed and deleted in stg. On success it creates an update wizard, and with force_update it
 * goes straight into that wizard instead of showing itself.
 */
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"

#include "app/Installer-f/flows/final_step_texts.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"
#include "engine/product/vendor_hosts.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/claim_installation.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

// ---- add_remove_scenery_standalone_start

add_remove_scenery_standalone_start::add_remove_scenery_standalone_start(add_remove_scenery_wizard* wiz,
                                                                         int force_update)
    : wizard_func(wiz, tr("Welcome"), "Main Menu - Add or Remove Scenery"), wiz(wiz), force_update(force_update)
{
}

wizard_func* add_remove_scenery_standalone_start::go(wizard_screen& screen)
{
	// Only a known path replaces dest_dir_path.
	if (!wiz->install_path.empty())
		dest_dir_path = wiz->install_path;
	screen.title = tr("Skyvane 11 Installer");
	screen.show_settings = 1;
	// force_update switches the welcome to the demo-upgrade wording; otherwise it speaks of adding
	// and removing scenery.
	screen.message =
	    tr("Welcome to the Skyvane 11 Installer/Updater.") + " " +
	    (force_update ? tr("This installer will guide you through the process of upgrading your Skyvane 11 demo to a "
	                       "full installation of Skyvane.")
	                  : tr("This installer will guide you through the process of adding and removing scenery."));
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);
	return this;
}

// Texts for the pick step, which is added only when the flow has no install path.
any_pick_installation_msgs scenery_pick_installation_msgs()
{
	any_pick_installation_msgs m;
	m.list_title = tr("Select an Skyvane Installation");
	m.analytics_name = "Select an Installation to Add or Remove Scenery";
	m.title = tr("Select an Skyvane Installation to Add or Remove Scenery");
	m.found_one = tr("The installer found the following copy of Skyvane 11 to add scenery to.");
	m.pick_one = tr("Please select the copy of Skyvane you would like to add scenery to.");
	return m;
}

// ---- dvd_done_scenery

dvd_done_scenery::dvd_done_scenery(wizard_collection* owner, int force_update)
    : wizard_func(owner, force_update ? tr("Upgrade Demo") : tr("Finish"),
                  force_update ? "Scenery Installation Complete - Upgrade Your Demo" : "Scenery Installation Complete"),
      force_update(force_update)
{
}

dvd_done_scenery::~dvd_done_scenery() { delete update; }

// Calls release_installation first, whatever the outcome. On failure it shows the finish screen
// without building an update wizard. On success it replaces any earlier update wizard with one for
// dest_dir_path, parented to this flow's parent.
wizard_func* dvd_done_scenery::open()
{
	release_installation();
	if (owner->error_code)
		return this;
	delete update;
	update = new net_update_wizard(dest_dir_path, owner->parent, 0);
	// A demo being upgraded goes on into the update, which brings in the rest of the product.
	if (force_update)
		return update->steps.front();
	return this;
}

// Example: code 0 with 3 installed and 0 deleted gives "New scenery has been installed..."; a
// nonzero code with both counts 0 gives "There were errors while updating your scenery." plus
// advice and the technical text.
std::string dvd_done_scenery_message(err_code_t code, const std::string& error_text, int install_count,
                                     int delete_count)
{
	const bool added = install_count > 0, removed = delete_count > 0;
	if (code) {
		std::string first = added && removed ? tr("There were errors while adding and removing your scenery.")
		                    : added          ? tr("There were errors while installing your scenery.")
		                    : removed        ? tr("There were errors while removing your scenery.")
		                                     : tr("There were errors while updating your scenery.");
		// Only the signature advice gets the support address appended; the network and try-later
		// texts mention support without an address.
		std::string advice = final_step_blames_signature(code)
		                         ? final_step_signature_advice() + vendor_support_email() + tr(" for help.")
		                     : final_step_blames_network(code)
		                         ? tr("Some of your scenery may not be usable. Please check your internet connection "
		                              "and try again, or contact Brightfold tech support for help.")
		                         : tr("Some of your scenery may not be usable. Please try the installer again later or "
		                              "contact Brightfold tech support for help.");
		return first + " " + advice + "\n\n" + final_step_technical_text(error_text);
	}
	return added && removed ? tr("Scenery has been added/removed to match your choices on the map.")
	       : added          ? tr("New scenery has been installed to match your choices on the map.")
	       : removed        ? tr("Scenery has been removed to match your choices on the map.")
	                        : tr("Your scenery has been updated to match your choices on the map.");
}

wizard_func* dvd_done_scenery::go(wizard_screen& screen)
{
	screen.title = tr("Finished Adding/Removing Scenery");
	// Back returns to the parent after a success or a failure alike.
	screen.back_step = owner->parent;
	screen.next_step = wiz_target_quit;
	// The counts are read from stg when the screen is shown, so they describe the run that just
	// ended.
	screen.message =
	    dvd_done_scenery_message(owner->error_code, owner->error_text, stg.install_file_count, stg.delete_file_count);
	final_step_add_mirror_blame(*owner, screen.message);
	// A failure offers no choices, only Back and quitting.
	if (!owner->error_code) {
		// update exists only if open built it, so the update row appears only when that wizard has
		// a step to enter.
		if (update && !update->steps.empty()) {
			screen.choice_labels.push_back(tr("Check for Updates"));
			screen.choice_steps.push_back(update->steps.front());
		}
		screen.choice_labels.push_back(tr("Run Skyvane Now"));
		screen.choice_steps.push_back(wiz_target_run_sim);
	}
	return this;
}

// Clears the flow's error on leaving, so a later pass starts without the old failure.
void dvd_done_scenery::close() { owner->clear_error(); }

gui_widget_controller* dvd_done_scenery::build_screen_body() { return final_step_support_body(*owner); }

// ---- add_remove_scenery_wizard

add_remove_scenery_wizard::add_remove_scenery_wizard(const std::string& path, int force_update, wizard_func* parent)
    : wizard_collection(parent), install_path(path)
{
	// A known path gives the standalone welcome. An empty path leaves the fetch as the first step
	// and adds a pick step after it.
	if (!install_path.empty())
		start = add_step(new add_remove_scenery_standalone_start(this, force_update));

	// The same fetch of the full release as the full install, with its texts.
	get_info = add_step(new any_get_install_info_net(this, true, false, false, full_release_net_msgs()));

	if (install_path.empty())
		pick = add_step(new any_pick_installation(this, scenery_pick_installation_msgs()));

	any_checksum_config cfg{0, 1, 1, 1};
	any_checksum_msgs scan_msgs;
	scan_msgs.title = tr("Scanning Skyvane for Installed Scenery");
	scan_msgs.scanning = tr("Scanning %1:install folder% to see what scenery you already have installed.") + "\n\n" +
	                     tr("Note: The installer will only check for the scenery that comes with Skyvane.") + " " +
	                     tr("This scan will not show any custom scenery add-ons that you have installed.");
	// The scan runs before the map so that scenery already on disk is known when the map is shown.
	checksum = add_step(new any_checksum(this, cfg, scan_msgs));

	any_scenery_map_msgs map_msgs;
	map_msgs.list_title = tr("Select New Scenery");
	map_msgs.analytics_name = "Select Scenery to Add or Remove";
	map_msgs.message = tr("Click on the world map to select the scenery you would like to install. Scenery that you "
	                      "deselect will be removed; scenery that you select will be installed. If you fly into an "
	                      "area with no scenery installed, you will see only ocean.");
	map_msgs.enough_space = tr("You have enough free disk space to install this scenery.");
	map_msgs.not_enough_space = tr("You do not have enough free disk space to install this scenery.");
	edit = add_step(new any_scenery_map(this, 0, map_msgs));

	any_run_install_msgs run_msgs;
	// Sets more texts than the full install: the stop label and the error texts, since an error
	// here can be continued past.
	run_msgs.cancel_question =
	    tr("Are you sure you want to stop scenery installation? You can add or remove more scenery later.");
	run_msgs.cancel_label = tr("Stop");
	run_msgs.cancel_detail = tr("the scenery install.");
	run_msgs.continue_detail = tr("the scenery install.");
	run_msgs.title = tr("Installing New Scenery");
	run_msgs.disc_title = tr("Installing Scenery: Please Change DVDs");
	run_msgs.error_lead_in = tr("An error occurred during scenery installation:");
	run_msgs.error_options = tr("You can continue with the installation and attempt to reinstall the damaged files "
	                            "later, or you can stop the installation.");
	run_msgs.error_stop_label = tr("Stop");
	run_msgs.error_stop_detail = tr("the scenery install.");
	run_msgs.error_continue_detail = tr("the scenery install.");
	// Runs as a scenery change rather than a new installation.
	run_install = add_step(new any_run_install(this, 0, run_msgs, ins_install_scenery));

	// Added last. force_update changes its title and its analytics name.
	done = add_step(new dvd_done_scenery(this, force_update));
}
