#pragma once
// The generic containers and the small utility widgets.
#include "core/GUI/tree/gui_widget.h"

// Places each child at compute_child_area(own bounds, index).
class gui_container : public gui_widget {
public:
	using gui_widget::gui_widget;
	void repack() override;
	virtual void compute_child_area(const int* own_bounds, int index, int* out) = 0;
};

// Gives its last child its own bounds; sized by that child.
class gui_unary_container : public gui_container {
public:
	gui_unary_container(int id, gui_widget* parent, gui_widget_flags flags = gui_widget_no_flags)
	    : gui_container(id, parent, flags)
	{
	}
	void compute_child_area(const int* own_bounds, int index, int* out) override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
};

// Draws nothing; minimum size as given.
class gui_spacer : public gui_widget {
public:
	gui_spacer(int width, int height, gui_widget* parent)
	    : gui_widget(parent, gui_widget_no_flags), w_(width), h_(height)
	{
	}
	void minimum_width(int& w) override { w = w_; }
	void minimum_height(int, int& h) override { h = h_; }

private:
	int w_, h_;
};

// A modal blocker over what lies behind: eats clicks, wheel and keys.
class gui_barrier_widget : public gui_widget {
public:
	explicit gui_barrier_widget(gui_widget* parent);
	gui_event_result click_down(float, float, int, int) override { return gui_ate_it; }
	gui_event_result scroll_wheel(float, float, int) override { return gui_ate_it; }
	int handle_keyboard_input(int, int, int) override { return 1; }
	gui_event_result cursor_adjust(float, float, mouse_cursor_type* c) override;
	gui_event_result get_help_tip(float, float, std::string* tip) override;
};

// Where another controller's root widget is hung.
class gui_wc_placeholder : public gui_unary_container {
public:
	gui_wc_placeholder(int id, gui_widget* parent) : gui_unary_container(id, parent) {}
	gui_widget* find_by_id(int id) override { return id == id_ ? this : nullptr; }
	void child_added(gui_widget* child) override;
};
