// The product's own marks: the logo, the Settings gear, the step check mark, the help-tip
// anchors and the loading-screen background.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "art.h"
#include "art_shapes.h"

namespace {

constexpr float k_pi = 3.14159265f;

float sd_gear(float x, float y, float cx, float cy)
{
	const float dx = x - cx, dy = y - cy;
	const float r = std::hypot(dx, dy);
	const float sector = 2 * k_pi / 8;
	float a = std::atan2(dy, dx) + sector / 2;
	a = a - sector * std::floor(a / sector) - sector / 2;
	const float tooth = sd_box(r * std::cos(a), r * std::sin(a), 5, -2, 10, 2, 0.8f);
	const float body = sd_circle(x, y, cx, cy, 7.5f);
	return sd_cut(sd_union(body, tooth), sd_circle(x, y, cx, cy, 3));
}

void gear(canvas& c)
{
	const rgb looks[k_art_button_frames] = {k_c55, k_c57, mix(k_c55, k_c72, 0.5f), k_c56};
	const float alpha[k_art_button_frames] = {1, 1, 1, 0.6f};
	for (int f = 0; f < k_art_button_frames; ++f) {
		c.cell(0, f);
		c.fill([](float x, float y) { return sd_gear(x, y, 12, 12); }, looks[f], alpha[f]);
	}
}

void check_small(canvas& c) { polyline(c, {2.5f, 6.5f, 5, 9, 9.5f, 3.5f}, 2, k_c66); }

// The help tip is white; its anchor is a small white wedge between the tip and the mouse.
void anchor(canvas& c) { triangle(c, 0, 0, 10, 0, 5, 4, k_c72); }
void anchor_inverted(canvas& c) { triangle(c, 0, 4, 10, 4, 5, 0, k_c72); }

// Letters of the word mark, drawn as strokes in a 12 x 16 box.
float sd_letter(char ch, float x, float y)
{
	const float w = 3;
	auto seg = [&](float ax, float ay, float bx, float by) { return sd_segment(x, y, ax, ay, bx, by, w / 2); };
	switch (ch) {
	case 'S': return sd_union(sd_arc(x, y, 6, 4.75f, 3.25f, 90, 330, w), sd_arc(x, y, 6, 11.25f, 3.25f, -90, 150, w));
	case 'K':
		return sd_union(seg(1.5f, 1.5f, 1.5f, 14.5f),
		                sd_union(seg(10.5f, 1.5f, 1.5f, 9), seg(4.5f, 6.5f, 10.5f, 14.5f)));
	case 'Y': return sd_union(seg(1.5f, 1.5f, 6, 8), sd_union(seg(10.5f, 1.5f, 6, 8), seg(6, 8, 6, 14.5f)));
	case 'V': return sd_union(seg(1.5f, 1.5f, 6, 14.5f), seg(10.5f, 1.5f, 6, 14.5f));
	case 'A': return sd_union(seg(1.5f, 14.5f, 6, 1.5f), sd_union(seg(6, 1.5f, 10.5f, 14.5f), seg(3.5f, 10, 8.5f, 10)));
	case 'N':
		return sd_union(seg(1.5f, 14.5f, 1.5f, 1.5f),
		                sd_union(seg(1.5f, 1.5f, 10.5f, 14.5f), seg(10.5f, 14.5f, 10.5f, 1.5f)));
	case 'E':
		return sd_union(sd_union(seg(1.5f, 1.5f, 1.5f, 14.5f), seg(1.5f, 1.5f, 10, 1.5f)),
		                sd_union(seg(1.5f, 8, 8.5f, 8), seg(1.5f, 14.5f, 10, 14.5f)));
	}
	return 1e9f;
}

// The mark: a swept wing climbing through a ring, over an orange horizon arc.
void logo_mark(canvas& c, float ox, float oy)
{
	c.fill([=](float x, float y) { return sd_band(sd_circle(x, y, ox + 18, oy + 18, 15.5f), 2.5f); }, k_c57);
	c.fill([=](float x, float y) { return sd_arc(x, y, ox + 18, oy + 18, 10, 20, 160, 2); }, k_c67);
	const std::vector<float> wing{ox + 7, oy + 22, ox + 29, oy + 8, ox + 20, oy + 27, ox + 17.5f, oy + 20.5f};
	c.fill([&](float x, float y) { return sd_polygon(x, y, wing); }, k_c72);
}

void logo(canvas& c)
{
	logo_mark(c, 0, 0);
	const char* word = "SKYVANE";
	for (int i = 0; word[i]; ++i) {
		const float lx = 48 + 16.f * i, ly = 10;
		const char ch = word[i];
		c.fill([=](float x, float y) { return sd_letter(ch, x - lx, y - ly); }, k_c72);
	}
}

// The desktop icon in a 48-unit square: the mark on a rounded tile of the window's dark face.
void app_icon(canvas& c)
{
	c.fill([](float x, float y) { return sd_box(x, y, 2, 2, 46, 46, 9); }, k_c59);
	c.fill([](float x, float y) { return sd_band(sd_box(x, y, 2, 2, 46, 46, 9), 1.5f); }, k_c58);
	logo_mark(c, 6, 6);
}

// Deterministic noise for the star field.
float hash01(int x, int y)
{
	unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return ((h ^ (h >> 16)) & 0xffffff) / 16777216.f;
}

// A ridge line: height above the bottom as a smooth sum of waves, with its slope.
struct ridge {
	float base, a1, f1, p1, a2, f2, p2;
	float y(float x) const { return base + a1 * std::sin(x * f1 + p1) + a2 * std::sin(x * f2 + p2); }
	float dy(float x) const { return a1 * f1 * std::cos(x * f1 + p1) + a2 * f2 * std::cos(x * f2 + p2); }
};

rgba over(rgba dst, rgb c, float a)
{
	return {dst.r + (c.r - dst.r) * a, dst.g + (c.g - dst.g) * a, dst.b + (c.b - dst.b) * a, 1};
}

// Night sky over mountain ridges; the loading screen's bottom band (colour 60) covers the
// foreground, and the logo's ring and horizon arc return faintly in the sky.
void background(canvas& c)
{
	const float w = static_cast<float>(c.cell_w()), h = static_cast<float>(c.cell_h());
	const int s = c.scale();
	const ridge far{h * 0.36f, 22, 0.011f, 0.7f, 9, 0.037f, 2.1f};
	const ridge near{h * 0.24f, 30, 0.0065f, 2.4f, 7, 0.029f, 0.3f};
	c.paint_all([=](float x, float y) {
		const float t = y / h;  // 0 at the top
		rgba p{k_c60.r, k_c60.g, k_c60.b, 1};
		p = over(p, k_c59, std::clamp((t - 0.05f) / 0.5f, 0.f, 1.f));
		p = over(p, k_c58, 0.55f * std::exp(-std::pow((t - 0.64f) / 0.09f, 2.f)));
		// Stars: single pixels at one pixel per unit, kept to the upper sky.
		const int gx = static_cast<int>(x), gy = static_cast<int>(y);
		const float star = hash01(gx, gy);
		if (star > 0.9975f && t < 0.5f) {
			const float r = sd_circle(x, y, gx + 0.5f, gy + 0.5f, 0.5f) * s;
			p = over(p, k_c72, (star - 0.9975f) / 0.0025f * 0.7f * (1 - t) * std::clamp(0.5f - r, 0.f, 1.f));
		}
		// The mark's ring, large and faint, rising over the ridges.
		const float ring = sd_band(sd_circle(x, y, w * 0.68f, h * 0.40f, h * 0.26f), 2);
		p = over(p, k_c57, 0.10f * std::clamp(0.5f - ring * s, 0.f, 1.f));
		const float arc = sd_arc(x, y, w * 0.68f, h * 0.40f, h * 0.19f, 20, 160, 2);
		p = over(p, k_c67, 0.12f * std::clamp(0.5f - arc * s, 0.f, 1.f));
		// Ridges, far then near, each edge anti-aliased by its distance along the normal.
		const float up = h - y;
		const float df = (up - far.y(x)) / std::sqrt(1 + far.dy(x) * far.dy(x));
		p = over(p, k_c61, std::clamp(0.5f - df * s, 0.f, 1.f));
		const float dn = (up - near.y(x)) / std::sqrt(1 + near.dy(x) * near.dy(x));
		p = over(p, k_c60, std::clamp(0.5f - dn * s, 0.f, 1.f));
		return p;
	});
}

}  // namespace

const art_entry k_art_brand[] = {
    {"button_settings_gray.png", gear},
    {"icon_check_sm.png", check_small},
    {"help_tip_anchor.png", anchor},
    {"help_tip_anchor_inverted.png", anchor_inverted},
    {"logo_ins.png", logo},
    {"image_background_screenshot_ins.png", background},
};
const int k_art_brand_count = sizeof(k_art_brand) / sizeof(k_art_brand[0]);

bool art_write_app_icons(const std::string& dir)
{
	bool ok = true;
	for (int px : k_app_icon_sizes) {
		canvas c = canvas::fitted(48, px);
		app_icon(c);
		const std::string folder = dir + std::to_string(px) + "x" + std::to_string(px) + "/apps/";
		const std::string path = folder + "skyvane-installer.png";
		std::error_code ec;
		std::filesystem::create_directories(folder, ec);
		if (ec || !c.write_png(path)) {
			std::fprintf(stderr, "sky_resgen: could not write %s\n", path.c_str());
			ok = false;
		}
	}
	return ok;
}
