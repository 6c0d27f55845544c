/*
 * Lays out generic containers, a dimming modal barrier, and a placeholder that hands focus to
 * whatever is hung in it.
 */
#include "core/GUI/tree/gui_containers.h"

#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_colors.h"

// The subclass supplies each child's rectangle from this widget's bounds and the child's index.
void gui_container::repack()
{
	int own[4];
	get_bounds(own);
	for (int i = 0; i < count_children(); ++i) {
		int r[4];
		compute_child_area(own, i, r);
		get_nth_child(i)->set_bounds(r);
	}
}

// Only the last child is stretched to the container; earlier children are handed back their own
// bounds, so they stay where they are.
void gui_unary_container::compute_child_area(const int* own, int index, int* out)
{
	if (index == count_children() - 1) {
		for (int i = 0; i < 4; ++i)
			out[i] = own[i];
	} else {
		get_nth_child(index)->get_bounds(out);
	}
}

void gui_unary_container::minimum_width(int& w)
{
	w = 0;
	if (count_children())
		get_nth_child(count_children() - 1)->get_minimum_width(w);
}

void gui_unary_container::minimum_height(int width, int& h)
{
	h = 0;
	if (count_children())
		get_nth_child(count_children() - 1)->get_minimum_height(width, h);
}

// A black fill at 0.75 alpha dims whatever lies behind.
gui_barrier_widget::gui_barrier_widget(gui_widget* parent) : gui_widget(parent, gui_widget_no_flags)
{
	add_decorator(new gui_decorator_solid_bkgnd(this, color_black, 0.75f));
}

gui_event_result gui_barrier_widget::cursor_adjust(float, float, mouse_cursor_type* c)
{
	*c = mc_default;
	return gui_ate_it;
}

gui_event_result gui_barrier_widget::get_help_tip(float, float, std::string* tip)
{
	tip->clear();
	return gui_ate_it;
}

// A child owned by a controller passes focus to that controller's commander instead of to the
// widget itself.
void gui_wc_placeholder::child_added(gui_widget* child)
{
	gui_commander* target = child->own_controller() ? child->get_owning_commander() : child;
	move_my_focus_to(target);
}
