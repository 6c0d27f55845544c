/*
 * Final demo step: it launches the simulator through wiz_target_run_sim once dest_dir_path is
 * known. run_sim_wizard wraps this single step in its own collection.
 */
#include "app/Installer-f/flows/steps/pick_run_sim.h"

#include "engine/plan/install_dest.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/shell/text/translate.h"

pick_run_sim::pick_run_sim(wizard_collection* owner, int demo)
    : wizard_func(owner, UTL_translate_string("Run Skyvane"), "Run Skyvane"), demo(demo)
{
}

wizard_func* pick_run_sim::go(wizard_screen& screen)
{
	screen.title = UTL_translate_string("Run Skyvane");
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = owner->next_for_step(this);
	// With one known copy there is nothing to choose, so the step returns the launch target
	// without showing its screen.
	if (all_skysuites.size() == 1) {
		dest_dir_path = all_skysuites.front();
		return wiz_target_run_sim;
	}
	// With several copies, Continue launches only once the body has set dest_dir_path.
	screen.next_step = dest_dir_path.empty() ? wiz_target_none : wiz_target_run_sim;
	return this;
}

gui_widget_controller* pick_run_sim::build_screen_body()
{
	step_bodies* bodies = installed_step_bodies();
	return bodies ? bodies->run_choice(this, tr("Please pick which copy of Skyvane 11 you would like to run."))
	              : nullptr;
}

run_sim_wizard::run_sim_wizard(wizard_func* parent, int demo) : wizard_collection(parent)
{
	add_step(new pick_run_sim(this, demo));
}
