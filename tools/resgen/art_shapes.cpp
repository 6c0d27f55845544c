/*
 * Builds the theme's composite shapes from canvas's signed-distance helpers: face fills a rounded
 * box and can stroke a k_stroke band just inside its edge, polyline and triangle turn sd_polyline
 * and sd_polygon into canvas fills, and sd_arc measures an arc with round ends.
 */
#include "art_shapes.h"

#include <cmath>

void face(canvas& c, float x0, float y0, float x1, float y1, float r, rgb fill, float fill_alpha, const rgb* border,
          float border_alpha)
{
	auto sd = [=](float x, float y) { return sd_box(x, y, x0, y0, x1, y1, r); };
	if (fill_alpha > 0)
		c.fill(sd, fill, fill_alpha);
	// A null border skips the stroke, and a zero fill_alpha skips the fill.
	if (border)
		c.fill([=](float x, float y) { return sd_inner_band(sd(x, y), k_stroke); }, *border, border_alpha);
}

float sd_polyline(float x, float y, const std::vector<float>& xy, float w)
{
	// 1e30 means no shape, so fewer than two points cover nothing.
	float d = 1e30f;
	// Points (0,0),(4,0),(4,4) give capsules 0-1 and 1-2; i + 3 < size stops at the last pair.
	for (size_t i = 0; i + 3 < xy.size(); i += 2)
		d = sd_union(d, sd_segment(x, y, xy[i], xy[i + 1], xy[i + 2], xy[i + 3], w / 2));
	return d;
}

void polyline(canvas& c, const std::vector<float>& xy, float w, rgb col, float alpha)
{
	c.fill([&](float x, float y) { return sd_polyline(x, y, xy, w); }, col, alpha);
}

void triangle(canvas& c, float ax, float ay, float bx, float by, float cx, float cy, rgb col, float alpha)
{
	const std::vector<float> v{ax, ay, bx, by, cx, cy};
	c.fill([&](float x, float y) { return sd_polygon(x, y, v); }, col, alpha);
}

float sd_arc(float x, float y, float cx, float cy, float rr, float a0, float a1, float w)
{
	const float k = 3.14159265f / 180;
	float a = std::atan2(y - cy, x - cx) / k;
	// Bring the angle into [a0, a0 + 360).
	while (a < a0)
		a += 360;
	while (a >= a0 + 360)
		a -= 360;
	// With a0 = -90 and a1 = 90, a point at -170 degrees wraps to 190, beyond a1, so an end cap is
	// measured.
	if (a <= a1)
		return std::fabs(std::hypot(x - cx, y - cy) - rr) - w / 2;
	const float e0 = sd_circle(x, y, cx + rr * std::cos(a0 * k), cy + rr * std::sin(a0 * k), w / 2);
	const float e1 = sd_circle(x, y, cx + rr * std::cos(a1 * k), cy + rr * std::sin(a1 * k), w / 2);
	return std::fmin(e0, e1);
}
