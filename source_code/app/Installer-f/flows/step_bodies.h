#pragma once
// Where the screens plug in: the bodies of the steps that show more than texts, buttons and menu
// rows. The window implements step_bodies and installs it once; without it (the unattended mode)
// no step has a body. Main thread only.
#include <string>

class gui_widget_controller;
class see_eula;
class any_pick_install;
class pick_run_sim;
class wizard_collection;

class step_bodies {
public:
	virtual ~step_bodies() = default;

	// The licence text with the agreement and usage-data boxes, bound to step->agreed and
	// step->usage_data.
	virtual gui_widget_controller* licence(see_eula* step) = 0;
	// The new installation's name and parent folder with the space summary, bound to the step.
	virtual gui_widget_controller* location(any_pick_install* step) = 0;
	// The choice among the installations found, written to *dest; found_one is shown when there is
	// only one, pick_one otherwise.
	virtual gui_widget_controller* installation_choice(std::string* dest, const std::string& found_one,
	                                                   const std::string& pick_one) = 0;
	// The choice of the installation to run, under prompt.
	virtual gui_widget_controller* run_choice(pick_run_sim* step, const std::string& prompt) = 0;
	// The world map above the disk-space summary, given the summary's two texts; *changed is set
	// to 1 once the person switches a region.
	virtual gui_widget_controller* scenery_map(const std::string& enough, const std::string& not_enough,
	                                           int* changed) = 0;
	// The disk-space summary, given its two texts.
	virtual gui_widget_controller* disk_space(const std::string& enough, const std::string& not_enough) = 0;
	// The update's welcome: the beta check box, bound to *get_beta.
	virtual gui_widget_controller* update_welcome(int* get_beta) = 0;
	// The "Contact Support" body of a final screen that reports a failure.
	virtual gui_widget_controller* contact_support() = 0;
};

// Not owned; none takes the bodies away again.
void set_step_bodies(step_bodies* bodies);
// The installed bodies, or none.
step_bodies* installed_step_bodies();

// A final step's body: "Contact Support" when its wizard failed, otherwise none.
gui_widget_controller* final_step_support_body(const wizard_collection& wizard);
