/*
 * Shows one child page, chosen by matching the provider's control value to a child id, and lays
 * the pages side by side one width apart, shifted by the fractional page_. Each repack moves focus
 * to the shown page, eases page_ toward the current index when animated, and places every child. A
 * swipeable switcher tracks horizontal drags through page_ and, on release, may set the provider's
 * value to a neighbouring page's id. Hit testing reaches only the shown page.
 */
#include "core/GUI/controls/gui_switcher.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/control/gui_providers.h"
#include "core/shell/shell/app_clock.h"

namespace {
// A release turns the page when the pages moved this far (in pages), or this many units after
// a quick last step.
constexpr float k_turn_fraction = 0.5f;
constexpr float k_flick_units = 60;
constexpr float k_flick_step = 4;
// How far a drag may pull past the first or last page.
constexpr float k_overscroll = 0.2f;
}  // namespace

gui_switcher::gui_switcher(int id, gui_controls_provider* provider, gui_widget* parent, bool swipeable, bool animated)
    // Sliding pages must not draw outside; a switcher that only jumps leaves its children's
    // rings and shadows uncut.
    : gui_widget(id, parent,
                 swipeable ? gui_widget_clips | gui_widget_steals_drags
                           : (animated ? gui_widget_clips : gui_widget_no_flags)),
      provider_(provider), swipeable_(swipeable), animated_(animated)
{
	if (provider_)
		provider_->control_subscribe(id, this, 0, 0);
}

int gui_switcher::current_index()
{
	if (!provider_)
		return -1;
	// The value is truncated to an int and matched against child ids, not indices; when no child
	// matches the result is -1.
	const int want = static_cast<int>(provider_->get_control_value(id_));
	for (int i = 0; i < count_children(); ++i)
		if (get_nth_child(i)->get_id() == want)
			return i;
	return -1;
}

void gui_switcher::follow_value()
{
	// shown_ holds the page last followed, so focus moves only when the choice changes.
	gui_widget* c = get_nth_child(current_index());
	if (c == shown_)
		return;
	shown_ = c;
	if (!c)
		return;
	// If focus can't move straight to the new page, a focus holder inside the switcher is told to
	// give it up and the move is tried again.
	if (!move_my_focus_to(c)) {
		// The new page cannot hold focus: focus must not stay on a page that went away.
		gui_commander* holder = get_command_focus();
		if (holder && holder != this && holder->is_below(this))
			holder->give_up_focus();
		move_my_focus_to(c);
	}
}

void gui_switcher::ReceiveMessage(long, long)
{
	// A change of value repacks the pages and moves focus to the newly chosen page.
	inval_repack(repack_self);
	follow_value();
}

void gui_switcher::child_removed(gui_widget* child)
{
	// Clearing shown_ keeps follow_value from comparing against a child that has gone.
	if (child == shown_)
		shown_ = nullptr;
}

void gui_switcher::repack()
{
	follow_value();
	const int idx = current_index();
	const float target = static_cast<float>(idx);
	if (!dragging_) {
		// The first placement, and every placement when not animated, snaps straight to the
		// target.
		if (!animated_ || !placed_) {
			page_ = target;
		} else {
			// Each frame covers 7 × frame_time of the remaining gap, capped at the whole gap, e.g.
			// a frame_time of 0.02 closes 14% of the distance.
			page_ += (target - page_) * static_cast<float>(std::min(1.0, 7 * xtim.frame_time));
			if (std::fabs(page_ - target) < 0.001f)
				page_ = target;
			else
				inval_repack(repack_self);  // keeps sliding without input
		}
		placed_ = true;
	}
	const float w = width();
	for (int i = 0; i < count_children(); ++i) {
		// Child i sits (i - page_) widths from the bounds, e.g. width 300 and page_ 0.5 put child
		// 0 at -150 and child 1 at +150.
		const int dx = static_cast<int>(std::lround((i - page_) * w));
		get_nth_child(i)->set_bounds(bounds()[0] + dx, bounds()[1], bounds()[2] + dx, bounds()[3]);
	}
}

