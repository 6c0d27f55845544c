/*
 * Lays out a scroll bar on one axis as six edges, computed from its bounds and from the provider's
 * page, range and value, and uses those same edges to hit-test presses, turn drags into values and
 * draw. Axis 0 is horizontal and measured along x; any other axis is measured along y. A press on
 * an arrow steps a tenth of a page, a press on the track steps a whole page, and a press on the
 * thumb starts a drag that lasts until click_up or click_cancel clears dragging_. Missing theme
 * images are replaced by flat colour fills.
 */
#include "core/GUI/controls/gui_scrollbar.h"

#include <algorithm>

#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_resource.h"

namespace {
// The theme art's thickness, used when the track image is missing.
const int k_default_thickness = 14;
// Colours of the table standing in for missing art: trough and thumb.
const int k_track_color = 59;
const int k_thumb_color = 55;

// Empty or inverted boxes are skipped, so a track or thumb squeezed to nothing draws nothing.
void plot_stretched(OGL_draw_context* ctx, const std::string& name, bkgnd_mode_t mode, const float* box, float alpha,
                    int fallback)
{
	if (box[0] >= box[2] || box[1] >= box[3])
		return;
	if (gui_image_available(name))
		gui_plot_bkgnd(ctx, name, mode, box[0], box[1], box[2], box[3], alpha);
	else
		gui_fill_rect(ctx, box, fallback, alpha);
}
}  // namespace

gui_scrollbar::gui_scrollbar(int axis, gui_scrollbar_provider* provider, int id, gui_widget* parent, gui_theme* theme)
    : gui_widget(id, parent, gui_widget_no_flags), axis_(axis), provider_(provider), theme_(theme)
{
}

// Thickness is measured across the axis: the track image's height for a horizontal bar and its
// width for a vertical one.
int gui_scrollbar::thickness()
{
	if (theme_) {
		const std::string& track = theme_->image(axis_ == 0 ? gui_theme::scrollbar_h : gui_theme::scrollbar_v);
		if (gui_image_available(track))
			return axis_ == 0 ? gui_resource_y(track) : gui_resource_x(track);
	}
	return k_default_thickness;
}

// Along its axis the bar asks for three thickness cells, e.g. 42 units with the default 14; across
// the axis it asks for one.
void gui_scrollbar::minimum_width(int& w) { w = axis_ == 0 ? 3 * thickness() : thickness(); }

void gui_scrollbar::minimum_height(int, int& h) { h = axis_ == 0 ? thickness() : 3 * thickness(); }

void gui_scrollbar::get_edges(float* e)
{
	const int* b = bounds();
	const float lo = static_cast<float>(axis_ == 0 ? b[0] : b[1]);
	const float hi = static_cast<float>(axis_ == 0 ? b[2] : b[3]);
	const float cross = static_cast<float>(axis_ == 0 ? b[3] - b[1] : b[2] - b[0]);
	// The arrows are square cells, shortened when the bar is too short for both.
	const float arrow = std::max(0.0f, std::min(cross, (hi - lo) / 2));
	const float track_lo = lo + arrow, track_hi = hi - arrow, track = track_hi - track_lo;
	float page = 0, range = 0, value = 0;
	if (provider_) {
		page = std::max(0.0f, provider_->get_page(axis_));
		range = std::max(0.0f, provider_->get_range(axis_));
		// Page and range are clamped at 0 and value is kept within 0..range, so odd provider
		// numbers can't push the thumb off the track.
		value = std::min(std::max(provider_->get_value(axis_), 0.0f), range);
	}
	// The thumb covers the visible share of the track: with a 100-unit track, page 50 and range
	// 150 it is 25 long; with nothing to scroll it fills the track.
	float thumb_len = page + range > 0 ? track * page / (page + range) : track;
	// The thumb is then raised to at least the bar's thickness but never beyond the track: page 5
	// and range 995 would give 0.5 units, which becomes 14.
	thumb_len = std::min(track, std::max(thumb_len, std::min(cross, track)));
	// The thumb travels the track length less its own length, e.g. value 75 of range 150 with a
	// 100-unit track and a 25-unit thumb puts it 37.5 units in.
	const float thumb_lo = track_lo + (range > 0 ? (track - thumb_len) * value / range : 0);
	e[0] = lo, e[1] = track_lo, e[2] = thumb_lo, e[3] = thumb_lo + thumb_len, e[4] = track_hi, e[5] = hi;
}

