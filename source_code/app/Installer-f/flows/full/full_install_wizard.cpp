/*
 * Builds the full install flow with its welcome and finish steps. The optional welcome step scans
 * the drive for a disc set. The network, destination, licence, scenery and install steps follow in
 * the order the constructor adds them, and prev_for_step and next_for_step step through that
 * order. The finish step reads the error_code and error_text that earlier steps leave on the
 * collection and builds its message from the shared final-step texts. On success it also creates
 * an update wizard for dest_dir_path and offers it as a follow-on choice.
 */
#include "app/Installer-f/flows/full/full_install_wizard.h"

#include "app/Installer-f/flows/final_step_texts.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/claim_installation.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "engine/disc/dvd_locate.h"
#include "engine/readers/ins_read_result.h"
#include "engine/registry/install_registry.h"
#include "engine/product/sim_info.h"
#include "engine/product/vendor_hosts.h"
#include "core/platform/window/WIN_app.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"

// Shared with the scenery wizard, so both fetches of the full release show the same heading and
// texts.
any_get_install_info_net_msgs full_release_net_msgs()
{
	any_get_install_info_net_msgs m;
	m.title = tr("Check Servers");
	// The site name is joined between two translated pieces, so it is never part of a translated
	// string.
	m.contacting = tr("Contacting ") + vendor_site_name() + tr(" to find a download server.");
	m.downloading = tr("Downloading patch info from %1:server name%.");
	m.progress = tr("Downloading product information... %1:progress%% done checking.");
	return m;
}

// ---- dvd_start

dvd_start::dvd_start(wizard_collection* owner) : wizard_func(owner, tr("Welcome"), "Main Menu - DVD") {}

// Runs on each entry into the step. It refreshes the list of installations found on the machine,
// which go uses to choose the welcome wording, and clears any destination left from an earlier
// pass.
wizard_func* dvd_start::open()
{
	UTL_locate_all_skyvanes(all_skysuites);
	dest_dir_path.clear();
	return this;
}

// Example: (true, "X") gives the sentence that ends in "installing X."; (true, "") and (false,
// "X") both give the plain sentence.
std::string dvd_start_message(bool have_install_or_disc, const std::string& install_name)
{
	// Without a name the named sentence would end in "installing ."
	if (!have_install_or_disc || install_name.empty())
		return tr("Welcome to the Skyvane 11 Installer. This installer will guide you through the process of "
		          "installing Skyvane 11.");
	return UTL_string_sub(tr("Welcome to the Skyvane 11 Installer. This installer will guide you through the process "
	                         "of installing %1:install name%."),
	                      install_name);
}

wizard_func* dvd_start::go(wizard_screen& screen)
{
	// A newly inserted disc resets what was read from the previous one, including the unusable
	// mark, so the scan below runs again for it.
	if (g_new_disc_flag) {
		g_new_disc_flag = 0;
		sim_info.clear();
		unusable_disc = 0;
	}
	// Scans only while no source is known and the disc was not already marked unusable, so a bad
	// disc is not read again on every call of go.
	if (sim_info.source == ins_src_none && !unusable_disc) {
		// A result of 0 (read) or ins_read_no_dvd (empty drive) leaves sim_info as the scan set
		// it; any other value marks the disc unusable.
		const int r = UTIL_scan_dvd();
		// A disc that is there but cannot be read is no source: left half read (marked as a disc
		// set), the network step would be skipped and nothing installed.
		if (r != 0 && r != ins_read_no_dvd) {
			skyvane_log_write(log_error, "INS", "The DVD set at %s cannot be used (result %d)",
			                  sim_info.dvd_root.c_str(), r);
			sim_info.clear();
			unusable_disc = 1;
		}
	}
	screen.title = tr("Skyvane 11 Installer/Updater");
	screen.back_step = owner->prev_for_step(this);
	screen.show_settings = 1;
	screen.next_step = owner->next_for_step(this);
	// A disc counts as read only with a disc source, a nonzero version and a root path. If any one
	// is missing, the plain welcome is used unless an installation is already known.
	const bool disc_read = sim_info.source == ins_src_dvd && sim_info.version != 0 && !sim_info.dvd_root.empty();
	screen.message = dvd_start_message(!all_skysuites.empty() || disc_read, sim_info.install_name);
	return this;
}

// ---- dvd_done_install

dvd_done_install::dvd_done_install(wizard_collection* owner)
    : wizard_func(owner, tr("Finish"), "DVD Installation Complete")
{
}

// update_wizard is owned by this step; deleting it when it is still nullptr does nothing.
dvd_done_install::~dvd_done_install() { delete update_wizard; }

// Calls release_installation on every entry, whatever the outcome. On success it replaces any
// update wizard from a previous visit with one for the new destination, parented to this flow's
// first step.
wizard_func* dvd_done_install::open()
{
	release_installation();
	if (owner->error_code == 0) {
		delete update_wizard;
		update_wizard = new net_update_wizard(dest_dir_path, owner->steps.front(), 0);
	}
	return this;
}

