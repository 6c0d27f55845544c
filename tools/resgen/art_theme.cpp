// The theme images of g_pln_theme (scroll bars, disclosure triangle, splitters), the focus
// rings and the separators.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "art_shapes.h"

namespace {

float fw(const canvas& c) { return static_cast<float>(c.cell_w()); }
float fh(const canvas& c) { return static_cast<float>(c.cell_h()); }

// Scroll bars are 14 units thick: a flat trough with a dark edge line towards the content.
void trough(canvas& c, bool vertical)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, h); }, k_c59);
	if (vertical)
		c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, 1, h); }, k_c53);
	else
		c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, 1); }, k_c53);
}

void scrollbar_v(canvas& c) { trough(c, true); }
void scrollbar_h(canvas& c) { trough(c, false); }

void thumb_v(canvas& c)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 4, 2, w - 3, h - 2, 3.5f); }, k_c55);
}

void thumb_h(canvas& c)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 2, 4, w - 2, h - 3, 3.5f); }, k_c55);
}

void scroll_btn_v(canvas& c)
{
	for (int row = 0; row < 2; ++row) {
		c.cell(0, row);
		trough(c, true);
		if (row == 1)  // up
			triangle(c, 7.5f, 4.5f, 11, 9, 4, 9, k_c72, 0.75f);
		else
			triangle(c, 4, 5, 11, 5, 7.5f, 9.5f, k_c72, 0.75f);
	}
}

void scroll_btn_h(canvas& c)
{
	for (int col = 0; col < 2; ++col) {
		c.cell(col, 0);
		trough(c, false);
		if (col == 0)  // left
			triangle(c, 4.5f, 7.5f, 9, 4, 9, 11, k_c72, 0.75f);
		else
			triangle(c, 5, 4, 9.5f, 7.5f, 5, 11, k_c72, 0.75f);
	}
}

void scroll_corner(canvas& c)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, h); }, k_c59);
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, 1, h); }, k_c53);
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, 1); }, k_c53);
	for (int i = 0; i < 3; ++i) {  // a grip of three dots along the diagonal
		const float p = 4.5f + 2.5f * i;
		c.fill([=](float x, float y) { return sd_circle(x, y, p, 18 - p - 4, 1); }, k_c55);
	}
}

void disclose(canvas& c)
{
	c.cell(0, 0);  // closed: points right
	triangle(c, 4, 2.5f, 9, 6, 4, 9.5f, k_c72, 0.8f);
	c.cell(1, 0);  // open: points down
	triangle(c, 2.5f, 4, 9.5f, 4, 6, 9, k_c72, 0.8f);
}

void splitter_v(canvas& c)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, w / 2 - 1, 2, w / 2 + 1, h - 2, 1); }, k_c56);
}

void splitter_h(canvas& c)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 2, h / 2 - 1, w - 2, h / 2 + 1, 1); }, k_c56);
}

// Focus rings: a 2-unit ring on the image's edge, that is on the widget's bounds grown by 2,
// so it clears the 1-unit inset of the button faces. The corner radius follows the control.
void ring(canvas& c, float r, rgb col, float alpha)
{
	const float w = fw(c), h = fh(c);
	c.fill([=](float x, float y) { return sd_inner_band(sd_box(x, y, 0, 0, w, h, r), 2); }, col, alpha);
}
void focus_major(canvas& c) { ring(c, k_radius + 2, k_c66, 1); }
void focus_minor(canvas& c) { ring(c, k_radius + 2, k_c72, 0.9f); }
void focus_tertiary(canvas& c) { ring(c, k_radius + 2, k_c57, 1); }
void focus_checkbox(canvas& c) { ring(c, 5, k_c57, 1); }
void focus_radio(canvas& c) { ring(c, 8, k_c57, 1); }
void focus_square(canvas& c) { ring(c, 0, k_c57, 1); }

// A soft halo that fades outwards from the widget's edge, with no crisp line.
void focus_glow(canvas& c)
{
	const float w = fw(c), h = fh(c);
	auto edge = [=](float x, float y) { return sd_box(x, y, 2, 2, w - 2, h - 2, k_radius); };
	c.fill_paint([=](float x, float y) { return sd_inner_band(sd_box(x, y, 0, 0, w, h, k_radius + 2), 3); },
	             [=](float x, float y) {
		const float t = std::clamp((edge(x, y) + 1) / 3.f, 0.f, 1.f);
		return rgba{k_c57.r, k_c57.g, k_c57.b, 0.75f * (1 - t) * (1 - t)};
	});
}

// A hairline whose ends fade in over the caps, so it stops softly wherever it is stretched.
void separator(canvas& c)
{
	const float w = fw(c), h = fh(c), cap = std::round(w / 3);
	c.fill_paint([=](float x, float y) { return sd_box(x, y, 0, 0, w, h); },
	             [=](float x, float) {
		const float t = std::min(std::min(x, w - x) / cap, 1.f);
		return rgba{k_c63.r, k_c63.g, k_c63.b, t};
	});
}

// The chrome buttons of a titled floating window: close, then collapse.
void floating_window(canvas& c)
{
	const float m = fw(c) / 2;
	for (int col = 0; col < 2; ++col) {
		c.cell(col, 0);
		c.fill([=](float x, float y) { return sd_circle(x, y, m, m, m - 2); }, k_c63);
		if (col == 0) {
			polyline(c, {m - 3.5f, m - 3.5f, m + 3.5f, m + 3.5f}, 2, k_c72);
			polyline(c, {m - 3.5f, m + 3.5f, m + 3.5f, m - 3.5f}, 2, k_c72);
		} else {
			polyline(c, {m - 4, m, m + 4, m}, 2, k_c72);
		}
	}
}

}  // namespace

const art_entry k_art_theme[] = {
    {"scroll_btn_v.png", scroll_btn_v},
    {"scroll_btn_h.png", scroll_btn_h},
    {"scrollbar_v.png", scrollbar_v},
    {"scrollbar_h.png", scrollbar_h},
    {"scrollbar_thumb_v.png", thumb_v},
    {"scrollbar_thumb_h.png", thumb_h},
    {"scrollbar_corner.png", scroll_corner},
    {"disclose.png", disclose},
    {"splitter_v.png", splitter_v},
    {"splitter_h.png", splitter_h},
    {"focus_res_major.png", focus_major},
    {"focus_res_minor.png", focus_minor},
    {"focus_res_tertiary.png", focus_tertiary},
    {"focus_res_tertiary_glow_only.png", focus_glow},
    {"focus_res_checkbox.png", focus_checkbox},
    {"focus_res_radio.png", focus_radio},
    {"focus_res_square.png", focus_square},
    {"separator_hor_tight.png", separator},
    {"floating_window.png", floating_window},
};
const int k_art_theme_count = sizeof(k_art_theme) / sizeof(k_art_theme[0]);
