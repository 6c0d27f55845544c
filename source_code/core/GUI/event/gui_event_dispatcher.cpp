/*
 * Routes mouse input for buttons 0 and 1 into the root commander's widget tree and keeps
 * per-button records: the widget holding the press, where and when it began, and the widgets it
 * was offered to. A press sets the mouse focus; drags and the release go to that widget until it
 * hands the drag to an ancestor that steals drags, or until release. Hover, wheel, cursor and help
 * tips instead walk the tree by hit test. Widgets leaving the tree or dying are scrubbed from
 * every record. Tab stops are also gathered here, and Tab steps focus through them.
 */
#include "core/GUI/event/gui_event_dispatcher.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/platform/input/WIN_keys.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/thread/main_thread.h"

gui_widget* gui_event_dispatcher::mouse_focus[2] = {nullptr, nullptr};
float gui_event_dispatcher::recent_x[2], gui_event_dispatcher::recent_y[2];
float gui_event_dispatcher::orig_x[2], gui_event_dispatcher::orig_y[2];
// Starts far in the past, so the first press never counts as a double click.
float gui_event_dispatcher::down_time[2] = {-100, -100};
std::vector<gui_widget*> gui_event_dispatcher::click_eligible_widgets[2];

namespace {
// A popup gets each press and hover before the tree does.
gui_widget* s_popup_focus = nullptr;

// Widgets tell the dispatcher of their death through the tree's hook, set before any exists.
const bool s_dying_hook_set = (gui_widget::s_widget_dying_hook = gui_event_dispatcher::widget_is_dying, true);

gui_widget* root_widget()
{
	gui_commander* c = gui_commander::get_root();
	return c ? c->event_root_widget() : nullptr;
}

void tell_down(gui_widget* w)
{
	if (gui_commander* c = w->get_owning_commander())
		c->control_mouse_down(w->get_id());
}
void tell_up(gui_widget* w)
{
	if (gui_commander* c = w->get_owning_commander())
		c->control_mouse_up(w->get_id());
}

// Clips w's bounds to the parent clip into out and tests the point left and bottom inclusive,
// right and top exclusive, so a point on a shared edge hits only one side; a widget with opacity 0
// or less is never hit.
bool half_open_in(gui_widget* w, const int* clip, float x, float y, int* out)
{
	if (w->own_opacity() <= 0)
		return false;
	gui_rect_intersect(w->bounds(), clip, out);
	return out[0] <= x && x < out[2] && out[1] <= y && y < out[3];
}

// Children are hovered before their parent; the popup is skipped because event_mouse_move has
// already hovered it.
void hover_walk(gui_widget* w, const int* clip, float x, float y)
{
	int mine[4];
	if (!half_open_in(w, clip, x, y, mine))
		return;
	for (int i = 0; i < w->count_children(); ++i)
		hover_walk(w->get_nth_child(i), mine, x, y);
	if (w != s_popup_focus)
		w->hover(x, y);
}

// Depth first with children before the parent, so the deepest hit widget that ask accepts wins.
template <class Fn>
gui_widget* first_taker(gui_widget* w, const int* clip, float x, float y, Fn ask)
{
	int mine[4];
	if (!half_open_in(w, clip, x, y, mine))
		return nullptr;
	for (int i = 0; i < w->count_children(); ++i)
		if (gui_widget* t = first_taker(w->get_nth_child(i), mine, x, y, ask))
			return t;
	return ask(w) ? w : nullptr;
}

const int k_everywhere[4] = {-1000000, -1000000, 1000000, 1000000};

// Clears w and its whole subtree from the focus, eligible and popup records; when detaching, a
// widget holding a press is first told its click is cancelled.
void scrub(gui_widget* w, bool detaching)
{
	for (int b = 0; b < 2; ++b) {
		if (gui_event_dispatcher::mouse_focus[b] == w) {
			if (detaching)
				w->click_cancel(b);
			gui_event_dispatcher::mouse_focus[b] = nullptr;
		}
		auto& list = gui_event_dispatcher::click_eligible_widgets[b];
		list.erase(std::remove(list.begin(), list.end(), w), list.end());
	}
	if (s_popup_focus == w)
		s_popup_focus = nullptr;
	for (int i = 0; i < w->count_children(); ++i)
		scrub(w->get_nth_child(i), detaching);
}
}  // namespace

void gui_set_popup_focus(gui_widget* w) { s_popup_focus = w; }
gui_widget* gui_get_popup_focus() { return s_popup_focus; }

