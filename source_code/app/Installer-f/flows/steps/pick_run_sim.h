#pragma once
// The end of the demo flow: launch the simulator, choosing the copy when several are known.
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_func.h"

class pick_run_sim : public wizard_func {
public:
	pick_run_sim(wizard_collection* owner, int demo);

	wizard_func* go(wizard_screen& screen) override;
	gui_widget_controller* build_screen_body() override;

	int demo;
};

class run_sim_wizard : public wizard_collection {
public:
	run_sim_wizard(wizard_func* parent, int demo);
};
