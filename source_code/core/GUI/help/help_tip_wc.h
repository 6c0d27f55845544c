#pragma once
// The two small windows of a help tip: the white box with the tip's text, and the anchor mark
// joining it to the mouse (pointing down under the box, or up over it when inverted).
#include <string>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/OGL/font/OGL_font_table.h"

class help_tip_wc : public gui_layout_widget_controller {
public:
	// Shows *text, which the caller keeps.
	explicit help_tip_wc(std::string* text);
	// The text's style, for measuring.
	const gui_font_style_info& style() const { return style_; }

private:
	gui_font_style_info style_;
};

class help_tip_anchor_wc : public gui_layout_widget_controller {
public:
	help_tip_anchor_wc();
	// 1 shows the inverted anchor (the tip below the mouse).
	float get_control_value(int) override { return static_cast<float>(inverted); }
	int inverted = 0;
};