int gui_event_dispatcher::event_mouse_down(const click_event_info_t& info, int clicks)
{
	SKY_ASSERT_MAIN_THREAD();
	gui_widget* root = root_widget();
	const int b = info.button;
	if (!root || b < 0 || b > 1)
		return 1;
	// A new press while the button is still held ends the old press first, so its commander hears
	// a mouse-up.
	if (mouse_focus[b]) {
		tell_up(mouse_focus[b]);
		mouse_focus[b] = nullptr;
	}
	click_eligible_widgets[b].clear();
	const double now = app_clock_now();
	// Compares whole pixels: presses at x 10.7 then 12.2 compare 10 and 12, within 2, so with the
	// double-click time not yet passed, clicks goes up by one.
	if (std::fabs(std::trunc(info.x) - std::trunc(orig_x[b])) <= 2 &&
	    std::fabs(std::trunc(info.y) - std::trunc(orig_y[b])) <= 2 && now - down_time[b] < WIN_get_double_click_time())
		++clicks;
	if (s_popup_focus && s_popup_focus->click_down(info.x, info.y, b, clicks) == gui_ate_it) {
		mouse_focus[b] = s_popup_focus;
		tell_down(s_popup_focus);
	} else {
		root->get_all_click_eligible_widgets_recursive(info.x, info.y, b, clicks, click_eligible_widgets[b]);
		// The offer walks a copy because a click_down handler may change the list; a widget
		// removed meanwhile is skipped.
		std::vector<gui_widget*> offer = click_eligible_widgets[b];
		for (gui_widget* w : offer) {
			if (std::find(click_eligible_widgets[b].begin(), click_eligible_widgets[b].end(), w) ==
			    click_eligible_widgets[b].end())
				continue;
			if (w->click_down(info.x, info.y, b, clicks) == gui_ate_it) {
				mouse_focus[b] = w;
				tell_down(w);
				break;
			}
		}
	}
	recent_x[b] = orig_x[b] = info.x;
	recent_y[b] = orig_y[b] = info.y;
	down_time[b] = static_cast<float>(now);
	// 0 only when some widget took the press.
	return mouse_focus[b] ? 0 : 1;
}

int gui_event_dispatcher::event_mouse_drag(const click_event_info_t& info)
{
	const int b = info.button;
	if (b < 0 || b > 1)
		return 1;
	recent_x[b] = info.x;
	recent_y[b] = info.y;
	gui_widget* w = mouse_focus[b];
	if (!w)
		return 1;
	const float dx = info.x - orig_x[b], dy = info.y - orig_y[b];
	gui_widget* root = root_widget();
	// A widget no longer under the root, or one dragged more than 5 pixels along an axis it
	// cancels on, gets click_cancel instead of the drag.
	if (root && w->is_in_tree(root)) {
		const bool cancel = (std::fabs(dx) > 5 && w->has_flag(gui_widget_cancel_on_h_drag)) ||
		                    (std::fabs(dy) > 5 && w->has_flag(gui_widget_cancel_on_v_drag));
		if (!cancel) {
			if (w->click_drag(info.x, info.y, b) != gui_pass_it_up)
				return 0;
		} else {
			w->click_cancel(b);
		}
	} else {
		w->click_cancel(b);
	}
	// Hand-off to the nearest ancestor that steals drags.
	orig_x[b] = info.x;
	orig_y[b] = info.y;
	// The origin is reset to here so later drag thresholds count from the hand-off; the taker is
	// offered a single-click press at this point, and with no taker the focus is dropped and later
	// drags return 1.
	gui_widget* taker = nullptr;
	for (gui_widget* a = w->get_parent(); a; a = a->get_parent())
		if (a->has_flag(gui_widget_steals_drags) && a->click_down(info.x, info.y, b, 1) != gui_pass_it_up) {
			taker = a;
			break;
		}
	tell_up(w);
	mouse_focus[b] = taker;
	if (taker)
		tell_down(taker);
	return 0;
}

int gui_event_dispatcher::event_mouse_up(const click_event_info_t& info)
{
	SKY_ASSERT_MAIN_THREAD();
	const int b = info.button;
	if (b < 0 || b > 1)
		return 1;
	gui_widget* w = mouse_focus[b];
	if (!w)
		return 1;
	gui_widget* root = root_widget();
	if (root && w->is_in_tree(root))
		w->click_up(info.x, info.y, b);
	else
		w->click_cancel(b);
	// The release handler may have deleted the widget; it scrubbed itself from our records.
	if (mouse_focus[b])
		tell_up(mouse_focus[b]);
	mouse_focus[b] = nullptr;
	// Cleared whether or not a handler already did so.
	click_eligible_widgets[b].clear();
	return 0;
}

int gui_event_dispatcher::event_mouse_move(float x, float y)
{
	gui_widget* root = root_widget();
	if (!root)
		return 1;
	// The popup is hovered even where the tree walk would not reach it.
	if (s_popup_focus)
		s_popup_focus->hover(x, y);
	hover_walk(root, k_everywhere, x, y);
	return 1;
}

