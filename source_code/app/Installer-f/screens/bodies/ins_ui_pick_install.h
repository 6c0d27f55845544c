#pragma once
// The location body: the new installation's name and parent folder, both typed (the parent can
// also be chosen with "Change Destination" when a folder chooser is installed), a note when the
// chooser cannot run, and the volume's disk-space summary. It writes into the step and marks it
// for a new check; the step shows whether the location can be used. Main thread only.
#include <string>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/platform/system/WIN_pick_folder.h"

class any_pick_install;

class ins_ui_pick_install : public gui_layout_widget_controller {
public:
	enum { id_name = 0, id_parent = 1, cmd_change = 2, id_note = 3 };

	explicit ins_ui_pick_install(any_pick_install* step);

	void get_text(int id, std::string& out) override;
	bool set_text(int id, const std::string& text) override;
	bool can_edit(int id) override { return id == id_name || id == id_parent; }
	float get_control_value(int id) override;
	void pre_per_frame() override;
	void btn_command_received(int id) override;

	const std::string& note() const { return note_; }
	const std::string& disk_space_text() const { return space_; }

private:
	void changed();
	void scan_disk_space();

	any_pick_install* step_;
	std::string note_;   // why the chooser did not open
	std::string space_;  // the disk-space summary
	std::string typed_parent_;
	std::string scanned_for_;
	int frames_since_scan_ = 0;
	WIN_folder_chooser chooser_;  // open while the person picks; its answer comes in a frame
};

// A typed parent folder in the program's form: separators mended, "~" for the home folder, "/"
// at the end; "" stays "".
std::string typed_parent_folder(const std::string& text);
