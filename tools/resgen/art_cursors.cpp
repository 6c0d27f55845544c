// Mouse cursors: white shapes with a dark outline, each built around its hot spot.
#include <cmath>
#include <functional>
#include <vector>

#include "art.h"
#include "art_shapes.h"

namespace {

using sdf = std::function<float(float, float)>;

// White body inside a 1-unit dark outline, so the cursor reads on light and dark screens.
void body(canvas& c, const sdf& sd)
{
	c.fill([&](float x, float y) { return sd(x, y) - 1; }, k_c53);
	c.fill(sd, k_c72);
}

// An arrow from (tx, ty) to its tip (hx, hy): shaft half-width 1.5, head 5 wide each side and
// 6 long; both ends headed when two_heads.
std::vector<float> arrow_poly(float tx, float ty, float hx, float hy, bool two_heads)
{
	const float len = std::hypot(hx - tx, hy - ty);
	const float ux = (hx - tx) / len, uy = (hy - ty) / len, nx = -uy, ny = ux;
	const float sw = 1.5f, hw = 5, hl = 6;
	auto at = [&](float along, float side, std::vector<float>& v) {
		v.push_back(tx + ux * along + nx * side);
		v.push_back(ty + uy * along + ny * side);
	};
	std::vector<float> v;
	const float tail_head = two_heads ? hl : 0;
	at(len, 0, v);
	at(len - hl, hw, v);
	at(len - hl, sw, v);
	if (two_heads) {
		at(tail_head, sw, v);
		at(tail_head, hw, v);
		at(0, 0, v);
		at(tail_head, -hw, v);
		at(tail_head, -sw, v);
	} else {
		at(0, sw, v);
		at(0, -sw, v);
	}
	at(len - hl, -sw, v);
	at(len - hl, -hw, v);
	return v;
}

sdf arrow(float tx, float ty, float hx, float hy, bool two_heads)
{
	const std::vector<float> v = arrow_poly(tx, ty, hx, hy, two_heads);
	return [v](float x, float y) { return sd_polygon(x, y, v); };
}

// Hot spot in canvas units (y down): the centre of the hot pixel.
struct hot {
	float x, y;
};
hot hot_of(const char* name)
{
	for (const art_cursor_info& i : k_art_cursors)
		if (std::string(i.name) == name)
			return {i.hot_x + 0.5f, i.h - i.hot_y + 0.5f};
	return {0, 0};
}

// Rotation: an arc over the hot spot with arrowheads at the chosen ends, and a centre dot.
void rot(canvas& c, const char* name, float rr, bool left_head, bool right_head)
{
	const hot h = hot_of(name);
	const float k = 3.14159265f / 180, a0 = 200, a1 = 340;
	std::vector<std::vector<float>> heads;
	auto head = [&](float a, float dir) {
		// Tangent at angle a in y-down space, pointing along the arc's motion dir (+1 / -1).
		const float px = h.x + rr * std::cos(a * k), py = h.y + rr * std::sin(a * k);
		const float tx = -std::sin(a * k) * dir, ty = std::cos(a * k) * dir, nx = -ty, ny = tx;
		heads.push_back({px + tx * 5, py + ty * 5, px + nx * 4.5f, py + ny * 4.5f, px - nx * 4.5f, py - ny * 4.5f});
	};
	if (left_head)
		head(a0 + 6, -1);
	if (right_head)
		head(a1 - 6, 1);
	const sdf sd = [=](float x, float y) {
		float d = sd_arc(x, y, h.x, h.y, rr, a0 + 6, a1 - 6, 3);
		for (const std::vector<float>& t : heads)
			d = sd_union(d, sd_polygon(x, y, t));
		return sd_union(d, sd_circle(x, y, h.x, h.y, 2));
	};
	body(c, sd);
}

#define ROT(fn, name, r, l, rt)                                                                                        \
	void fn(canvas& c) { rot(c, name, r, l, rt); }
ROT(rot1, "mc_rot1.png", 12, true, true)
ROT(rot1_l, "mc_rot1_lft.png", 9, true, false)
ROT(rot1_r, "mc_rot1_rgt.png", 9, false, true)
ROT(rot2, "mc_rot2.png", 15, true, true)
ROT(rot2_l, "mc_rot2_lft.png", 9, true, false)
ROT(rot2_r, "mc_rot2_rgt.png", 9, false, true)
ROT(rot3, "mc_rot3.png", 19, true, true)
ROT(rot3_l, "mc_rot3_lft.png", 10, true, false)
ROT(rot3_r, "mc_rot3_rgt.png", 10, false, true)
#undef ROT

void up_dn(canvas& c)
{
	const hot h = hot_of("mc_up_dn.png");
	body(c, arrow(h.x, 46, h.x, 2, true));
}
void dn(canvas& c)
{
	const hot h = hot_of("mc_dn.png");
	body(c, arrow(h.x, 3, h.x, h.y + 0.5f, false));
}
void up(canvas& c)
{
	const hot h = hot_of("mc_up.png");
	body(c, arrow(h.x, 22, h.x, h.y - 0.5f, false));
}
void lft_rgt(canvas& c)
{
	const hot h = hot_of("mc_lft_rgt.png");
	body(c, arrow(2, h.y, 62, h.y, true));
}
void lft(canvas& c)
{
	const hot h = hot_of("mc_lft.png");
	body(c, arrow(30, h.y, 2.5f, h.y, false));
}
void rgt(canvas& c)
{
	const hot h = hot_of("mc_rgt.png");
	body(c, arrow(2, h.y, 29.5f, h.y, false));
}

// Pointing hand: the index fingertip on the hot spot.
void button(canvas& c)
{
	const hot h = hot_of("mc_button.png");
	const float x = h.x, y = h.y;
	body(c, [=](float px, float py) {
		float d = sd_segment(px, py, x, y + 1.5f, x, y + 9, 2.2f);                    // index finger
		d = sd_union(d, sd_box(px, py, x - 4.5f, y + 6, x + 8.5f, y + 17.5f, 3.5f));  // palm
		d = sd_union(d, sd_segment(px, py, x - 4, y + 12, x - 7.5f, y + 8.5f, 2));    // thumb
		for (int i = 0; i < 3; ++i)                                                   // folded fingers
			d = sd_union(d, sd_circle(px, py, x + 3.5f + 2.8f * i, y + 7.5f, 2.2f));
		return d;
	});
	// Creases between the folded fingers.
	for (int i = 0; i < 2; ++i)
		c.fill(
		    [=](float px, float py) {
			return sd_segment(px, py, x + 4.9f + 2.8f * i, y + 7, x + 4.9f + 2.8f * i, y + 10, 0.4f);
		    },
		    k_c53, 0.8f);
}

// Open hand over the hot spot; the dragging variant is the closed hand.
void hand(canvas& c, bool closed)
{
	const hot h = hot_of("mc_handle.png");
	const float x = h.x, y = h.y;
	body(c, [=](float px, float py) {
		float d = sd_box(px, py, x - 6.5f, y - 0.5f, x + 6.5f, y + 9.5f, 4);
		if (closed) {
			for (int i = 0; i < 4; ++i)
				d = sd_union(d, sd_circle(px, py, x - 4.7f + 3.2f * i, y, 1.9f));
			d = sd_union(d, sd_segment(px, py, x - 6, y + 5, x - 8, y + 3, 1.7f));
		} else {
			const float tops[4] = {y - 6, y - 8.5f, y - 8, y - 5.5f};
			for (int i = 0; i < 4; ++i) {
				const float fx = x - 5 + 3.4f * i;
				d = sd_union(d, sd_segment(px, py, fx, y + 1, fx, tops[i], 1.5f));
			}
			d = sd_union(d, sd_segment(px, py, x - 6, y + 5, x - 9.5f, y + 1.5f, 1.6f));
		}
		return d;
	});
}
void handle(canvas& c) { hand(c, false); }
void handle_dragging(canvas& c) { hand(c, true); }

// A key with an arrow: the key's centre is the hot spot.
void butn(canvas& c, bool upward)
{
	const hot h = hot_of(upward ? "mc_butn_up.png" : "mc_butn_dn.png");
	const sdf a = upward ? arrow(h.x, h.y - 8, h.x, 2.5f, false) : arrow(h.x, h.y + 8, h.x, 30, false);
	body(c, [=](float px, float py) {
		return sd_union(sd_box(px, py, h.x - 7, h.y - 5, h.x + 7, h.y + 5, 3), a(px, py));
	});
	c.fill([=](float px, float py) { return sd_box(px, py, h.x - 4, h.y - 0.5f, h.x + 4, h.y + 0.5f); }, k_c53, 0.7f);
}
void butn_up(canvas& c) { butn(c, true); }
void butn_dn(canvas& c) { butn(c, false); }

void four_arrows(canvas& c)
{
	const hot h = hot_of("mc_four_arrows.png");
	const sdf a = arrow(2, h.y, 39, h.y, true), b = arrow(h.x, 2, h.x, 39, true);
	body(c, [=](float x, float y) { return sd_union(a(x, y), b(x, y)); });
}

// Splitters: the two bar edges with arrows away from them.
void splitter(canvas& c, bool horizontal_bar)
{
	const hot h = hot_of(horizontal_bar ? "mc_splitter_h.png" : "mc_splitter_v.png");
	sdf sd;
	if (horizontal_bar) {
		const sdf u = arrow(h.x, h.y - 4, h.x, 2, false), d = arrow(h.x, h.y + 4, h.x, 30, false);
		sd = [=](float x, float y) {
			return sd_union(sd_union(u(x, y), d(x, y)), sd_box(x, y, h.x - 10, h.y - 2.5f, h.x + 10, h.y + 2.5f));
		};
	} else {
		const sdf l = arrow(h.x - 4, h.y, 2, h.y, false), r = arrow(h.x + 4, h.y, 30, h.y, false);
		sd = [=](float x, float y) {
			return sd_union(sd_union(l(x, y), r(x, y)), sd_box(x, y, h.x - 2.5f, h.y - 10, h.x + 2.5f, h.y + 10));
		};
	}
	body(c, sd);
	// The gap between the two edges of the bar.
	if (horizontal_bar)
		c.fill([=](float x, float y) { return sd_box(x, y, h.x - 9, h.y - 0.5f, h.x + 9, h.y + 0.5f); }, k_c53);
	else
		c.fill([=](float x, float y) { return sd_box(x, y, h.x - 0.5f, h.y - 9, h.x + 0.5f, h.y + 9); }, k_c53);
}
void splitter_h(canvas& c) { splitter(c, true); }
void splitter_v(canvas& c) { splitter(c, false); }

}  // namespace