int gui_event_dispatcher::event_mouse_wheel(float x, float y, int delta)
{
	gui_widget* root = root_widget();
	if (!root)
		return 1;
	return first_taker(root, k_everywhere, x, y,
	                   [&](gui_widget* w) { return w->scroll_wheel(x, y, delta) == gui_ate_it; })
	           ? 0
	           : 1;
}

int gui_event_dispatcher::event_cursor_adjust(float x, float y, mouse_cursor_type* cursor)
{
	gui_widget* root = root_widget();
	if (!root)
		return 1;
	// When nothing claims the cursor, the caller's value is put back, undoing anything a refusing
	// widget wrote.
	const mouse_cursor_type before = *cursor;
	if (s_popup_focus && s_popup_focus->try_cursor_recursive(x, y, cursor))
		return 0;
	if (root->try_cursor_recursive(x, y, cursor))
		return 0;
	*cursor = before;
	return 1;
}

int gui_event_dispatcher::event_help_tip(float x, float y, std::string* tip)
{
	gui_widget* root = root_widget();
	if (!root)
		return 1;
	// The tip is restored the same way when no widget supplies one.
	const std::string before = *tip;
	if (first_taker(root, k_everywhere, x, y, [&](gui_widget* w) { return w->get_help_tip(x, y, tip) == gui_ate_it; }))
		return 0;
	*tip = before;
	return 1;
}

void gui_event_dispatcher::widget_is_detaching(gui_widget* w) { scrub(w, true); }

// Unlike scrub, no click_cancel is sent and the subtree is not walked.
void gui_event_dispatcher::widget_is_dying(gui_widget* w)
{
	// Children are scrubbed by their own destructors.
	for (int b = 0; b < 2; ++b) {
		if (mouse_focus[b] == w)
			mouse_focus[b] = nullptr;
		auto& list = click_eligible_widgets[b];
		list.erase(std::remove(list.begin(), list.end(), w), list.end());
	}
	if (s_popup_focus == w)
		s_popup_focus = nullptr;
}

void gui_event_dispatcher::draw_loop(gui_widget* root, const int* bounds, const int* scissor, bool with_popups)
{
	SKY_ASSERT_MAIN_THREAD();
	OGL_draw_context* ctx = OGL_main_draw_context();
	ctx->start_using_ctx();
	// The tree is drawn first, then the popup on top; the scissor is reset after each so the popup
	// is not clipped by the tree's last clip.
	if (root) {
		gui_draw_loop_recursive(ctx, root, 1.0f, bounds, bounds);
		ctx->set_scissors_none();
	}
	if (with_popups && s_popup_focus)
		s_popup_focus->draw_popup(ctx);
	ctx->set_scissors_none();
	ctx->stop_using_ctx();
}

namespace {
// Children in tab order come before the widget itself; a focus barrier hides its subtree but can
// still be a stop itself.
void collect_tab(gui_widget* w, std::vector<gui_widget*>& out)
{
	if (w->get_opacity() == 0)
		return;
	if (!w->is_focus_barrier()) {
		std::vector<gui_widget*> kids;
		w->tab_order_children(kids);
		for (gui_widget* k : kids)
			collect_tab(k, out);
	}
	// Nothing that cannot be seen takes focus (a collapsed row, an off-page switcher child); a
	// control scrolled out of view can, its scroller brings it back.
	int v[4];
	if (w->can_take_focus() && w->get_navigable_bounds(v))
		out.push_back(w);
}
}  // namespace

std::vector<gui_widget*> gui_tab_stops(const std::vector<gui_widget*>& parts)
{
	std::vector<gui_widget*> cand;
	for (gui_widget* p : parts)
		if (p)
			collect_tab(p, cand);
	return cand;
}

bool gui_tab_std_nav_handler(bool backwards, gui_widget* root)
{
	return gui_tab_std_nav_handler(backwards, std::vector<gui_widget*>{root});
}

bool gui_tab_std_nav_handler(bool backwards, const std::vector<gui_widget*>& parts)
{
	const std::vector<gui_widget*> cand = gui_tab_stops(parts);
	if (cand.empty())
		return false;
	gui_commander* holder = gui_commander::get_command_focus();
	auto it = std::find(cand.begin(), cand.end(), holder);
	const int n = static_cast<int>(cand.size());
	// With no holder among the stops, the walk starts at index 0; otherwise at the next stop,
	// going back by adding n-1 modulo n; e.g. n 4 and holder 0 backwards start at 3.
	int i = it == cand.end() ? 0 : static_cast<int>(it - cand.begin()) + (backwards ? n - 1 : 1);
	// A candidate whose chain refuses focus is passed over; otherwise Tab would stop before it.
	for (int tries = 0; tries < n; ++tries, i += backwards ? n - 1 : 1)
		if (cand[i % n] == holder || cand[i % n]->try_take_focus())
			break;
	// True whenever there are stops, even if every one refused focus.
	return true;
}