gui_scrollbar::region_t gui_scrollbar::region_at(float p)
{
	float e[6];
	get_edges(e);
	// Edges are tested from the low end, and a point exactly on an edge belongs to the region
	// above it; points before the bar's start still count as before_track.
	if (p < e[1])
		return before_track;
	if (p < e[2])
		return track_before_thumb;
	if (p < e[3])
		return thumb;
	if (p < e[4])
		return track_after_thumb;
	return after_track;
}

// provider_ isn't checked here; both callers test it before calling.
void gui_scrollbar::move_to(float v)
{
	const float range = std::max(0.0f, provider_->get_range(axis_));
	provider_->set_value(axis_, std::min(std::max(v, 0.0f), range));
}

gui_event_result gui_scrollbar::click_down(float x, float y, int button, int)
{
	// Only button 0, on a bar with non-empty bounds, is handled.
	if (button != 0 || !provider_ || gui_rect_empty(bounds()))
		return gui_pass_it_up;
	const float p = along(x, y);
	const float page = provider_->get_page(axis_), value = provider_->get_value(axis_);
	switch (region_at(p)) {
	// The end arrows step a tenth of a page toward their end, and the track on either side of the
	// thumb steps a full page.
	case before_track: move_to(value - 0.1f * page); break;
	case track_before_thumb: move_to(value - page); break;
	case track_after_thumb: move_to(value + page); break;
	case after_track: move_to(value + 0.1f * page); break;
	case thumb:
		// The press point and the value are stored so the drag moves the thumb relative to where
		// it was taken, instead of jumping its centre to the pointer.
		dragging_ = true;
		grab_at_ = p;
		grab_value_ = value;
		break;
	}
	return gui_ate_it;
}

gui_event_result gui_scrollbar::click_drag(float x, float y, int)
{
	if (!dragging_ || !provider_)
		return gui_ate_it;
	float e[6];
	get_edges(e);
	// Moving the pointer across the whole free room moves the value across the whole range, e.g.
	// with room 75 and range 150 a 10-unit move changes the value by 20.
	const float travel_room = (e[4] - e[1]) - (e[3] - e[2]);
	// When the thumb fills the track there is no room to move, and the drag changes nothing.
	if (travel_room > 0)
		move_to(grab_value_ + (along(x, y) - grab_at_) * provider_->get_range(axis_) / travel_room);
	return gui_ate_it;
}

void gui_scrollbar::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	float e[6];
	get_edges(e);
	const float a = get_opacity();
	const bool h = axis_ == 0;
	std::string arrows, track, thumb_img;
	if (theme_) {
		arrows = theme_->image(h ? gui_theme::scroll_btn_h : gui_theme::scroll_btn_v);
		track = theme_->image(h ? gui_theme::scrollbar_h : gui_theme::scrollbar_v);
		thumb_img = theme_->image(h ? gui_theme::scrollbar_thumb_h : gui_theme::scrollbar_thumb_v);
	}
	// A box from a to c along the axis, across the whole bar.
	auto box = [&](float from, float to, float* out) {
		if (h)
			out[0] = from, out[1] = static_cast<float>(b[1]), out[2] = to, out[3] = static_cast<float>(b[3]);
		else
			out[0] = static_cast<float>(b[0]), out[1] = from, out[2] = static_cast<float>(b[2]), out[3] = to;
	};
	// Track and thumb images stretch along the axis only.
	const bkgnd_mode_t mode = h ? bkgnd_stretch_h : bkgnd_stretch_v;
	float r[4];
	// The track is drawn first so the thumb lands on top of it.
	box(e[1], e[4], r);
	plot_stretched(ctx, track, mode, r, a, k_track_color);
	box(e[2], e[3], r);
	plot_stretched(ctx, thumb_img, mode, r, a, k_thumb_color);
	// Arrow cells: the vertical image has the down arrow in row 0 and the up arrow in row 1, the
	// horizontal one the left arrow in column 0 and the right arrow in column 1.
	box(e[0], e[1], r);
	if (r[0] < r[2] && r[1] < r[3])
		gui_plot_image_or_fill(ctx, arrows, r, a, k_track_color, 0, 0, h ? 2 : 1, h ? 1 : 2);
	box(e[4], e[5], r);
	if (r[0] < r[2] && r[1] < r[3])
		gui_plot_image_or_fill(ctx, arrows, r, a, k_track_color, h ? 1 : 0, h ? 0 : 1, h ? 2 : 1, h ? 1 : 2);
}
