/*
 * A one-child container marked as a focus barrier, so navigation outside sees it as a single stop.
 * Controller buttons move focus into it, around its child by the directional focus map, and back
 * out to the group itself. The focus ring is drawn only while the group itself holds focus.
 */
#include "core/GUI/event/gui_focus_subgroup.h"

#include "core/GUI/event/gui_focus_map.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/wmgr/wmgr_window.h"

namespace {
// Standard directional handling over the child's subtree, with no callbacks and no preferred
// target.
bool navigate(controller_button button, int flags, gui_widget* root)
{
	return gui_focus_map_std_nav_handler(button, flags, nullptr, root, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

gui_focus_subgroup::gui_focus_subgroup(int id, gui_widget* parent, const std::string& focus_res, bool can_focus)
    : gui_unary_container(id, parent, gui_widget_focus_barrier), can_focus_(can_focus)
{
	set_focus_res(focus_res);
}

// An empty group is never a stop.
bool gui_focus_subgroup::can_take_focus() { return can_focus_ && child() != nullptr; }

bool gui_focus_subgroup::focus_inside() const
{
	const gui_commander* holder = gui_commander::get_command_focus();
	return holder && holder->is_below(this);
}

int gui_focus_subgroup::handle_controller_input(controller_button button, int flags)
{
	gui_widget* c = child();
	if (!c)
		return 0;
	const bool inside = focus_inside();
	const bool key_up = (flags & gui_key_up) != 0;
	switch (button) {
	// Needs focus on or inside the group; the move happens on key-up, but key-down is consumed
	// too. From inside, focus returns to the group.
	case cb_enter_group:
		if (!inside && !has_focus())
			return 0;
		if (key_up) {
			if (inside)
				try_take_focus();
			else
				navigate(cb_down, gui_key_down, c);  // starts at the bottom-most node
		}
		return 1;
	case cb_leave_group:
	case cb_back:
		if (!inside)
			return 0;
		if (key_up)
			try_take_focus();
		return 1;
	// Other buttons navigate only while focus is inside; a move with nowhere to go returns 0, so
	// the event passes on.
	default: return inside && navigate(button, flags, c) ? 1 : 0;
	}
}

void gui_focus_subgroup::draw(OGL_draw_context* ctx, const int* bounds, const int*)
{
	// Draws nothing unless the group itself has focus and its focus image is available.
	if (!has_focus() || !has_focus_res() || !gui_image_available(get_focus_res()))
		return;
	int desktop[4];
	wmgr_get_global_desktop_no_popouts(desktop);
	gui_plot_focus_ring(ctx, bounds, desktop, get_focus_res());
}
