/*
 * Implements the canvas: a zeroed float buffer of premultiplied RGBA, y down, holding every cell
 * at pixel scale. cell moves a pixel origin, fill_paint samples the current cell's pixel centres
 * against a distance function and blends by coverage, and rgba8_bottom_up un-premultiplies,
 * quantises and flips rows for write_png. The sd_* functions are the distances shapes are built
 * from.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

#include "core/OGL/tex/TEX_codecs.h"

canvas::canvas(int cell_w, int cell_h, int scale, int columns, int rows)
    : cw_(cell_w), ch_(cell_h), s_(scale), cols_(columns), rows_(rows), unit_(static_cast<float>(scale)),
      px_(static_cast<size_t>(cell_w) * columns * scale * cell_h * rows * scale * 4, 0.f)
{
	// Row rows - 1 counted from the bottom maps to pixel row 0, the top.
	cell(0, rows - 1);  // the top-left cell
}

canvas canvas::fitted(int logical, int px)
{
	canvas c(px, px, 1);
	// Scale 1 keeps cw_ in pixels; only unit_ changes, so logical 16 drawn into 24 pixels gives
	// 1.5 pixels per unit.
	c.unit_ = static_cast<float>(px) / logical;
	return c;
}

void canvas::cell(int column, int row)
{
	ox_ = column * cw_ * s_;
	// With 4 rows 28 units tall at scale 1, row 0 starts at pixel y 84, the bottom cell.
	oy_ = (rows_ - 1 - row) * ch_ * s_;
}

void canvas::blend(int px, int py, rgba src, float cover)
{
	// px and py are absolute buffer pixels, the cell origin already added by the caller.
	float* p = &px_[(static_cast<size_t>(py) * px_w() + px) * 4];
	const float a = src.a * cover;
	// Premultiplied over: source scaled by its covered alpha, destination by what remains.
	p[0] = src.r * a + p[0] * (1 - a);
	p[1] = src.g * a + p[1] * (1 - a);
	p[2] = src.b * a + p[2] * (1 - a);
	p[3] = a + p[3] * (1 - a);
}

void canvas::fill_paint(const std::function<float(float, float)>& sd, const std::function<rgba(float, float)>& paint)
{
	const float inv = 1.f / unit_;
	for (int y = 0; y < ch_ * s_; ++y)
		for (int x = 0; x < cw_ * s_; ++x) {
			const float lx = (x + 0.5f) * inv, ly = (y + 0.5f) * inv;
			// Distance in pixels; a half-pixel band either side of the edge is partly covered.
			const float cover = std::clamp(0.5f - sd(lx, ly) * unit_, 0.f, 1.f);
			// Uncovered pixels skip both paint and blend.
			if (cover > 0)
				blend(ox_ + x, oy_ + y, paint(lx, ly), cover);
		}
}

void canvas::fill(const std::function<float(float, float)>& sd, rgb c, float alpha)
{
	const rgba k{c.r, c.g, c.b, alpha};
	fill_paint(sd, [k](float, float) { return k; });
}

void canvas::paint_all(const std::function<rgba(float, float)>& f)
{
	// A distance far below zero covers every pixel of the current cell fully.
	fill_paint([](float, float) { return -1e9f; }, f);
}

void canvas::clear_cell()
{
	for (int y = 0; y < ch_ * s_; ++y)
		std::fill_n(&px_[(static_cast<size_t>(oy_ + y) * px_w() + ox_) * 4], cw_ * s_ * 4, 0.f);
}

std::vector<unsigned char> canvas::rgba8_bottom_up() const
{
	const int w = px_w(), h = px_h();
	std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
	auto q = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const float* p = &px_[(static_cast<size_t>(y) * w + x) * 4];
			// Output row h - 1 - y turns the y-down buffer bottom-up.
			unsigned char* o = &out[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
			const float a = p[3];
			// Fully transparent pixels keep zero colour bytes from the vector's initialisation.
			if (a > 0) {
				o[0] = q(p[0] / a);
				o[1] = q(p[1] / a);
				o[2] = q(p[2] / a);
			}
			o[3] = q(a);
		}
	return out;
}

bool canvas::write_png(const std::string& path) const
{
	const std::vector<unsigned char> px = rgba8_bottom_up();
	return write_png_to_disk(path, px_w(), px_h(), 4, px.data());
}

float sd_box(float x, float y, float x0, float y0, float x1, float y1, float r)
{
	const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
	const float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
	const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
	const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
	// Box 0..24 with r 4 at point (0,0): qx = qy = 4, so sqrt(32) - 4 ≈ 1.66 outside the rounded
	// corner.
	return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float sd_circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float sd_segment(float x, float y, float ax, float ay, float bx, float by, float r)
{
	const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
	const float len2 = dx * dx + dy * dy;
	// A zero-length segment becomes a circle of radius r around a.
	const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
	return std::hypot(px - dx * t, py - dy * t) - r;
}

float sd_polygon(float x, float y, const std::vector<float>& v)
{
	const int n = static_cast<int>(v.size() / 2);
	float d = 1e30f, sign = 1;
	for (int i = 0, j = n - 1; i < n; j = i++) {
		const float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
		const float wx = x - v[2 * i], wy = y - v[2 * i + 1];
		const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
		const float bx = wx - ex * t, by = wy - ey * t;
		d = std::min(d, bx * bx + by * by);
		// Each edge crossing a horizontal ray from the point flips the sign, so an odd count,
		// inside, leaves it negative.
		const bool c1 = y >= v[2 * i + 1], c2 = y<v[2 * j + 1], c3 = ex * wy> ey * wx;
		if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
			sign = -sign;
	}
	// d is the squared distance to the nearest edge.
	return sign * std::sqrt(d);
}
