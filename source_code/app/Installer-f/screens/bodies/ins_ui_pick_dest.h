#pragma once
// The choice among the installations found (the first ten of all_skysuites), written to the
// string it is given, and "Find It" to add one from disk with the folder chooser. Main thread only.
#include <string>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/platform/system/WIN_pick_folder.h"

class gui_basic_button;

class ins_ui_pick_dest : public gui_layout_widget_controller {
public:
	enum {
		id_row = 12,  // 12 .. 21
		id_rows = 10,
		cmd_find_it = 23,
		id_top = 24,
		id_bottom = 25,
		child_many = 26,
		child_one = 27,
		id_note = 28
	};

	// With exactly one installation and nothing selected, that one is selected.
	ins_ui_pick_dest(const std::string& single_text, const std::string& multi_text, std::string* selected_path);

	float get_control_value(int id) override;
	void pre_per_frame() override;
	int get_selected_rad_btn(int group) override;
	void set_selected_rad_btn(int group, int value) override;
	bool is_rad_btn_enabled(int, int) override { return true; }
	void btn_command_received(int id) override;

	const std::string& note() const { return note_; }
	// "Find It" with the chosen folder (null: the chooser was cancelled).
	void found_folder(const char* chosen);

private:
	std::string* selected_;
	std::string note_;
	gui_basic_button* rows_[id_rows] = {};
	std::string labels_[id_rows];
	WIN_folder_chooser chooser_;  // open while the person picks; its answer comes in a frame
};
