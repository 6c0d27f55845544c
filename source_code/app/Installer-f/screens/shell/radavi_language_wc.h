#pragma once
// The language chooser the alert facility shows for mode 0: the offered languages as radio
// buttons in two columns, and "Set Language". A choice is stored at once as the current
// language; the texts change only when the translations are set up again.
#include "core/GUI/control/gui_widget_controller.h"

class radavi_language_wc : public gui_synchronous_widget_controller {
public:
	radavi_language_wc();
	void reset() { done_ = false; }

	bool is_rad_btn_enabled(int, int) override { return true; }
	void set_selected_rad_btn(int group, int value) override;
	int get_selected_rad_btn(int group) override;
	void btn_command_received(int id) override;
	// Return presses Set Language.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
};
