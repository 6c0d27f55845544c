/*
 * Forwards presses, drags, releases, cancels and wheel events to a provider, and passes them up
 * the tree when there is none. Cursor adjustment is always eaten and set to the default cursor.
 * Each child is laid over the catcher's full bounds, and the catcher's minimum size is the largest
 * minimum among its children.
 */
#include "core/GUI/controls/gui_mouse_catcher.h"

#include <algorithm>

#include "core/GUI/control/gui_providers.h"

gui_mouse_catcher::gui_mouse_catcher(gui_mouse_catcher_provider* provider, gui_widget* parent)
    : gui_unary_container(-1, parent), provider_(provider)
{
}

gui_event_result gui_mouse_catcher::click_down(float x, float y, int button, int clicks)
{
	// With no provider the press is passed up, so a catcher without a provider doesn't block
	// clicks to the widgets above it.
	return provider_ ? provider_->mc_click_down(x, y, button, clicks) : gui_pass_it_up;
}

gui_event_result gui_mouse_catcher::click_drag(float x, float y, int button)
{
	return provider_ ? provider_->mc_click_drag(x, y, button) : gui_pass_it_up;
}

void gui_mouse_catcher::click_up(float x, float y, int button)
{
	if (provider_)
		provider_->mc_click_up(x, y, button);
}

void gui_mouse_catcher::click_cancel(int button)
{
	if (provider_)
		provider_->mc_click_cancel(button);
}

gui_event_result gui_mouse_catcher::scroll_wheel(float x, float y, int delta)
{
	return provider_ ? provider_->mc_scroll_wheel(x, y, delta) : gui_pass_it_up;
}

// Reports the event as eaten even when there is no provider, and always sets the default cursor.
gui_event_result gui_mouse_catcher::cursor_adjust(float, float, mouse_cursor_type* cursor)
{
	*cursor = mc_default;
	return gui_ate_it;
}

// Every child gets the catcher's own bounds, whatever its index.
void gui_mouse_catcher::compute_child_area(const int* own_bounds, int, int* out)
{
	std::copy(own_bounds, own_bounds + 4, out);
}

void gui_mouse_catcher::minimum_width(int& w)
{
	w = 0;
	for (int i = 0; i < count_children(); ++i) {
		int c = 0;
		get_nth_child(i)->get_minimum_width(c);
		w = std::max(w, c);
	}
}

void gui_mouse_catcher::minimum_height(int width, int& h)
{
	h = 0;
	for (int i = 0; i < count_children(); ++i) {
		int c = 0;
		get_nth_child(i)->get_minimum_height(width, c);
		h = std::max(h, c);
	}
}
