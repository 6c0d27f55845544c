#pragma once
// Buttons of the standard weights, so screens built on them look alike.
#include <string>

class gui_builder;

class ui_screen_helpers {
public:
	static const char* const bullet;
	static void add_minor_btn(gui_builder& b, const std::string& label, int id, int w1, int w2);
	static void add_tertiary_btn(gui_builder& b, const std::string& label, int id, int w1, int w2);
	static void add_minor_btn_dynamic_text(gui_builder& b, int id, bool disableable, int w1, int w2);
	static void add_tertiary_btn_dynamic_text(gui_builder& b, int id, bool disableable);
	static void add_icon_button(gui_builder& b, const std::string& image, int id, bool flag);

private:
	static void internal_build_btn_dynamic_text(gui_builder& b, const std::string& image, int id, int w1, int w2,
	                                            bool disableable, int style, const std::string& focus);
};
