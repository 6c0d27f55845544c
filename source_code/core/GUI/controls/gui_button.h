#pragma once
// Buttons: seven phases (enabled off idle/pressed/hovered, on, on pressed, disabled off/on),
// each with its background frame, label and label style. A command is sent once per complete
// click inside the button, on release.
#include <string>

#include "core/GUI/event/gui_swipe.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/font/OGL_font_table.h"
#include "core/base/thread/UTL_listener.h"

class gui_command_provider;
class gui_controls_provider;
class gui_radio_button_provider;
class gui_text_provider;

class gui_basic_button : public gui_widget {
public:
	gui_basic_button(int id, gui_widget* parent, const std::string& background, const std::string& focus_res,
	                 int frame_count, bool stretch, gui_font_style style, gui_aspect_control_t aspect,
	                 bool whole_bounds_clickable, bool hover_look);

	virtual bool is_enabled() = 0;
	virtual bool is_on() = 0;
	virtual void got_down_click() {}
	virtual void got_up_click() {}
	virtual void got_action_click() = 0;
	virtual void get_background_bounds(int* out);
	virtual void get_clickable_bounds(int* out);
	virtual void draw_focus_if_necessary(OGL_draw_context* ctx);

	void set_all_label(const std::string& label, int value = 0);
	void set_phase_label(int phase, const std::string& label, int value = 0);
	void set_phase_style(int phase, gui_font_style style);
	void set_width_minima(int left, int right);
	// Where the label sits without an icon offset: centred, or at the left or right inset.
	void set_label_just(just_t j) { just_ = j; }
	void reset_image_stack(int frame_count, const int frames[7], int label_icon_offset);
	// The phase drawn now.
	int current_phase();
	const std::string& phase_label(int phase) const { return label_[phase]; }
	bool pressed() const { return pressed_; }

	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void click_cancel(int button) override;
	gui_event_result cursor_adjust(float x, float y, mouse_cursor_type* c) override;
	// Space acts on the focused button as a click does.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	bool can_take_focus() override { return is_enabled(); }
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	// The phase follows the provider's enabled and on states, which nothing pushes.
	unsigned look_key() override { return 1 + current_phase() + (has_focus() ? 8 : 0); }

protected:
	// Labels come from here just before they are measured or drawn.
	virtual void refresh_labels() {}
	std::string label_[7];

private:
	bool inside_clickable(float x, float y);
	bool pressed_ = false;
	// Background cell per phase, rows counted from the bottom: the four-cell button stacks
	// (idle, pressed, hovered, disabled).
	int frame_[7] = {0, 1, 2, 0, 1, 3, 3};
	gui_font_style_info style_[7];
	std::string bkgnd_;
	int frames_ = 1;
	bool stretch_;
	gui_aspect_control_t aspect_;
	int icon_offset_ = 0;
	int inset_l_ = 0, inset_r_ = 0;
	just_t just_ = just_center;
	bool hover_look_, whole_clickable_;
	gui_swipe_drag_gesture_detector swipe_;
};

class gui_action_button : public gui_basic_button {
public:
	gui_action_button(int id, gui_widget* parent, const std::string& background, const std::string& focus_res,
	                  int frame_count, bool stretch, gui_font_style style, gui_aspect_control_t aspect,
	                  bool whole_bounds_clickable, bool hover_look, gui_command_provider* provider);
	bool is_enabled() override;
	bool is_on() override { return false; }
	void got_action_click() override;

private:
	gui_command_provider* provider_;
};

// Its label is asked from the text provider for its id before each use.
class gui_action_button_dynamic_text : public gui_action_button, public UTL_listener {
public:
	gui_action_button_dynamic_text(int id, gui_widget* parent, const std::string& background,
	                               const std::string& focus_res, int frame_count, bool stretch, gui_font_style style,
	                               gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look,
	                               gui_command_provider* commands, gui_text_provider* texts);
	void ReceiveMessage(long, long) override { inval_repack(repack_min_width | repack_min_height); }

protected:
	void refresh_labels() override;

private:
	gui_text_provider* texts_;
};

// A check box: on while the integer part of the provider's value is non-zero; a click flips it.
class gui_toggle_button : public gui_basic_button {
public:
	gui_toggle_button(int id, gui_widget* parent, const std::string& background, const std::string& focus_res,
	                  int frame_count, bool stretch, gui_font_style style, gui_aspect_control_t aspect,
	                  bool whole_bounds_clickable, bool hover_look, gui_controls_provider* provider,
	                  bool owns_provider = false);
	~gui_toggle_button() override;
	bool is_enabled() override;
	bool is_on() override;
	void got_action_click() override;

private:
	gui_controls_provider* provider_;
	bool owns_;
};

// On while the provider's selection for its group is this button's id.
class gui_radio_button : public gui_basic_button {
public:
	gui_radio_button(int id, gui_widget* parent, const std::string& background, const std::string& focus_res,
	                 int frame_count, bool stretch, gui_font_style style, gui_aspect_control_t aspect,
	                 bool whole_bounds_clickable, bool hover_look, gui_radio_button_provider* provider, int group);
	bool is_enabled() override;
	bool is_on() override;
	void got_action_click() override;
	int group() const { return group_; }

private:
	gui_radio_button_provider* provider_;
	int group_;
};