// Signature failures win over network failures. Each advice text ends just before the support
// address, which is appended next. Example: a network error gives the problem sentence, the
// connection advice, the address and " for help.", then a blank line and the technical text.
std::string dvd_done_error_message(err_code_t code, const std::string& error_text)
{
	const std::string advice =
	    final_step_blames_signature(code) ? final_step_signature_advice()
	    : final_step_blames_network(code)
	        ? tr("Please check your internet connection and try again, or contact Brightfold tech support at ")
	        : tr("Please try the installer again later or contact Brightfold tech support at ");
	return tr("There was a problem installing Skyvane 11.") + " " + advice + vendor_support_email() + tr(" for help.") +
	       "\n\n" + final_step_technical_text(error_text);
}

wizard_func* dvd_done_install::go(wizard_screen& screen)
{
	screen.title = tr("Finished Installing Skyvane");
	// Back from a failure goes to the menu the flow came from (its first step would only fail
	// again at once when the network is down), or to the start of a disc install; after a
	// success there is nothing to go back to (Escape included): it would start the purchase over.
	screen.back_step = !owner->error_code ? wiz_target_none : owner->parent ? owner->parent : owner->steps.front();
	// Next always quits the installer, after a failure as well as after a success.
	screen.next_step = wiz_target_quit;
	// A failure offers no choices, only Back and quitting.
	if (owner->error_code) {
		screen.message = dvd_done_error_message(owner->error_code, owner->error_text);
		final_step_add_mirror_blame(*owner, screen.message);
		return this;
	}
	screen.message = tr("Installation was successful.");
	final_step_add_mirror_blame(*owner, screen.message);
	// Discs are older than the latest release.
	if (sim_info.source == ins_src_dvd && update_wizard && !update_wizard->steps.empty()) {
		// Offered only for a disc install, and only when the update wizard has steps to jump into.
		screen.choice_labels.push_back(tr("Check for Updates"));
		screen.choice_steps.push_back(update_wizard->steps.front());
	}
	// Offered after every successful install, from disc or from the network.
	screen.choice_labels.push_back(tr("Run Skyvane Now"));
	screen.choice_steps.push_back(wiz_target_run_sim);
	return this;
}

// Clears the flow's error on leaving, so a later pass through the flow does not start with the old
// failure.
void dvd_done_install::close() { owner->clear_error(); }

gui_widget_controller* dvd_done_install::build_screen_body() { return final_step_support_body(*owner); }

// ---- full_install_wizard

full_install_wizard::full_install_wizard(wizard_func* parent, int from_menu)
    : wizard_collection(parent), from_menu(from_menu)
{
	// With from_menu 0 the flow opens with its own welcome. From a menu, the menu row stands in
	// for it, so steps.front() is the network step.
	if (from_menu == 0)
		start = add_step(new dvd_start(this));

	// Added either first or second, depending on from_menu; its texts are the shared full-release
	// ones.
	get_info = add_step(new any_get_install_info_net(this, true, false, false, full_release_net_msgs()));

	any_pick_install_msgs pick_msgs;
	pick_msgs.default_name = tr("Skyvane 11");
	pick_msgs.empty_name = tr("Please pick a name for your Skyvane 11 installation.");
	pick_msgs.folder_prompt = tr("Pick a folder to install Skyvane 11 into.");
	pick_msgs.enough_space = tr("You have enough free disk space to install Skyvane 11 at this location.");
	pick_msgs.not_enough_space =
	    tr("You do not have enough free disk space to install Skyvane 11 at this location.  You can install to a "
	       "different location, or save disk space by installing only some of the global scenery.");
	pick = add_step(new any_pick_install(this, 0, 0, pick_msgs));

	eula = add_step(new see_eula(this));
	any_scenery_map_msgs map_msgs;
	map_msgs.list_title = tr("Select Scenery");
	map_msgs.analytics_name = "DVD Scenery Selection";
	map_msgs.message =
	    tr("Click on the world map to select the scenery you would like to install. You can use this installer to add "
	       "or remove scenery later. If you fly into an area with no scenery installed, you will see only ocean.");
	map_msgs.enough_space = tr("You have enough free disk space to install Skyvane 11 with the selected scenery.");
	map_msgs.not_enough_space =
	    tr("You do not have enough free disk space to install Skyvane 11 with the selected scenery; change the install "
	       "location to another hard drive or select less scenery.");
	scenery = add_step(new any_scenery_map(this, 1, map_msgs));

	any_run_install_msgs run_msgs;
	run_msgs.cancel_question = tr("Are you sure you want to cancel the installation?  This will delete the partially "
	                              "installed copy of Skyvane 11.");
	run_msgs.cancel_detail = tr("the installation and delete partial installation.");
	run_msgs.title = tr("Installing Skyvane");
	run_msgs.disc_title = tr("Installing Scenery: Please Change DVDs");
	// Runs as a new installation, unlike the scenery flow, which passes ins_install_scenery.
	run_install = add_step(new any_run_install(this, 1, run_msgs, ins_install_new));

	// Added last, so it follows the install run. Its back target after a failure is the parent or
	// the first step.
	done = add_step(new dvd_done_install(this));
}
