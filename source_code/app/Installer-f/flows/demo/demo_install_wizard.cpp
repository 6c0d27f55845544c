/*
 * Defines the demo install wizard's steps and its final step. The constructor adds, in this order,
 * the licence, the server check, the destination picker, the install run and demo_done, giving
 * each its translated texts. demo_done reads the wizard's error code. On failure it shows the
 * message from demo_done_error_message plus any mirror blame, with only a quit target. On success
 * it shows the install path in native form and offers to start the simulator. Closing the step
 * clears the error.
 */
#include "app/Installer-f/flows/demo/demo_install_wizard.h"

#include "app/Installer-f/flows/final_step_texts.h"
#include "engine/plan/install_dest.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/claim_installation.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/base/files/paths.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/text/translate.h"

// ---- demo_done

demo_done::demo_done(wizard_collection* owner) : wizard_func(owner, tr("Finish"), "Finished Demo Installation") {}

std::string demo_done_error_message(err_code_t code, const std::string& error_text)
{
	// The first test that matches picks the lead sentence. The signature check comes before the
	// network check, and any other code gets the generic try-again-later text.
	const std::string lead = final_step_blames_signature(code)
	                             ? tr("There was a problem installing the Skyvane 11 Demo.") + " " +
	                                   final_step_signature_advice() + vendor_support_email() + tr(" for help.")
	                         : final_step_blames_network(code)
	                             ? tr("There was a problem installing the Skyvane 11 Demo. Please check your internet "
	                                  "connection and try again, or contact Brightfold tech support at ") +
	                                   vendor_support_email() + tr(" for help.")
	                             : tr("There was a problem installing the Skyvane 11 Demo. Please try the demo "
	                                  "installer again later or contact Brightfold tech support for help.");
	// The technical text is always appended, so even the generic lead shows the raw error.
	return lead + "\n\n" + final_step_technical_text(error_text);
}

wizard_func* demo_done::open()
{
	release_installation();
	return this;
}

wizard_func* demo_done::go(wizard_screen& screen)
{
	screen.title = tr("Finished Web Demo Install");
	screen.back_step = wiz_target_none;
	screen.next_step = wiz_target_quit;
	// On failure no choices are added, so quitting is the only way on.
	if (owner->error_code) {
		screen.message = demo_done_error_message(owner->error_code, owner->error_text);
		final_step_add_mirror_blame(*owner, screen.message);
		return this;
	}
	// Copied so that converting the separators for display leaves dest_dir_path itself unchanged.
	std::string path = dest_dir_path;
	set_path_to_os_native_dirchars(path);
	screen.message = UTL_string_sub(tr("The Skyvane 11 Demo has finished installing at: %1:file path%."), path);
	// The mirror blame is added on success too, so damaged or odd answers that were worked around
	// still show.
	final_step_add_mirror_blame(*owner, screen.message);
	// Label and target are pushed together, so the two lists stay the same length.
	screen.choice_labels.push_back(tr("Fly Skyvane 11 Now"));
	screen.choice_steps.push_back(wiz_target_run_sim);
	return this;
}

// Without this, a later visit to the final step would still show the old failure.
void demo_done::close() { owner->clear_error(); }

gui_widget_controller* demo_done::build_screen_body() { return final_step_support_body(*owner); }

// ---- demo_install_wizard

demo_install_wizard::demo_install_wizard(wizard_func* parent) : wizard_collection(parent)
{
	// Each step is also kept in a field, so other code can reach it without searching the step
	// list.
	eula = add_step(new see_eula(this));

	any_get_install_info_net_msgs net_msgs;
	net_msgs.title = tr("Check Servers");
	// The site name is joined between translated pieces, so the name itself is never translated.
	net_msgs.contacting = tr("Contacting ") + vendor_site_name() + tr(" to find a demo server.");
	net_msgs.downloading = tr("Downloading demo information from %1:server name%.");
	net_msgs.progress =
	    tr("Checking the net for the latest version of Skyvane 11 right now, and I am %1:progress%% done checking.");
	// Neither full nor beta: the demo is the simulator of the current final release.
	get_info = add_step(new any_get_install_info_net(this, false, true, false, net_msgs));

	any_pick_install_msgs pick_msgs;
	pick_msgs.default_name = tr("Skyvane 11");
	pick_msgs.empty_name = tr("Please pick a name for your Skyvane 11 Demo installation. ");
	pick_msgs.folder_prompt = tr("Pick a folder to install the Skyvane 11 Demo into.");
	pick_msgs.enough_space = tr("You have enough free disk space to install the Skyvane 11 Demo at this location.");
	pick_msgs.not_enough_space =
	    tr("You do not have enough free disk space to install the Skyvane 11 Demo at this location. You can change the "
	       "install location to a drive with more free disk space.");
	// The messages fill the picker's texts for naming, folder choice and free-space checks.
	pick = add_step(new any_pick_install(this, 1, 1, pick_msgs));

	any_run_install_msgs run_msgs;
	run_msgs.cancel_question = tr("Are you sure you want to cancel the installation? This will delete the partially "
	                              "installed copy of the Skyvane 11 Demo.");
	run_msgs.cancel_detail = tr("the demo installation and delete partial installation.");
	run_msgs.continue_detail = tr("the demo installation process.");
	run_msgs.title = tr("Installing Skyvane 11 Demo");
	// No disc change in the demo: disc_title stays empty.
	run_install = add_step(new any_run_install(this, 1, run_msgs, ins_install_new));

	// Added last, so it follows the install run.
	done = add_step(new demo_done(this));
}
