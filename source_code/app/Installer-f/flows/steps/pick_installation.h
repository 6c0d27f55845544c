#pragma once
// The choice of an existing installation to work on (update and scenery wizards): dest_dir_path
// from the installations found, Continue once one is chosen. Given a path, it takes it and moves
// on by itself, and Back passes over it.
#include <string>

#include "app/Installer-f/wizard/wizard_func.h"

struct any_pick_installation_msgs {
	std::string list_title;      // in the step list
	std::string analytics_name;  // the screen's name for usage analytics
	std::string title;
	std::string found_one;  // with one installation found
	std::string pick_one;   // with several
	int show_settings = 0;
};

class any_pick_installation : public wizard_func {
public:
	any_pick_installation(wizard_collection* owner, const any_pick_installation_msgs& msgs,
	                      const std::string& path = "");

	wizard_func* go(wizard_screen& screen) override;
	bool skip_back() override { return !path.empty(); }
	gui_widget_controller* build_screen_body() override;

	any_pick_installation_msgs msgs;
	std::string path;
};
