#pragma once
// The standard pieces every screen is built from, so screens look alike: buttons of three
// weights, edit fields, drop-downs, check boxes, block headers, and the centred dialog window
// with its title and button bar.
#include <string>

class gui_builder;
class gui_widget_controller;
class abstract_2_way_binding_provider;

class ui_screen_helpers {
public:
	static const char* const bullet;
	static void add_minor_btn(gui_builder& b, const std::string& label, int id, int w1, int w2);
	static void add_tertiary_btn(gui_builder& b, const std::string& label, int id, int w1, int w2);
	static void add_minor_btn_dynamic_text(gui_builder& b, int id, bool disableable, int w1, int w2);
	static void add_tertiary_btn_dynamic_text(gui_builder& b, int id, bool disableable);
	static void add_icon_button(gui_builder& b, const std::string& image, int id, bool flag);

	static void add_edit_text(gui_builder& b, int id, float width_chars, bool flag);
	static void build_editable_inline_text(gui_builder& b, const std::string& heading, const std::string& trailing,
	                                       int id, float width_chars, bool style_flag, bool edit_flag);
	static void build_dropdown(gui_builder& b, const std::string& label, int id, float ratio);
	static void build_block_header(gui_builder& b, const std::string& text);
	static void build_block_header(gui_builder& b, int text_id);
	static void add_small_checkbox(gui_builder& b, const std::string& label, int id, const std::string& tip);
	static void add_small_checkbox(gui_builder& b, const std::string& label, abstract_2_way_binding_provider* binding);

	// The centred dialog frame: the caller's content goes between the two. An id above 0 makes
	// the button bar; a tertiary id of 0 or more puts that button at its left.
	static void START_centered_window(gui_builder& b, const std::string& title, const std::string& primary_label,
	                                  int primary_id, const std::string& secondary_label, int secondary_id,
	                                  const std::string& tertiary_label, int tertiary_id);
	static void END_centered_window(gui_builder& b);
	// Shows a controller as a small window centred over the main window, fading in, with focus.
	static void pop_up_centered_small_window(gui_widget_controller* c, int width, int height);

private:
	static void internal_build_btn_dynamic_text(gui_builder& b, const std::string& image, int id, int w1, int w2,
	                                            bool disableable, int style, const std::string& focus);
};
