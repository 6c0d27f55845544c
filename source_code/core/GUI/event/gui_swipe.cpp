/*
 * Decides once per press whether a drag is a swipe and in which direction. A press records the
 * point and the time. Each drag then measures the distance from that point until it passes a
 * threshold, and at that moment the angle is fixed. Later drags are ignored until the next press.
 * The h and v queries compare that fixed angle with an axis, within a tolerance.
 */
#include "core/GUI/event/gui_swipe.h"

#include <cmath>

#include "core/shell/shell/app_clock.h"

void gui_swipe_drag_gesture_detector::inform_click_down(float x, float y, int, int)
{
	x0_ = x, y0_ = y;
	t0_ = app_clock_now();
	decided_ = false;
}

void gui_swipe_drag_gesture_detector::inform_click_drag(float x, float y, int)
{
	if (decided_)
		return;
	const double dt = app_clock_now() - t0_;
	const float dx = x - x0_, dy = y - y0_;
	const float d = std::sqrt(dx * dx + dy * dy);
	// In the first 0.1 s a drag must move more than 15 units, and after that more than 5. For
	// example, 10 units at 0.05 s stays undecided, while the same 10 units at 0.2 s decides.
	if ((dt < 0.1 && d > 15) || (dt >= 0.1 && d > 5)) {
		decided_ = true;
		// atan2 with dx first measures clockwise from the +y axis, so dx 1, dy 0 gives 90.
		float a = static_cast<float>(std::atan2(dx, dy) * 180.0 / M_PI);
		if (a < 0)
			a += 360;
		angle_ = a;
	}
}

namespace {
// The angle folded into -90 .. 90.
float folded(float a)
{
	// Both directions along an axis count the same: 270 folds to 90, and 180 folds to 0.
	while (a > 90)
		a -= 180;
	while (a < -90)
		a += 180;
	return a;
}
}  // namespace

bool gui_swipe_drag_gesture_detector::is_a_v_swipe(bool strict) const
{
	// Strict allows 22.5 degrees from vertical and loose allows 45, so a loose drag at exactly 45
	// counts as both h and v.
	return decided_ && std::fabs(folded(angle_)) <= (strict ? 22.5f : 45.0f);
}

bool gui_swipe_drag_gesture_detector::is_a_h_swipe(bool strict) const
{
	// Shifting by 90 reuses the vertical test: 90 or 270 becomes 0 or 180, and both fold to 0.
	return decided_ && std::fabs(folded(angle_ - 90)) <= (strict ? 22.5f : 45.0f);
}
