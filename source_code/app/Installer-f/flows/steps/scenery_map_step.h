#pragma once
// The world-map step (full install and scenery wizards): the selection on the map against the
// disk space, Continue only while it fits, the very-large-download question on Continue.
#include <string>

#include "app/Installer-f/wizard/wizard_func.h"

struct any_scenery_map_msgs {
	std::string list_title;  // in the step list
	std::string analytics_name;
	std::string message;
	std::string enough_space;  // for the body's summary
	std::string not_enough_space;
};

class any_scenery_map : public wizard_func {
public:
	// new_installation: the plan is made for a new (empty) destination, else from the installed scenery.
	any_scenery_map(wizard_collection* owner, int new_installation, const any_scenery_map_msgs& msgs);

	// A new destination is scanned to completion first; a failed scan goes to the wizard's final
	// step with the error.
	wizard_func* open() override;
	wizard_func* go(wizard_screen& screen) override;
	bool check_can_close(ins_btn_type cause) override;
	bool holds_choices() const override { return selection_changed != 0; }
	gui_widget_controller* build_screen_body() override;
	wizard_offer offer() override { return {.kind = wiz_offers_map}; }

	int new_installation;
	any_scenery_map_msgs msgs;
	// Set by the map when the person switches a region; cleared when the selection is read again
	// from the installation.
	int selection_changed = 0;
};
