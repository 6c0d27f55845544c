#pragma once
// Hands presses, drags, releases, cancels and the wheel over it to a provider (a popup's
// catcher swallows them all); lays its first child over its bounds.
#include "core/GUI/tree/gui_containers.h"

class gui_mouse_catcher_provider;

class gui_mouse_catcher : public gui_unary_container {
public:
	gui_mouse_catcher(gui_mouse_catcher_provider* provider, gui_widget* parent);
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void click_cancel(int button) override;
	gui_event_result scroll_wheel(float x, float y, int delta) override;
	gui_event_result cursor_adjust(float x, float y, mouse_cursor_type* cursor) override;
	void compute_child_area(const int* own_bounds, int index, int* out) override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;

private:
	gui_mouse_catcher_provider* provider_;
};
