/*
 * Maps each kind of step to a newly made screen controller. Each controller gets the step's own
 * fields by pointer, so the person's choices are written straight back into the step.
 * ins_step_bodies_install registers a single static instance as the step bodies in use.
 */
#include "app/Installer-f/screens/bodies/ins_step_bodies.h"

#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/screens/bodies/ins_ui_eula.h"
#include "app/Installer-f/screens/bodies/ins_ui_get_support.h"
#include "app/Installer-f/screens/bodies/ins_ui_net_start.h"
#include "app/Installer-f/screens/bodies/ins_ui_pick_dest.h"
#include "app/Installer-f/screens/bodies/ins_ui_pick_install.h"
#include "app/Installer-f/screens/bodies/ins_ui_show_disk_space.h"
#include "engine/plan/install_dest.h"

gui_widget_controller* ins_step_bodies::licence(see_eula* step) { return new ins_ui_eula(&step->agreed, &step->usage_data); }

gui_widget_controller* ins_step_bodies::location(any_pick_install* step) { return new ins_ui_pick_install(step); }

gui_widget_controller* ins_step_bodies::installation_choice(std::string* dest, const std::string& found_one,
                                                            const std::string& pick_one)
{
	return new ins_ui_pick_dest(found_one, pick_one, dest);
}

// The step is ignored, and the choice is written into dest_dir_path. The same prompt is passed for
// both the found and the pick text.
gui_widget_controller* ins_step_bodies::run_choice(pick_run_sim*, const std::string& prompt)
{
	return new ins_ui_pick_dest(prompt, prompt, &dest_dir_path);
}

gui_widget_controller* ins_step_bodies::disk_space(const std::string& enough, const std::string& not_enough)
{
	return new ins_ui_show_disk_space(enough, not_enough);
}

gui_widget_controller* ins_step_bodies::update_welcome(int* get_beta) { return new ins_ui_net_start(get_beta); }

gui_widget_controller* ins_step_bodies::contact_support() { return new ins_ui_get_support(); }

// Constructed on the first call and kept until exit, so the pointer given to set_step_bodies stays
// valid. A later call registers the same object again.
void ins_step_bodies_install()
{
	static ins_step_bodies bodies;
	set_step_bodies(&bodies);
}
