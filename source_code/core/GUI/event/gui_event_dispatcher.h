#pragma once
// Mouse events from the window into the widget tree of the root controller, and the per-frame
// draw walk. Each event function returns 1 when the toolkit did not consume the event.
// Main thread only.
#include <string>
#include <vector>

#include "core/GUI/tree/gui_types.h"

class gui_widget;

class gui_event_dispatcher {
public:
	static int event_mouse_down(const click_event_info_t& info, int clicks);
	static int event_mouse_drag(const click_event_info_t& info);
	static int event_mouse_up(const click_event_info_t& info);
	static int event_mouse_move(float x, float y);
	static int event_mouse_wheel(float x, float y, int delta);
	static int event_cursor_adjust(float x, float y, mouse_cursor_type* cursor);
	static int event_help_tip(float x, float y, std::string* tip);

	static void widget_is_detaching(gui_widget* w);
	static void widget_is_dying(gui_widget* w);
	static void draw_loop(gui_widget* root, const int* bounds, const int* scissor, bool with_popups);

	static gui_widget* mouse_focus[2];
	static float recent_x[2], recent_y[2], orig_x[2], orig_y[2], down_time[2];
	static std::vector<gui_widget*> click_eligible_widgets[2];
};

void gui_set_popup_focus(gui_widget* w);
gui_widget* gui_get_popup_focus();

// Tab and Shift-Tab among the widgets under root that can take focus; false when there is none.
bool gui_tab_std_nav_handler(bool backwards, gui_widget* root);
// The same over several parts of a window, taken in the order given (each in reading order).
bool gui_tab_std_nav_handler(bool backwards, const std::vector<gui_widget*>& parts);
// The stops Tab visits over those parts, in order.
std::vector<gui_widget*> gui_tab_stops(const std::vector<gui_widget*>& parts);