void gui_switcher::minimum_width(int& out)
{
	out = 0;
	for (int i = 0; i < count_children(); ++i) {
		int w = 0;
		get_nth_child(i)->get_minimum_width(w);
		out = std::max(out, w);
	}
}

void gui_switcher::minimum_height(int width, int& out)
{
	out = 0;
	for (int i = 0; i < count_children(); ++i) {
		int h = 0;
		get_nth_child(i)->get_minimum_height(width, h);
		out = std::max(out, h);
	}
}

int gui_switcher::get_all_click_eligible_widgets_recursive(float x, float y, int button, int clicks,
                                                           std::vector<gui_widget*>& out)
{
	// A hidden switcher (opacity 0 or below), or a point outside its bounds, yields nothing; the
	// edges count as inside.
	if (own_opacity() <= 0 || x < bounds()[0] || x > bounds()[2] || y < bounds()[1] || y > bounds()[3])
		return 0;
	int n = 0;
	// Only the shown page is searched, not neighbours that are sliding past.
	if (gui_widget* c = get_nth_child(current_index()))
		n = c->get_all_click_eligible_widgets_recursive(x, y, button, clicks, out);
	// The switcher is added after its page's widgets, and the count includes it.
	out.push_back(this);
	return n + 1;
}

bool gui_switcher::shows_child(const gui_widget* child) { return child == get_nth_child(current_index()); }

gui_event_result gui_switcher::click_down(float x, float, int, int)
{
	if (!swipeable_)
		return gui_pass_it_up;
	dragging_ = true;
	// The drag is measured from the press point and from the page position at the press.
	drag_x_ = last_x_ = x;
	drag_page_ = page_;
	last_step_ = 0;
	return gui_ate_it;
}

gui_event_result gui_switcher::click_drag(float x, float, int)
{
	if (!dragging_)
		return gui_ate_it;
	last_step_ = x - last_x_;
	last_x_ = x;
	const float w = width();
	if (w > 0 && count_children() > 0) {
		const float hi = static_cast<float>(count_children() - 1) + k_overscroll;
		// Dragging left moves page_ forward, within -0.2 .. last index + 0.2: with width 300, a
		// 150-unit drag left from page 0 gives 0.5.
		page_ = std::clamp(drag_page_ - (x - drag_x_) / w, -k_overscroll, hi);
		inval_repack(repack_self);
	}
	return gui_ate_it;
}

void gui_switcher::click_up(float, float, int)
{
	if (!dragging_)
		return;
	dragging_ = false;
	inval_repack(repack_self);
	const int idx = current_index();
	const float w = width();
	if (idx < 0 || w <= 0)
		return;
	// moved is measured from the committed index, and its sign picks the neighbour to turn to.
	const float moved = page_ - static_cast<float>(idx);
	const int dir = moved > 0 ? 1 : -1;
	// Pages move against the pointer: a quick step to the left turns to the next page.
	const bool flick = std::fabs(last_step_) > k_flick_step && -last_step_ * static_cast<float>(dir) > 0 &&
	                   std::fabs(moved) > k_flick_units / w;
	// Less than half a page and no flick: repack eases the pages back to the current index.
	if (std::fabs(moved) <= k_turn_fraction && !flick)
		return;
	gui_widget* next = get_nth_child(idx + dir);
	// With no neighbour past the first or last page, the pages ease back as well.
	if (!next)
		return;
	// Setting the value and following it at once lets repack ease page_ from the dragged position
	// to the new index.
	provider_->set_control_value(id_, static_cast<float>(next->get_id()));
	follow_value();
}

void gui_switcher::click_cancel(int)
{
	dragging_ = false;
	// A cancel leaves the value unchanged and lets repack pull the pages back.
	inval_repack(repack_self);
}
