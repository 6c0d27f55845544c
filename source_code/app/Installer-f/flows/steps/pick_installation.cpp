/*
 * Lets the user choose which found installation to work on, writing the choice into the shared
 * dest_dir_path. A path given at construction is taken without showing the screen.
 */
#include "app/Installer-f/flows/steps/pick_installation.h"

#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "engine/plan/install_dest.h"

any_pick_installation::any_pick_installation(wizard_collection* owner, const any_pick_installation_msgs& msgs,
                                             const std::string& path)
    : wizard_func(owner, msgs.list_title, msgs.analytics_name), msgs(msgs), path(path)
{
}

wizard_func* any_pick_installation::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.show_settings = msgs.show_settings;
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);
	// With exactly one installation found it is preselected; a given path below still overrides
	// it.
	if (all_skysuites.size() == 1)
		dest_dir_path = all_skysuites.front();
	if (!path.empty()) {
		dest_dir_path = path;
		return owner->next_for_step(this);
	}
	// Continue stays disabled until the body has set dest_dir_path.
	if (dest_dir_path.empty())
		screen.next_step = wiz_target_none;
	return this;
}

gui_widget_controller* any_pick_installation::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	return bodies ? bodies->installation_choice(&dest_dir_path, msgs.found_one, msgs.pick_one) : nullptr;
}
