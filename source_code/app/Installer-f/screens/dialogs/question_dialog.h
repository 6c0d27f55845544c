#pragma once
// What the two install questions share: shown as the root controller by a nested loop of
// interface-only frames (the install's threads keep working meanwhile), the safe button focused
// at first, Return pressing the focused button and Escape the safe one. Main thread only.
#include "core/GUI/control/gui_widget_controller.h"

class gui_basic_button;

class question_dialog : public gui_synchronous_widget_controller {
public:
	// safe_command: what Escape presses, and where focus starts.
	question_dialog(const std::string& name, int safe_command);

	// Until answered, or until the window is closed (the caller then reads closed_by_quit()).
	bool is_done() override;
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	void will_become_active(bool) override;
	bool closed_by_quit() const { return !done_; }

	// The answer button with that command (tests press it), or null.
	gui_basic_button* button(int command);

	// Runs the nested loop until the dialog is done; the screen behind comes back afterwards.
	void run_modal();

protected:
	// Whether id is one of the answer buttons (not the check box).
	virtual bool is_command(int id) const = 0;
	// The id of a button of this dialog that holds focus, or -1.
	int focused_command();
	int safe_command_;
};
