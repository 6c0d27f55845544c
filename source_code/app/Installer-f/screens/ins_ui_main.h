#pragma once
// The Installer's one window: logo and Settings at the top, the current wizard's steps on the
// left, the step's heading, message, menu rows, body and progress on the right, and Cancel
// Installation, Back and Continue at the bottom. Every control reads what it shows from this
// controller by id; the layout is built once. Main thread only.
#include <string>
#include <vector>

#include "app/Installer-f/wizard/wizard_driver.h"
#include "core/GUI/control/gui_widget_controller.h"

class gui_builder;

// Control and command ids of the window.
enum ins_ui_main_id {
	ins_id_message = 1,
	ins_id_step_row = 2,      // 2 .. 11
	ins_id_step_check = 13,   // 13 .. 22
	ins_id_step_look = 26,    // 26 .. 35 (switchers)
	ins_id_step_hilite = 37,  // 37 .. 46
	ins_id_step_plain = 48,   // 48 .. 57
	ins_id_menu_row = 59,     // 59 .. 68
	ins_id_progress = 70,
	ins_id_progress_area = 71,
	ins_id_cancel = 72,
	ins_id_settings = 73,
	ins_id_back_look = 75,
	ins_id_back = 76,
	ins_id_back_inactive = 77,
	ins_id_continue_look = 78,
	ins_id_continue = 79,
	ins_id_continue_inactive = 80,
	ins_id_action = 82  // the step's own button under its message
};

class ins_ui_main : public gui_layout_widget_controller, private wizard_host {
public:
	// The first step is opened already (or is opened here when the driver has none).
	explicit ins_ui_main(wizard_func* first_step);
	~ins_ui_main() override;

	int handle_keyboard_input(int key_char, int virtual_key, int flags) override;
	void pre_per_frame() override;
	void get_text(int id, std::string& out) override;
	bool set_text(int, const std::string&) override { return false; }
	bool can_edit(int) override { return false; }
	float get_control_value(int id) override;
	void btn_command_received(int id) override;
	bool is_cmnd_btn_enabled(int id) override;
	void press_on_empty_part() override;

	void request_wizard_change(wizard_func* target, ins_btn_type cause);
	void build_wizard_step(gui_builder& b, int row);
	void build_wizard_step_inner(gui_builder& b, int row, int id, int colour, int style);

	wizard_func* current_step() const { return driver_.current(); }
	const wizard_screen& screen() const { return screen_; }
	const std::vector<std::string>& step_titles() const { return titles_; }
	int current_index() const { return index_; }
	gui_widget_controller* body() const { return body_; }
	// The parts Tab runs through, in order: the step's content, the bottom buttons, the top row.
	std::vector<gui_widget*> tab_order() const;
	// Focus on the first stop Tab would take (it takes it); none when nothing can be focused.
	gui_widget* first_tab_stop();

	// The settings popup opener (the settings screen plugs in here); null does nothing.
	typedef void (*settings_opener)(ins_ui_main* window);
	static void set_settings_opener(settings_opener fn);

private:
	void replace_body(wizard_func* new_step) override;
	void quit() override;
	void build();
	void keep_window_min_size();
	int min_size_[2] = {0, 0};

	wizard_driver driver_;
	std::vector<std::string> titles_;
	int index_ = -1;
	wizard_screen screen_;
	gui_widget_controller* body_ = nullptr;
	gui_widget* content_part_ = nullptr;
	gui_widget* bottom_part_ = nullptr;
	gui_widget* top_part_ = nullptr;
};
