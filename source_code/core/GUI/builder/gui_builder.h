#pragma once
// Screens as flat sequences of calls that read like the tree they make: START_ opens a
// container, ADD_ adds a leaf under the open one, PROP_ sets something on the last widget made,
// END_ closes. Sizes and image names are scaled; finish() gives the root to the controller.
#include <string>
#include <vector>

#include "core/GUI/controls/gui_edit_text.h"
#include "core/GUI/layout/gui_packer.h"
#include "core/GUI/layout/gui_row_col.h"
#include "core/OGL/font/OGL_font_table.h"

class gui_widget_controller;
class gui_theme;
class abstract_2_way_binding_provider;
class gui_basic_button;
class gui_mouse_catcher_provider;

class gui_builder {
public:
	gui_builder(gui_widget_controller* controller, gui_theme* theme, float scale);
	void finish();

	void START_row(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name);
	void END_row() { pop(); }
	void START_col(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name);
	void END_col() { pop(); }
	void START_h_div(gui_row_col_align_v_t v, const std::string& name);
	void END_h_div() { pop(); }
	void START_v_div(gui_row_col_align_h_t h, const std::string& name);
	void END_v_div() { pop(); }
	void START_frame(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name);
	void START_frame(gui_row_col_align_h_t h, gui_row_col_align_v_t v, int left, int bottom, int right, int top,
	                 int spacing, const std::string& name);
	void END_frame() { pop(); }
	void START_packer(const std::string& image, bkgnd_mode_t mode, const std::string& name);
	void START_packer(const std::string& name);
	void END_packer() { pop(); }
	void pack_left() { pack(gui_packer::side_left); }
	void pack_right() { pack(gui_packer::side_right); }
	void pack_top() { pack(gui_packer::side_top); }
	void pack_bottom() { pack(gui_packer::side_bottom); }
	void pack_fill() { pack(gui_packer::side_fill); }
	void START_squisher(int id);
	void END_squisher() { pop(); }
	void START_switcher(int id);
	void END_switcher() { pop(); }
	// The scroller (the content area) is pushed, so children go into the scrolled content.
	void START_scroll_controller(int has_h, int has_v, bool zoom, const std::string& background);
	void START_v_scroll_controller() { START_scroll_controller(0, 1, false, std::string()); }
	void END_scroll_controller() { pop(); }
	// Right after START_: the box holds text to read, and takes focus and scrolling keys.
	void PROP_scroll_set_keyboard_scrolling(const std::string& focus_image);
	// One stop for Tab and the arrows until it is entered; it does not take focus itself.
	void START_focus_barrier();
	void END_focus_barrier() { pop(); }
	void START_mouse_catcher(gui_mouse_catcher_provider* provider);
	void END_mouse_catcher() { pop(); }
	void BEGIN_custom_container(gui_widget* w);
	void END_custom_container() { pop(); }

