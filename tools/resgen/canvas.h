#pragma once
// A small RGBA canvas for drawing interface art by code. Shapes are given as signed distance
// functions in logical units (negative inside); a pixel's coverage is computed from the
// distance at its centre, so edges are anti-aliased analytically at every scale.
// Coordinates: x to the right, y DOWN from the top-left of the current cell, in logical units.
#include <functional>
#include <string>
#include <vector>

#include "palette.h"

class canvas {
public:
	// w and h are the logical size of one cell; the image holds columns x rows cells at scale s.
	canvas(int cell_w, int cell_h, int scale, int columns = 1, int rows = 1);

	// One cell of px x px pixels on which a drawing of logical x logical units is scaled to fit
	// (a fractional scale, for icons at sizes that are not a multiple of the drawing's).
	static canvas fitted(int logical, int px);

	int scale() const { return s_; }
	int cell_w() const { return cw_; }
	int cell_h() const { return ch_; }
	int px_w() const { return cw_ * cols_ * s_; }
	int px_h() const { return ch_ * rows_ * s_; }

	// Selects the cell drawn into. Rows count from the BOTTOM of the image, as the renderer's
	// sprite cells do, so frame k of a vertical stack is row k.
	void cell(int column, int row);

	// Paints colour c at opacity alpha wherever sd(x, y) < 0, blended over what is there.
	void fill(const std::function<float(float, float)>& sd, rgb c, float alpha = 1);
	// Same, but the colour varies with position (premultiplied blending of an arbitrary paint).
	void fill_paint(const std::function<float(float, float)>& sd, const std::function<rgba(float, float)>& paint);
	// A per-pixel painter for large backgrounds: f gets the pixel centre in logical units.
	void paint_all(const std::function<rgba(float, float)>& f);
	// Clears the current cell to transparent.
	void clear_cell();

	// Straight (not premultiplied) 8-bit RGBA, bottom row first, as the PNG writer takes it.
	std::vector<unsigned char> rgba8_bottom_up() const;
	bool write_png(const std::string& path) const;

private:
	void blend(int px, int py, rgba src, float cover);
	int cw_, ch_, s_, cols_, rows_;
	float unit_;             // pixels per logical unit
	int ox_ = 0, oy_ = 0;    // pixel origin of the current cell, y down
	std::vector<float> px_;  // premultiplied RGBA, y down
};

// Signed distance helpers (logical units, negative inside).
float sd_box(float x, float y, float x0, float y0, float x1, float y1, float r = 0);
float sd_circle(float x, float y, float cx, float cy, float r);
// A capsule of radius r around the segment a-b.
float sd_segment(float x, float y, float ax, float ay, float bx, float by, float r);
// Any simple polygon (points in order).
float sd_polygon(float x, float y, const std::vector<float>& xy);
// The band of width w just inside the edge of a shape whose distance is d.
inline float sd_inner_band(float d, float w) { return d > -d - w ? d : -d - w; }
// The band of width w centred on the edge.
inline float sd_band(float d, float w) { return (d < 0 ? -d : d) - w / 2; }
inline float sd_union(float a, float b) { return a < b ? a : b; }
inline float sd_cut(float a, float b) { return a > -b ? a : -b; }
inline float sd_and(float a, float b) { return a > b ? a : b; }
