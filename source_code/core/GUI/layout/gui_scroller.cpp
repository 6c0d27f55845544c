/*
 * Gives the scroller's single content child a viewport and the frame that holds it with two scroll
 * bars. gui_scroller keeps x and y offsets measured from the content's top-left and places the
 * content from them on every repack. The wheel, drags, keys, the bars (through the provider calls)
 * and reveal_rect all change those offsets and then ask for a repack. gui_scroll_controller puts
 * the scroller, the bars and the corner inside its own rectangle. A bar gets space only while the
 * content's minimum size overflows on that axis.
 */
#include "core/GUI/layout/gui_scroller.h"

#include <algorithm>

#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/controls/gui_scrollbar.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_resource.h"

namespace {
// A line of the interface's body text, in units.
const float k_line_step = 16;
// One wheel notch: three lines, as desktop text views scroll; ten units made a long licence a
// chore to read.
const float k_wheel_step = 3 * k_line_step;
// Stands in for a missing corner image.
const int k_corner_color = 59;

// Virtual keys (core/platform/input/WIN_keys.cpp).
enum {
	k_vkey_page_up = 33,
	k_vkey_page_down = 34,
	k_vkey_end = 35,
	k_vkey_home = 36,
	k_vkey_left = 37,
	k_vkey_up = 38,
	k_vkey_right = 39,
	k_vkey_down = 40
};

// When hi < lo the result is hi. The ranges used here are never negative, so that case does not
// come up.
float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// Level 4, the level a scroller starts at, shows the content 1:1. Each step changes the factor by
// about 1.4, so one notch from 1.0 goes to 1.4 or 0.7.
const float gui_scroller::k_zoom_table[gui_scroller::k_zoom_levels] = {0.25f, 0.35f, 0.5f, 0.7f, 1.0f, 1.4f,
                                                                       2.0f,  3.0f,  4.0f, 6.0f, 8.0f};

// A scroller built with neither axis set scrolls on both: has_h = has_v = 0 gives scroll_h_ =
// scroll_v_ = true.
gui_scroller::gui_scroller(gui_scroll_controller* owner, int has_h, int has_v, bool zoom_mode,
                           const std::string& background)
    : gui_container(-1, owner, gui_widget_clips | gui_widget_steals_drags | gui_widget_focus_subspace), owner_(owner),
      zoom_mode_(zoom_mode), scroll_h_(has_h || !has_v), scroll_v_(has_v || !has_h), bkgnd_(background)
{
}

void gui_scroller::set_id(int id)
{
	// When the scroller sits in a frame, the id goes on the frame, which is the widget its parent
	// sees.
	if (owner_)
		owner_->set_id(id);
	else
		gui_container::set_id(id);
}

void gui_scroller::content_size(const int* own, int* w, int* h)
{
	// Starts from the scroller's own size and grows only on an axis that scrolls. Example: a
	// 200x100 scroller with content of minimum width 300 that scrolls horizontally gives a width
	// of 300. The height is then the content's minimum height at that width.
	const int sw = own[2] - own[0], sh = own[3] - own[1];
	*w = sw, *h = sh;
	gui_widget* c = content();
	if (!c)
		return;
	int mw = 0, mh = 0;
	c->get_minimum_width(mw);
	if (scroll_h_)
		*w = std::max(mw, sw);
	c->get_minimum_height(*w, mh);
	if (scroll_v_)
		*h = std::max(mh, sh);
}

float gui_scroller::range(int axis)
{
	if (axis == 0 ? !scroll_h_ : !scroll_v_)
		return 0;
	int cw = 0, ch = 0;
	// Measures against the current bounds, so the range can lag a resize until the next repack.
	content_size(bounds(), &cw, &ch);
	const int* b = bounds();
	return static_cast<float>(std::max(0, axis == 0 ? cw - (b[2] - b[0]) : ch - (b[3] - b[1])));
}

bool gui_scroller::clamp_offsets()
{
	const float x = clampf(x_off_, 0, range(0)), y = clampf(y_off_, 0, range(1));
	const bool changed = x != x_off_ || y != y_off_;
	x_off_ = x, y_off_ = y;
	return changed;
}

void gui_scroller::compute_child_area(const int* own, int index, int* out)
{
	// Only the last child is the content; any other child keeps the bounds it already has.
	if (index != count_children() - 1) {
		get_nth_child(index)->get_bounds(out);
		return;
	}
	int cw = 0, ch = 0;
	content_size(own, &cw, &ch);
	const int sw = own[2] - own[0], sh = own[3] - own[1];
	// The offsets are clamped here on every layout, so the setters that skip clamping (set_value,
	// the zoom step) are corrected on the next repack.
	y_off_ = clampf(y_off_, 0, static_cast<float>(std::max(0, ch - sh)));
	x_off_ = clampf(x_off_, 0, static_cast<float>(std::max(0, cw - sw)));
	out[0] = static_cast<int>(own[0] - x_off_);
	// The y offset runs down from the content's top, while bounds grow upward. Example: sh = 100,
	// ch = 300, y_off_ = 0 gives out[1] = own[1] - 200 and out[3] = own[3], so the content's top
	// is flush with the viewport's top.
	out[1] = static_cast<int>(own[1] - (ch - sh - y_off_));
	out[2] = out[0] + cw;
	out[3] = out[1] + ch;
}

void gui_scroller::minimum_width(int& w)
{
	w = 0;
	if (content() && !scroll_h_)
		content()->get_minimum_width(w);
}

void gui_scroller::minimum_height(int width, int& h)
{
	h = 0;
	gui_widget* c = content();
	if (!c || scroll_v_)
		return;
	int cw = width;
	// When the content can scroll sideways it is laid out at its own minimum width if that is
	// wider, so its height is measured at the width it will really get.
	if (scroll_h_) {
		c->get_minimum_width(cw);
		cw = std::max(cw, width);
	}
	c->get_minimum_height(cw, h);
}

float gui_scroller::get_page(int axis)
{
	const int* b = bounds();
	return static_cast<float>(axis == 0 ? b[2] - b[0] : b[3] - b[1]);
}

float gui_scroller::get_value(int axis)
{
	if (clamp_offsets())
		inval_repack(repack_self);
	// The bar's vertical value is the distance from the bottom of the range. With range 200,
	// y_off_ = 0 (top shown) reports 200.
	return axis == 0 ? x_off_ : range(1) - y_off_;
}

void gui_scroller::set_value(int axis, float v)
{
	if (axis == 0)
		x_off_ = v;
	else
		y_off_ = range(1) - v;
	inval_repack(repack_self);
}

float gui_scroller::get_range(int axis) { return range(axis); }

gui_event_result gui_scroller::scroll_wheel(float x, float y, int delta)
{
	if (clamp_offsets())
		inval_repack(repack_self);
	const float old_x = x_off_, old_y = y_off_;
	const int old_level = level_;
	if (!zoom_mode_) {
		// A positive delta lowers y_off_, so it moves toward the top, 48 units per notch.
		y_off_ = clampf(y_off_ - k_wheel_step * delta, 0, range(1));
	} else {
		// Example: level 4 with delta 1 goes to level 5. At level 10 a further +1 stays at 10.
		const int level = std::min(std::max(level_ + delta, 0), k_zoom_levels - 1);
		// At either end of the table nothing moves (not even by rounding), so the wheel goes up.
		if (level != level_) {
			const float factor = k_zoom_table[level] / k_zoom_table[level_];
			// px and py are the pointer's distances from the viewport's left and top edges.
			// Scaling offset + distance by the factor keeps the content point under the pointer in
			// place. Example: x_off_ 0, px 100 and factor 1.4 give x_off_ = 40.
			const float px = x - bounds()[0], py = bounds()[3] - y;
			x_off_ = (x_off_ + px) * factor - px;
			y_off_ = (y_off_ + py) * factor - py;
			level_ = level;
			// Content that zooms sizes itself by the factor.
			if (content())
				content()->inval_repack(repack_min_width | repack_min_height);
		}
	}
	// An unchanged wheel event is passed on, so an enclosing scroller can use it.
	if (x_off_ == old_x && y_off_ == old_y && level_ == old_level)
		return gui_pass_it_up;
	inval_repack(repack_self);
	return gui_ate_it;
}

gui_event_result gui_scroller::click_down(float x, float y, int button, int)
{
	// With nothing to scroll the press (or a drag handed up) goes on to the ancestors.
	if (button != 0 || (range(0) <= 0 && range(1) <= 0))
		return gui_pass_it_up;
	// A press in a box of text gives it the keys, as in any text view.
	if (owner_ && owner_->keyboard_scrolling())
		owner_->try_take_focus();
	// The press point is where click_drag measures its first step from.
	drag_x_ = x, drag_y_ = y;
	return gui_ate_it;
}

gui_event_result gui_scroller::click_drag(float x, float y, int)
{
	// The content follows the pointer: up shows more of the bottom, right more of the left.
	const float nx = clampf(x_off_ - (x - drag_x_), 0, range(0));
	// Screen y grows upward, so the y offset moves with the pointer while the x offset moves
	// against it.
	const float ny = clampf(y_off_ + (y - drag_y_), 0, range(1));
	drag_x_ = x, drag_y_ = y;
	if (nx != x_off_ || ny != y_off_) {
		x_off_ = nx, y_off_ = ny;
		inval_repack(repack_self);
	}
	return gui_ate_it;
}

void gui_scroller::scroll_to(float x, float y)
{
	x_off_ = clampf(x, 0, range(0));
	y_off_ = clampf(y, 0, range(1));
	inval_repack(repack_self);
}

bool gui_scroller::scroll_by_key(int vkey, int flags)
{
	const bool arrow_v = vkey == k_vkey_up || vkey == k_vkey_down;
	const bool arrow_h = vkey == k_vkey_left || vkey == k_vkey_right;
	const bool paging = vkey == k_vkey_page_up || vkey == k_vkey_page_down || vkey == k_vkey_home || vkey == k_vkey_end;
	// Arrows count only on an axis that scrolls, so an arrow on an axis that does not scroll
	// returns false and stays free for focus navigation.
	if (!(arrow_v && scroll_v_) && !(arrow_h && scroll_h_) && !paging)
		return false;
	// A held key repeats (events with neither flag) and keeps scrolling.
	if (flags & gui_key_up)
		return true;
	// Paging keys move along the vertical axis when there is one.
	const int axis = arrow_h || !scroll_v_ ? 0 : 1;
	// A reference, so the step below is applied to whichever offset the axis picked.
	float& off = axis == 0 ? x_off_ : y_off_;
	const float page = get_page(axis);
	float step = 0;
	switch (vkey) {
	case k_vkey_up:
	case k_vkey_left: step = -k_line_step; break;
	case k_vkey_down:
	case k_vkey_right: step = k_line_step; break;
	// A page less a line, so the line read last stays in sight.
	case k_vkey_page_up: step = -std::max(k_line_step, page - k_line_step); break;
	// Example: a 200-unit page moves by 184. A page of 10 still moves by one line, 16.
	case k_vkey_page_down: step = std::max(k_line_step, page - k_line_step); break;
	case k_vkey_home: step = -off; break;
	// Home and End step by exactly the distance to 0 or to the range, so they land on the end.
	case k_vkey_end: step = range(axis) - off; break;
	default: break;
	}
	// Keys at an end leave the offset alone and skip the repack, but still report the key as
	// handled.
	const float moved = clampf(off + step, 0, range(axis));
	if (moved != off) {
		off = moved;
		inval_repack(repack_self);
	}
	return true;
}

void gui_scroller::reveal_rect(const int* r)
{
	const int* b = bounds();
	const float hw = (r[2] - r[0]) / 2.0f, hh = (r[3] - r[1]) / 2.0f;
	// Shrinks the viewport by half the rectangle's size on each side. The rectangle is then kept
	// whole and at least that far from the edges.
	const float left = b[0] + hw, right = b[2] - hw, bottom = b[1] + hh, top = b[3] - hh;
	float dx = 0, dy = 0;
	// Example: bounds y 0..100 and r = 90..110, so hh = 10 and top = 90. r[3] = 110 exceeds top by
	// 20, so y_off_ drops by 20. Because y_off_ is measured from the top, lowering it scrolls up.
	if (r[2] > right)
		dx = r[2] - right;
	else if (r[0] < left)
		dx = r[0] - left;
	if (r[3] > top)
		dy = r[3] - top;
	else if (r[1] < bottom)
		dy = r[1] - bottom;
	if (dx == 0 && dy == 0)
		return;
	x_off_ = clampf(x_off_ + dx, 0, range(0));
	y_off_ = clampf(y_off_ - dy, 0, range(1));
	inval_repack(repack_self);
}

void gui_scroller::keep_focus_visible()
{
	if (!is_in_focus_chain()) {
		// Focus coming back to the same widget later is newly focused again.
		last_revealed_ = nullptr;
		return;
	}
	// Follows focus children down to the deepest holder. It then climbs command parents to the
	// first one that is a widget, stopping at this scroller, so a focused non-widget commander is
	// revealed through its widget.
	gui_commander* holder = this;
	while (holder->get_focus_child())
		holder = holder->get_focus_child();
	gui_widget* target = nullptr;
	for (gui_commander* c = holder; c && c != this && !target; c = c->get_command_parent())
		target = dynamic_cast<gui_widget*>(c);
	// Comparing with the last target makes each newly focused widget revealed once. After that the
	// user can scroll away from it even though draw calls this every frame.
	if (!target || target == last_revealed_)
		return;
	int fb[4];
	target->get_focus_bounds(fb);
	reveal_rect(fb);
	last_revealed_ = target;
}

void gui_scroller::draw(OGL_draw_context* ctx, const int*, const int* visible)
{
	keep_focus_visible();
	if (!bkgnd_.empty() && gui_image_available(bkgnd_))
		gui_plot_bkgnd(ctx, bkgnd_, bkgnd_stretch_both, visible[0], visible[1], visible[2], visible[3], get_opacity());
}

gui_scroll_controller::gui_scroll_controller(int has_h, int has_v, bool zoom, const std::string& background,
                                             gui_widget* parent, gui_theme* theme)
    : gui_container(-1, parent, gui_widget_no_flags), theme_(theme), has_h_(has_h), has_v_(has_v)
{
	// Each bar is built with the scroller and its axis (0 horizontal, 1 vertical), and the frame
	// is its parent.
	scroller_ = new gui_scroller(this, has_h, has_v, zoom, background);
	h_bar_ = new gui_scrollbar(0, scroller_, -1, this, theme);
	v_bar_ = new gui_scrollbar(1, scroller_, -1, this, theme);
}

void gui_scroll_controller::set_keyboard_scrolling(const std::string& focus_res)
{
	// Only the first call takes effect; a later call with another focus resource adds no second
	// ring.
	if (keys_)
		return;
	keys_ = true;
	add_decorator(new gui_decorator_focus_ring(this, focus_res));
}

bool gui_scroll_controller::can_take_focus()
{
	// Text that fits has nothing to scroll: no stop for Tab then.
	return keys_ && (scroller_->get_range(0) > 0 || scroller_->get_range(1) > 0);
}

int gui_scroll_controller::handle_keyboard_input(int, int vkey, int flags)
{
	// Returns 1 only when the scroller used or claimed the key, so other keys go on to the normal
	// handling.
	return keys_ && scroller_->scroll_by_key(vkey, flags) ? 1 : 0;
}

void gui_scroll_controller::bar_sizes(const int* own, int* h_bar_h, int* v_bar_w)
{
	*h_bar_h = *v_bar_w = 0;
	gui_widget* c = scroller_->content();
	if (!c)
		return;
	const int bw = own[2] - own[0], bh = own[3] - own[1];
	int cw = 0;
	c->get_minimum_width(cw);
	// The horizontal bar's height is its minimum height at its own minimum width.
	if (has_h_ && cw > bw) {
		int w = 0;
		h_bar_->get_minimum_width(w);
		h_bar_->get_minimum_height(w, *h_bar_h);
	}
	if (has_v_) {
		int ch = 0;
		// Overflow is judged at the full frame width, without subtracting the vertical bar.
		c->get_minimum_height(bw, ch);
		if (ch > bh)
			v_bar_->get_minimum_width(*v_bar_w);
	}
}

void gui_scroll_controller::compute_child_area(const int* own, int index, int* out)
{
	int hh = 0, vw = 0;
	bar_sizes(own, &hh, &vw);
	const int l = own[0], b = own[1], r = own[2], t = own[3];
	auto set = [out](int a, int c, int d, int e) { out[0] = a, out[1] = c, out[2] = d, out[3] = e; };
	// The scroller fills all but the bottom strip and the right strip. The horizontal bar runs
	// along the bottom up to the vertical bar, and the vertical bar sits above the horizontal one.
	// The bottom-right corner belongs to no child and draw fills it.
	if (get_nth_child(index) == scroller_)
		set(l, b + hh, r - vw, t);
	else if (get_nth_child(index) == h_bar_)
		set(l, b, r - vw, b + hh);
	else if (get_nth_child(index) == v_bar_)
		set(r - vw, b + hh, r, t);
	else
		get_nth_child(index)->get_bounds(out);
}

void gui_scroll_controller::minimum_width(int& w)
{
	scroller_->get_minimum_width(w);
	// Room for the vertical bar is kept whenever that axis is enabled, whether or not the bar
	// shows.
	if (has_v_) {
		int bar = 0;
		v_bar_->get_minimum_width(bar);
		w += bar;
	}
}

void gui_scroll_controller::minimum_height(int, int& h)
{
	int sw = 0;
	scroller_->get_minimum_width(sw);
	// The width argument is not used; the scroller is measured at its own minimum width.
	scroller_->get_minimum_height(sw, h);
	if (has_h_) {
		int bw = 0, bar = 0;
		h_bar_->get_minimum_width(bw);
		h_bar_->get_minimum_height(bw, bar);
		h += bar;
	}
}

void gui_scroll_controller::draw(OGL_draw_context* ctx, const int* bounds, const int*)
{
	if (!has_h_ || !has_v_)
		return;
	int hh = 0, vw = 0;
	bar_sizes(bounds, &hh, &vw);
	// The bars cover everything else; with one of them hidden there is no corner to fill.
	if (hh <= 0 || vw <= 0)
		return;
	const float corner[4] = {static_cast<float>(bounds[2] - vw), static_cast<float>(bounds[1]),
	                         static_cast<float>(bounds[2]), static_cast<float>(bounds[1] + hh)};
	// Uses the theme's corner image when a theme is set, and otherwise the fill colour.
	gui_plot_image_or_fill(ctx, theme_ ? theme_->image(gui_theme::scrollbar_corner) : std::string(), corner,
	                       get_opacity(), k_corner_color);
}
