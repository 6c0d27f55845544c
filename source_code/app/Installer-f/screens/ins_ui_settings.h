#pragma once
// The settings popup the gear opens: the operating system whose files are downloaded, the
// interface language (taking effect at the next start, which the popup says), and the network
// proxy host. Every change is written through at once.
#include "core/GUI/popups/popup_widget_controller.h"

class ins_ui_settings : public popup_widget_controller {
public:
	ins_ui_settings();
	// Opens one over the main window (the gear's action); installed by ins_ui_settings_install.
	static void open();

	void build_main_content_area(gui_builder& b) override;

	// Drop-down 0: the target operating system.
	int dd_get_num_items(int id) override;
	std::string dd_get_label_for_id(int id, int item_id) override;
	int dd_get_nth_id(int id, int n) override { return n; }
	void dd_set_id_selected(int id, int item_id) override;
	int dd_get_id_selected(int id) override;

	// Radio group 1: the language, valued index + 2.
	bool is_rad_btn_enabled(int, int) override { return true; }
	void set_selected_rad_btn(int group, int value) override;
	int get_selected_rad_btn(int group) override;

	// Switcher 3 shows the restart notice while the chosen language is not the loaded one.
	float get_control_value(int id) override;

	// Text 4: the proxy host.
	void get_text(int id, std::string& out) override;
	bool set_text(int id, const std::string& text) override;
	bool can_edit(int) override { return true; }

	// Escape closes the popup like Done.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
};

// Makes the main window's gear open the settings popup.
void ins_ui_settings_install();
