// Buttons, check boxes, radio buttons, drop-down, edit fields and slider.
#include <cmath>

#include "art.h"
#include "art_shapes.h"

namespace {

// One button face per frame; the shape sits 1 unit inside its cell so that frames never touch
// and the focus ring (bounds grown by 2) keeps an even gap.
struct button_look {
	rgb fill;
	float fill_alpha;
	bool border;
	rgb border_col;
};

void button_stack(canvas& c, const button_look (&looks)[k_art_button_frames])
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	for (int f = 0; f < k_art_button_frames; ++f) {
		c.cell(0, f);
		const button_look& l = looks[f];
		face(c, 1, 1, w - 1, h - 1, k_radius, l.fill, l.fill_alpha, l.border ? &l.border_col : nullptr);
	}
}

// Primary: the accent blue of the selection colour.
void button_minor(canvas& c)
{
	button_stack(c, {{k_c54, 1, false, {}},
	                 {k_c58, 1, false, {}},
	                 {mix(k_c54, k_c57, 0.5f), 1, false, {}},
	                 {k_c54, 0.35f, false, {}}});
}

void button_minor_disableable(canvas& c)
{
	button_stack(c, {{k_c54, 1, false, {}},
	                 {k_c58, 1, false, {}},
	                 {mix(k_c54, k_c57, 0.5f), 1, false, {}},
	                 {k_c62, 0, true, k_c56}});
}

// Secondary: a raised grey face.
void button_tertiary(canvas& c)
{
	button_stack(c, {{k_c63, 1, false, {}},
	                 {k_c59, 1, true, k_c57},
	                 {mix(k_c63, k_c55, 0.35f), 1, false, {}},
	                 {k_c63, 0.4f, false, {}}});
}

void button_tertiary_disableable(canvas& c)
{
	button_stack(c, {{k_c63, 1, false, {}},
	                 {k_c59, 1, true, k_c57},
	                 {mix(k_c63, k_c55, 0.35f), 1, false, {}},
	                 {k_c62, 0, true, k_c56}});
}

// Toggle stacks: frame looks in the order of art_names.h.
struct toggle_look {
	rgb fill;
	float fill_alpha;
	rgb border;
	float border_alpha;
	bool mark;
	float mark_alpha;
};
const toggle_look k_toggle[k_art_toggle_frames] = {
    {mix(k_c54, k_c62, 0.55f), 1, mix(k_c54, k_c62, 0.55f), 1, true, 0.55f},  // 0 on, dimmed
    {k_c53, 0.5f, k_c56, 1, false, 0},                                        // 1 off, dimmed
    {k_c53, 1, k_c55, 1, false, 0},                                           // 2 off
    {k_c53, 1, k_c57, 1, false, 0},                                           // 3 off, hovered
    {k_c58, 1, k_c57, 1, false, 0},                                           // 4 off, pressed
    {k_c54, 1, k_c54, 1, true, 1},                                            // 5 on
};

void checkbox(canvas& c)
{
	const float n = static_cast<float>(c.cell_w());
	const float k = n / 16;
	for (int f = 0; f < k_art_toggle_frames; ++f) {
		c.cell(0, f);
		const toggle_look& l = k_toggle[f];
		auto sd = [=](float x, float y) { return sd_box(x, y, 1, 1, n - 1, n - 1, 3); };
		c.fill(sd, l.fill, l.fill_alpha);
		c.fill([=](float x, float y) { return sd_inner_band(sd(x, y), k_stroke); }, l.border, l.border_alpha);
		if (l.mark)
			polyline(c, {4.5f * k, 8.2f * k, 7 * k, 10.8f * k, 11.6f * k, 5.4f * k}, 2, k_c72, l.mark_alpha);
	}
}

void radio(canvas& c)
{
	const float n = static_cast<float>(c.cell_w()), m = n / 2;
	for (int f = 0; f < k_art_toggle_frames; ++f) {
		c.cell(0, f);
		const toggle_look& l = k_toggle[f];
		auto sd = [=](float x, float y) { return sd_circle(x, y, m, m, m - 1); };
		c.fill(sd, l.fill, l.fill_alpha);
		c.fill([=](float x, float y) { return sd_inner_band(sd(x, y), k_stroke); }, l.border, l.border_alpha);
		if (l.mark)
			c.fill([=](float x, float y) { return sd_circle(x, y, m, m, n * 0.2f); }, k_c72, l.mark_alpha);
	}
}