	void ADD_text(int id, gui_font_style style);
	void ADD_text(abstract_2_way_binding_provider* binding, gui_font_style style);
	void ADD_text_static(const std::string& text, gui_font_style style);
	// The two flags before the aspect: the hover look, and nine-slice stretching of the
	// background; the one after it makes the whole bounds clickable.
	void ADD_action_button(const std::string& image, int id, const std::string& label, gui_font_style style,
	                       bool hover_look, bool stretch, gui_aspect_control_t aspect, bool whole_clickable);
	void ADD_action_button_dynamic_text(const std::string& image, int id, gui_font_style style, bool hover_look,
	                                    bool stretch, gui_aspect_control_t aspect, bool whole_clickable);
	// A check box with its label 4 units right of the box; the binding form owns its binding.
	void ADD_toggle_button_std_text(const std::string& label, int id, gui_font_style style);
	void ADD_toggle_button_std_text(const std::string& label, abstract_2_way_binding_provider* binding,
	                                gui_font_style style);
	void ADD_radio_button_std_text(const std::string& label, int group, int id, gui_font_style style,
	                               const std::string& focus_res);
	void ADD_image_static(const std::string& image, pos_t h, pos_t v, float opacity, gui_aspect_control_t aspect,
	                      bool clip);
	void ADD_spacer_h(int width);
	void ADD_spacer_v(int height);
	void ADD_spacer();
	void ADD_placard_image_h(const std::string& image);
	void ADD_slider(int id, const std::string& thumb, const std::string& bg, const std::string& bg_hover,
	                const std::string& fill, const std::string& fill_hover, bool swipe_aware, int length);
	void ADD_slider(abstract_2_way_binding_provider* binding, const std::string& thumb, const std::string& bg,
	                const std::string& bg_hover, const std::string& fill, const std::string& fill_hover,
	                bool swipe_aware, int length);
	// An edit field with its text at least width wide, the text inset by margin, on the
	// "fill_box_text_spacious.png" or "fill_box_text.png" art and the theme's focus ring; the
	// binding form owns its binding.
	void ADD_edit_text(int id, gui_font_type font, gui_edit_scroll_mode mode, int width, bool live_update, int margin,
	                   bool spacious);
	void ADD_edit_text(abstract_2_way_binding_provider* binding, gui_font_type font, gui_edit_scroll_mode mode,
	                   int width, bool live_update, int margin, bool spacious);
	// A drop-down on the controller's provider with the standard images and styles 39 and 41.
	void ADD_dropdown_v11(int id);
	void ADD_wc_placeholder(int id);
	void ADD_custom_widget(gui_widget* w);

	void PROP_set_id(int id);
	void PROP_set_help_tip(const std::string& tip);
	void PROP_set_focus_res(const std::string& image);
	void PROP_text_set_just(just_t j);
	void PROP_text_set_wrapping(bool wrap);
	void PROP_edit_text_set_fg_color_inactive(int color);
	void PROP_edit_text_set_fg_color_active(int color);
	void PROP_edit_text_set_fg_color_highlight(int color);
	void PROP_edit_text_set_highlight_color(int color);
	void PROP_edit_text_set_cursor_color(int color);
	void PROP_button_set_phase_label(int phase, const std::string& label, int value);
	void PROP_button_set_phase_style(int phase, gui_font_style style);
	void PROP_button_set_width_minima(int left, int right);
	void PROP_row_col_set_padding(int l, int b, int r, int t);
	void PROP_row_col_set_padding(int l, int b, int r, int t, int spacing);
	void PROP_row_col_set_fill_ratio(float ratio);
	void PROP_packer_set_padding(int h, int v);
	void PROP_add_decorator_solid_bkgnd(int color, float alpha);
	void PROP_add_decorator_rounded_solid_bkgnd(int radius, int color, float alpha);
	void PROP_add_decorator_focus_ring(const std::string& image);

	gui_widget* last() const { return last_; }
	gui_widget* root() const { return root_; }
	int depth() const { return static_cast<int>(stack_.size()); }
	gui_widget_controller* controller() const { return controller_; }
	float scale() const { return scale_; }

private:
	int sc(int v) const { return static_cast<int>(v * scale_); }
	std::string img(const std::string& name) const;
	gui_widget* top() const { return stack_.empty() ? nullptr : stack_.back(); }
	void push(gui_widget* w);
	void leaf(gui_widget* w);
	void pop() { stack_.pop_back(); }
	void pack(gui_packer::side_t s);
	void toggle_look(gui_basic_button* b, const std::string& label);
	void edit_text(int id, gui_text_provider* provider, bool owns, gui_font_type font, gui_edit_scroll_mode mode,
	               int width, bool live_update, int margin, bool spacious);
	gui_edit_text* last_edit_text() const { return dynamic_cast<gui_edit_text*>(last_); }

	gui_widget_controller* controller_;
	gui_theme* theme_;
	float scale_;
	std::vector<gui_widget*> stack_;
	gui_widget* last_ = nullptr;
	gui_widget* root_ = nullptr;
};
