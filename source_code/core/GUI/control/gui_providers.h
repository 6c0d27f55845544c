/*
 * Pure interfaces through which widgets ask for their content by id, one for each kind of control,
 * plus the mouse handling of a catcher region. A single object may implement several of them; the
 * two-way bindings, for example, implement both the text and the control interface. The file ends
 * with three small ready-made implementations: a catcher that takes every mouse event, a fixed
 * text and a fixed image.
 */
#pragma once
// What controls ask about their content, by id. Controllers answer all of these by default;
// bindings and the builder's fixed providers answer single controls.
#include <string>

#include "core/GUI/tree/gui_types.h"

class UTL_listener;
class gui_gesture_recognizer;

class gui_text_provider {
public:
	virtual ~gui_text_provider() = default;
	// Writes the text into out; every implementation shown replaces its contents.
	virtual void get_text(int id, std::string& out) = 0;
	// Returns false when the edit is refused; the fixed-text provider and the bool binding always
	// refuse.
	virtual bool set_text(int id, const std::string& text) = 0;
	virtual bool can_edit(int id) = 0;
	// Registers a postcard to be sent when the text for id changes; the implementations in this
	// program own the postcards they create.
	virtual void text_subscribe(int id, UTL_listener* l, long msg, long param) = 0;
};

class gui_controls_provider {
public:
	virtual ~gui_controls_provider() = default;
	// The range used for control values: 0 to 1 by default in the bindings, 0 to 100 for ratios.
	virtual void get_control_limits(int id, float& min, float& max) = 0;
	virtual float get_control_value(int id) = 0;
	virtual void set_control_value(int id, float v) = 0;
	virtual bool is_control_enabled(int id) = 0;
	// begin and end bracket an interactive edit; the bindings ignore both.
	virtual void begin_control_edit(int id) = 0;
	virtual void end_control_edit(int id) = 0;
	// The step between detents at the current value; the bindings use a step that grows as the
	// value grows.
	virtual float get_control_detent_spacing(int id) = 0;
	virtual void control_subscribe(int id, UTL_listener* l, long msg, long param) = 0;
};

class gui_radio_button_provider {
public:
	virtual ~gui_radio_button_provider() = default;
	virtual bool is_rad_btn_enabled(int group, int button) = 0;
	virtual void set_selected_rad_btn(int group, int button) = 0;
	// Returns the id of the button selected in the group.
	virtual int get_selected_rad_btn(int group) = 0;
};

class gui_dropdown_provider {
public:
	virtual ~gui_dropdown_provider() = default;
	// Items are reached by index through dd_get_nth_id, which gives the item id that the other
	// calls take.
	virtual int dd_get_num_items(int id) = 0;
	virtual std::string dd_get_label_for_id(int id, int item_id) = 0;
	virtual int dd_get_nth_id(int id, int n) = 0;
	virtual void dd_set_id_selected(int id, int item_id) = 0;
	virtual int dd_get_id_selected(int id) = 0;
	// The default reports that the items never change; providers whose list can change override
	// it.
	virtual bool dd_contents_changed(int id) { return false; }
};

class gui_command_provider {
public:
	virtual ~gui_command_provider() = default;
	virtual void btn_command_received(int command_id) = 0;
	virtual bool is_cmnd_btn_enabled(int command_id) = 0;
};

class gui_scrollbar_provider {
public:
	virtual ~gui_scrollbar_provider() = default;
	virtual float get_page(int axis) = 0;
	virtual float get_value(int axis) = 0;
	virtual void set_value(int axis, float v) = 0;
	virtual float get_range(int axis) = 0;
};

class gui_mouse_catcher_provider {
public:
	virtual ~gui_mouse_catcher_provider() = default;
	// Each call that returns a gui_event_result says whether the event was taken.
	virtual gui_event_result mc_click_down(float x, float y, int button, int clicks) = 0;
	virtual gui_event_result mc_click_drag(float x, float y, int button) = 0;
	virtual void mc_click_up(float x, float y, int button) = 0;
	virtual void mc_click_cancel(int button) = 0;
	virtual gui_event_result mc_scroll_wheel(float x, float y, int delta) = 0;
	virtual gui_event_result mc_cursor_adjust(float x, float y, mouse_cursor_type* c) = 0;
	virtual bool mc_gesture_can_begin(const gui_gesture_recognizer* g) = 0;
};

// Returns gui_ate_it for every event that has a result and lets no gesture begin.
class gui_mouse_catcher_provider_perpetual_denier : public gui_mouse_catcher_provider {
public:
	gui_event_result mc_click_down(float, float, int, int) override { return gui_ate_it; }
	gui_event_result mc_click_drag(float, float, int) override { return gui_ate_it; }
	void mc_click_up(float, float, int) override {}
	void mc_click_cancel(int) override {}
	gui_event_result mc_scroll_wheel(float, float, int) override { return gui_ate_it; }
	gui_event_result mc_cursor_adjust(float, float, mouse_cursor_type*) override { return gui_ate_it; }
	bool mc_gesture_can_begin(const gui_gesture_recognizer*) override { return false; }
};

// A fixed text, whatever the id.
class gui_simple_text_provider : public gui_text_provider {
public:
	explicit gui_simple_text_provider(const std::string& text) : text_(text) {}
	void get_text(int, std::string& out) override { out = text_; }
	bool set_text(int, const std::string&) override { return false; }
	bool can_edit(int) override { return false; }
	// There is nothing to subscribe to, since the text never changes.
	void text_subscribe(int, UTL_listener*, long, long) override {}

private:
	std::string text_;
};

// A fixed image, whole (one cell).
class gui_simple_image_provider {
public:
	explicit gui_simple_image_provider(const std::string& image) : image_(image) {}
	virtual ~gui_simple_image_provider() = default;
	virtual void get_image(int, std::string& out) { out = image_; }
	// The whole image as one cell: position 0,0 in a 1 by 1 grid.
	virtual void get_subimage(int, int& x, int& y, int& columns, int& rows) { x = 0, y = 0, columns = 1, rows = 1; }

private:
	std::string image_;
};