// Drop-down: label on the left (drawn by the toolkit at left + 8, at most width - 41 wide),
// divider and arrow inside the right cap (the last 32 units).
void dropdown_face(canvas& c, bool open)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	const rgb border = open ? k_c57 : k_c56;
	face(c, 1, 1, w - 1, h - 1, k_radius, open ? k_c61 : k_c59, 1, &border);
	c.fill([=](float x, float y) { return sd_box(x, y, w - 31, 6, w - 30, h - 6); }, k_c56);
	const float ax = w - 15.5f, ay = h / 2;
	if (open)
		polyline(c, {ax - 4, ay + 2, ax, ay - 2, ax + 4, ay + 2}, 2, k_c72, 0.9f);
	else
		polyline(c, {ax - 4, ay - 2, ax, ay + 2, ax + 4, ay - 2}, 2, k_c72, 0.9f);
}
void dropdown(canvas& c) { dropdown_face(c, false); }
void dropdown_expanded(canvas& c) { dropdown_face(c, true); }

// The popup list: rows with the popup face and side borders, closed by the bottom cap.
void popup_sides(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, 1, h); }, k_c56);
	c.fill([=](float x, float y) { return sd_box(x, y, w - 1, 0, w, h); }, k_c56);
}

void dropdown_bottom(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	// Only the bottom corners are rounded: the cap continues the rows above it.
	auto sd = [=](float x, float y) {
		return sd_union(sd_box(x, y, 0, -k_radius - 1, w, h, k_radius), sd_box(x, y, 0, 0, w, h / 2));
	};
	c.fill(sd, k_c59);
	c.fill([=](float x, float y) { return sd_inner_band(sd(x, y), k_stroke); }, k_c56);
}

void dropdown_item(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	const rgb faces[k_art_toggle_frames] = {k_c59, k_c59, k_c59, k_c63, k_c58, k_c59};
	for (int f = 0; f < k_art_toggle_frames; ++f) {
		c.cell(0, f);
		c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, h); }, faces[f]);
		popup_sides(c);
		if (f == 0 || f == 5)  // the chosen item: an accent bar in the left cap
			c.fill([=](float x, float y) { return sd_box(x, y, 2, 4, 5, h - 4, 1.5f); }, f == 5 ? k_c57 : k_c56);
	}
}

void dropdown_separator(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, h); }, k_c59);
	popup_sides(c);
	c.fill([=](float x, float y) { return sd_box(x, y, 6, 4, w - 6, 5); }, k_c56);
}

// Edit fields carry dark text (colour 53), so their face is light.
void field(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	const rgb paper = mix(k_c72, k_c55, 0.06f);
	for (int f = 0; f < 2; ++f) {
		c.cell(0, f);
		const rgb border = f == 0 ? k_c55 : k_c57;
		face(c, 1, 1, w - 1, h - 1, k_radius, paper, 1, &border);
	}
}

// Slider and progress bar: a pill-shaped trough, its filled part, and a hollow ring thumb.
void slider_track(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	face(c, 0, 0, w, h, h / 2, k_c53, 1, &k_c63);
}

void slider_fill(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	c.fill([=](float x, float y) { return sd_box(x, y, 0, 0, w, h, h / 2); }, k_c57);
}

void slider_thumb(canvas& c)
{
	const float m = c.cell_w() / 2.f;
	c.fill([=](float x, float y) { return sd_band(sd_circle(x, y, m, m, m - 2), 3); }, k_c53, 0.6f);
	c.fill([=](float x, float y) { return sd_band(sd_circle(x, y, m, m, m - 2), 2); }, k_c72);
}

}  // namespace

const art_entry k_art_controls[] = {
    {"button_minor.png", button_minor},
    {"button_minor_disableable.png", button_minor_disableable},
    {"button_tertiary.png", button_tertiary},
    {"button_tertiary_disableable.png", button_tertiary_disableable},
    {"dg_checkbox.png", checkbox},
    {"dg_radiobutton.png", radio},
    {"dg_radiobutton_large.png", radio},
    {"dropdown.png", dropdown},
    {"dropdown_expanded.png", dropdown_expanded},
    {"dropdown_expanded_bottom.png", dropdown_bottom},
    {"button_rad_v11_dropdown.png", dropdown_item},
    {"dropdown_popup_separator.png", dropdown_separator},
    {"fill_box_text.png", field},
    {"fill_box_text_spacious.png", field},
    {"slider_bg_graph.png", slider_track},
    {"slider_fg_h_hover.png", slider_fill},
    {"slider_handle_empty.png", slider_thumb},
};
const int k_art_controls_count = sizeof(k_art_controls) / sizeof(k_art_controls[0]);
