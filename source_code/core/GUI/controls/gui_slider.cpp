/*
 * Maps the slider's x bounds linearly onto the provider's control limits. A press on the thumb
 * starts an edit that click_drag updates and that click_up or click_cancel ends; a press anywhere
 * else sets the value at once inside its own begin/end edit pair. Every event also goes to a swipe
 * detector, so a swipe-aware slider can hand a vertical swipe to its parents. Drawing fills the
 * track up to the current fraction and centres the thumb image on that point.
 */
#include "core/GUI/controls/gui_slider.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/gl/OGL_resource.h"

gui_slider::gui_slider(int id, gui_controls_provider* provider, gui_widget* parent, const std::string images[5],
                       bool swipe_aware, int length, float, bool owns_provider)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), swipe_aware_(swipe_aware), length_(length),
      owns_(owns_provider)
{
	// Of the five image names, draw uses index 0 for the thumb, 1 for the track and 3 for the
	// fill.
	for (int i = 0; i < 5; ++i)
		img_[i] = images[i];
	if (provider_)
		provider_->control_subscribe(id, this, 0, 0);
}

gui_slider::~gui_slider()
{
	if (owns_)
		delete provider_;
}

// The thumb image's width sets the thumb's length; with no image it is 0, so every press jumps
// instead of grabbing.
int gui_slider::thumb_length() { return gui_image_available(img_[0]) ? gui_resource_x(img_[0]) : 0; }

float gui_slider::fraction()
{
	if (!provider_)
		return 0;
	float lo = 0, hi = 1;
	provider_->get_control_limits(id_, lo, hi);
	if (hi == lo)
		return 0;
	// Value 30 within limits 10..50 gives 0.5; values outside the limits clamp to 0 or 1, and
	// equal limits give 0.
	return std::clamp((provider_->get_control_value(id_) - lo) / (hi - lo), 0.0f, 1.0f);
}

float gui_slider::value_at(float x)
{
	float lo = 0, hi = 1;
	provider_->get_control_limits(id_, lo, hi);
	const float start = static_cast<float>(bounds()[0]), end = static_cast<float>(bounds()[2]);
	if (end <= start)
		return (lo + hi) * 0.5f;
	// This is the inverse of fraction, less the grab offset: bounds 0..200, limits 0..100, x=150
	// and no offset give 75. Clamping with min/max also works when hi is below lo.
	return std::clamp(lo + (x - grab_ - start) * (hi - lo) / (end - start), std::min(lo, hi), std::max(lo, hi));
}

gui_event_result gui_slider::click_down(float x, float y, int button, int clicks)
{
	swipe_.inform_click_down(x, y, button, clicks);
	if (!provider_)
		return gui_pass_it_up;
	float lo = 0, hi = 1;
	provider_->get_control_limits(id_, lo, hi);
	// Equal limits leave nothing to set, so the press is passed up.
	if (lo == hi)
		return gui_pass_it_up;
	provider_->begin_control_edit(id_);
	const float center = bounds()[0] + (bounds()[2] - bounds()[0]) * fraction();
	const int thumb = thumb_length();
	// A press within half the thumb's length of its centre grabs it, and grab_ keeps the offset so
	// the thumb doesn't jump under the pointer.
	if (thumb > 0 && std::fabs(x - center) <= thumb * 0.5f) {
		grab_ = x - center;
		editing_ = true;
	} else {
		grab_ = 0;
		provider_->set_control_value(id_, value_at(x));
		provider_->end_control_edit(id_);
	}
	return gui_ate_it;
}

gui_event_result gui_slider::click_drag(float x, float y, int button)
{
	swipe_.inform_click_drag(x, y, button);
	if (swipe_aware_) {
		// A vertical swipe ends any edit and cancels the gesture, so the parents get the drag.
		if (swipe_.is_a_v_swipe(false)) {
			end_edit();
			swipe_.cancel_gesture();
			return gui_pass_it_up;
		}
		// Until the detector sees a horizontal swipe, the drag is swallowed and the value doesn't
		// change.
		if (!swipe_.is_a_h_swipe(false))
			return gui_ate_it;  // not yet told from a swipe across
	}
	if (editing_)
		provider_->set_control_value(id_, value_at(x));
	return gui_ate_it;
}

void gui_slider::click_up(float x, float y, int button)
{
	swipe_.inform_click_up(x, y, button);
	end_edit();
}

void gui_slider::click_cancel(int button)
{
	swipe_.inform_click_cancel(button);
	end_edit();
}

void gui_slider::end_edit()
{
	// end_control_edit is called only for a thumb drag, because the track-press path already ended
	// its edit in click_down.
	if (editing_)
		provider_->end_control_edit(id_);
	editing_ = false;
}

void gui_slider::minimum_height(int, int& h) { h = gui_image_available(img_[1]) ? gui_resource_y(img_[1]) : 8; }

void gui_slider::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	const float a = get_opacity();
	const float f = fraction();
	// The fill's right edge is truncated to a whole unit; the thumb is centred on that edge.
	const int fill_r = b[0] + static_cast<int>((b[2] - b[0]) * f);
	if (gui_image_available(img_[1]))
		gui_plot_bkgnd(ctx, img_[1], bkgnd_stretch_h, b[0], b[1], b[2], b[3], a);
	else
		OGL_draw_rounded_box(ctx, b, (b[3] - b[1]) / 2, 59, a);
	if (fill_r > b[0]) {
		const int fill[4] = {b[0], b[1], fill_r, b[3]};
		if (gui_image_available(img_[3]))
			gui_plot_bkgnd(ctx, img_[3], bkgnd_stretch_h, fill[0], fill[1], fill[2], fill[3], a);
		else
			OGL_draw_rounded_box(ctx, fill, (b[3] - b[1]) / 2, 57, a);
	}
	const int tw = thumb_length();
	if (tw > 0)
		gui_plot_resource(ctx, img_[0], fill_r - tw / 2.0f, b[1], fill_r + tw / 2.0f, b[3], a, pos_center, pos_center);
}
