#pragma once
// The start-up loading screen: a status line and a progress bar over the background picture,
// shown by the shell one frame at a time while the application initialises.
#include <string>
#include <vector>

#include "core/GUI/control/gui_widget_controller.h"

class ui_screen_loading : public gui_layout_widget_controller {
public:
	// The installer always passes false: the richer full layout is never built.
	explicit ui_screen_loading(bool full);
	// Sets the status text and the progress ratio (0..1); the next frame shows them.
	void update(const std::string& text, float ratio);
	// Kept for the full layout only.
	void set_tip_message(int index, const std::string& text);
	void set_advertising_message(const std::string& text);

	const std::string& status() const { return status_; }
	float ratio() const { return ratio_; }

private:
	std::string status_;
	float ratio_ = 0;
	std::vector<std::string> advertising_;
	std::string tips_[4];
};