const art_entry k_art_cursor_drawers[] = {
    {"mc_rot1.png", rot1},
    {"mc_rot1_lft.png", rot1_l},
    {"mc_rot1_rgt.png", rot1_r},
    {"mc_rot2.png", rot2},
    {"mc_rot2_lft.png", rot2_l},
    {"mc_rot2_rgt.png", rot2_r},
    {"mc_rot3.png", rot3},
    {"mc_rot3_lft.png", rot3_l},
    {"mc_rot3_rgt.png", rot3_r},
    {"mc_up_dn.png", up_dn},
    {"mc_dn.png", dn},
    {"mc_up.png", up},
    {"mc_lft_rgt.png", lft_rgt},
    {"mc_lft.png", lft},
    {"mc_rgt.png", rgt},
    {"mc_button.png", button},
    {"mc_handle.png", handle},
    {"mc_butn_up.png", butn_up},
    {"mc_butn_dn.png", butn_dn},
    {"mc_four_arrows.png", four_arrows},
    {"mc_splitter_h.png", splitter_h},
    {"mc_splitter_v.png", splitter_v},
    {"mc_handle_dragging.png", handle_dragging},
};
const int k_art_cursor_drawers_count = sizeof(k_art_cursor_drawers) / sizeof(k_art_cursor_drawers[0]);
