#pragma once
// The window's step bodies: each body a screen controller of its own (this folder), filled from
// the step it belongs to, so the window shows what the unattended mode prints. Main thread only.
#include "app/Installer-f/flows/step_bodies.h"

class ins_step_bodies : public step_bodies {
public:
	gui_widget_controller* licence(see_eula* step) override;
	gui_widget_controller* location(any_pick_install* step) override;
	gui_widget_controller* installation_choice(std::string* dest, const std::string& found_one,
	                                           const std::string& pick_one) override;
	gui_widget_controller* run_choice(pick_run_sim* step, const std::string& prompt) override;
	// In scenery_map_body.cpp, so the map can take its place on its own.
	gui_widget_controller* scenery_map(const std::string& enough, const std::string& not_enough, int* changed) override;
	gui_widget_controller* disk_space(const std::string& enough, const std::string& not_enough) override;
	gui_widget_controller* update_welcome(int* get_beta) override;
	gui_widget_controller* contact_support() override;
};

// Installs the one set of bodies for the rest of the run.
void ins_step_bodies_install();
