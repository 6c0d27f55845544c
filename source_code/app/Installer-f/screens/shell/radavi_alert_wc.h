#pragma once
// The alert shown in the window: a centred "BE ADVISED" window with up to five lines, a main
// button and a "Learn More" link button, run as a modal loop in place of the screen. The GUI
// side of __RADAVI_alert (core/shell/shell/alert.h) is installed by prep_gui_radavi_alerts.
#include <string>

#include "core/GUI/control/gui_widget_controller.h"

class radavi_alert_wc : public gui_synchronous_widget_controller {
public:
	radavi_alert_wc();
	// Lines 1 to 5. A fourth line that begins with "http://" becomes the Learn More link; one in
	// the form "[ text ]" becomes the main button's text (at most 199 characters); either way that
	// line is not shown.
	void set_strings(const std::string& s2, const std::string& s3, const std::string& s4, const std::string& s5,
	                 const std::string& s6);
	// Ready for the next alert: texts reset, not done.
	void reset();
	bool is_done() override;
	const std::string& link() const { return link_; }

	void get_text(int id, std::string& out) override;
	float get_control_value(int id) override;
	void btn_command_received(int id) override;
	// Return, Enter and Escape press the main button.
	int handle_keyboard_input(int ch, int vkey, int flags) override;

private:
	std::string lines_[5];
	std::string link_, button_;
	bool quitting_at_start_ = false;
};

// Creates the alert and language controllers once and lets __RADAVI_alert show them in the window.
void prep_gui_radavi_alerts();
// The controllers, once prepared (tests drive them).
radavi_alert_wc* gui_radavi_alert();
class radavi_language_wc;
radavi_language_wc* gui_radavi_language();
