/*
 * Turns mouse gestures, arrow keys and Space into changes to the shared region flag map, and draws
 * the map that shows them. The constructor reads each region image's alpha into a mask and finds
 * the mean position of its opaque pixels. get_hovered_region tests points against the masks, and
 * neighbour moves between the centres. A press snapshots the flags, every drag or release rebuilds
 * them from that snapshot through handle_mouse_drag, and a cancel puts the snapshot back. draw
 * tints the selected, hovered and ringed regions under the borders overlay, then adds the focus
 * ring and the rubber band on top.
 */
#include "app/Installer-f/screens/map/scenery_picker_widget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/base/files/xmap_class.h"

const char* const scn_political_overlay = "ins_map_political_bounds.png";

namespace {

enum {
	k_bkgnd_color = 59,
	k_selected_color = 54,
	k_hover_color = 55,
	k_hover_selected_color = 57,
	k_white = 72,
	k_ring_color = 8,
	k_sample_step = 15,
	k_vkey_space = 32,
	k_vkey_left = 37,
	k_vkey_up = 38,
	k_vkey_right = 39,
	k_vkey_down = 40,
};

// Half a unit away from zero, then truncated.
int round_away(float v) { return static_cast<int>(v + (v < 0 ? -0.5f : 0.5f)); }

// Copies byte 3 of each RGBA pixel into out.alpha, stepping rows by width*4 plus the loader's row
// padding; for example, width 100 with padding 0 gives a stride of 400. Returns false and leaves
// out untouched when the file won't open, decoding fails or the image has no area.
bool load_mask(const std::string& name, scn_region_mask& out)
{
	xmap_class file("RESOURCE:" + name);
	bool ok = false;
	if (file.is_open()) {
		unsigned char* pixels = nullptr;
		TEX_image_desc desc;
		if (TEX_load_png(name, file, pixels, TEX_fmt_rgba, 0, false, png_alpha_keep, desc, nullptr) && desc.width > 0 &&
		    desc.height > 0) {
			out.width = desc.width, out.height = desc.height;
			out.alpha.resize(static_cast<size_t>(desc.width) * desc.height);
			const size_t stride = static_cast<size_t>(desc.width) * 4 + desc.row_padding;
			for (int r = 0; r < desc.height; ++r)
				for (int c = 0; c < desc.width; ++c)
					out.alpha[static_cast<size_t>(r) * desc.width + c] = pixels[r * stride + c * 4 + 3];
			ok = true;
		}
		free(pixels);
	}
	file.close();
	return ok;
}

}  // namespace

scenery_picker_widget::scenery_picker_widget(int id, gui_widget* parent, region_flag_map* flags)
    : gui_widget(id, parent, gui_widget_no_flags), flags_(flags)
{
	// A region whose image fails to load gets neither a mask nor a centre, so the hit test never
	// returns it and the ring can't reach it. The centre is the mean column and row of the mask's
	// non-zero alpha pixels; a mask with no such pixel is kept but gets no centre.
	for (int r = 0; r < region_count; ++r) {
		scn_region_mask m;
		if (!load_mask(s_map_region_assets[r], m))
			continue;
		double sx = 0, sy = 0, n = 0;
		for (int row = 0; row < m.height; ++row)
			for (int col = 0; col < m.width; ++col)
				if (m.at(col, row))
					sx += col, sy += row, n += 1;
		if (n > 0)
			centres_[static_cast<region_t>(r)] = {static_cast<float>(sx / n), static_cast<float>(sy / n)};
		masks_[static_cast<region_t>(r)] = std::move(m);
	}
}

scenery_picker_widget::~scenery_picker_widget() = default;

const scn_region_mask* scenery_picker_widget::mask(region_t r) const
{
	auto it = masks_.find(r);
	return it == masks_.end() ? nullptr : &it->second;
}

// ---- geometry and hit test

void scenery_picker_widget::map_origin(int* x0, int* y0) const
{
	// Centres the fixed 540x210 map in the widget bounds, truncating toward zero: bounds from 0 to
	// 640 across give x0 = 0 + (640 - 540) / 2 = 50.
	const int* b = bounds();
	*x0 = static_cast<int>(static_cast<float>(b[0]) + static_cast<float>(b[2] - b[0] - scn_map_width) / 2.0f);
	*y0 = static_cast<int>(static_cast<float>(b[1]) + static_cast<float>(b[3] - b[1] - scn_map_height) / 2.0f);
}

region_t scenery_picker_widget::get_hovered_region(const std::pair<float, float>& point) const
{
	const auto start = std::chrono::steady_clock::now();
	int x0, y0;
	map_origin(&x0, &y0);
	// The point is rounded to whole units and made relative to map_origin; a point off the map
	// hits nothing.
	const int px = round_away(point.first) - x0, py = round_away(point.second) - y0;
	region_t found = region_none;
	if (px >= 0 && px < scn_map_width && py >= 0 && py < scn_map_height) {
		// The region owning most of the square around the point wins (the lower number on a
		// tie); the square grows until it holds any region's pixel.
		for (int s = 0; s <= 24 && found == region_none; s += 8) {
			// Each square runs from px-h up to but not including px+h, clipped to the map and to
			// that mask. So s = 8 counts an 8x8 block and the last try, s = 24, a 24x24 one; a
			// point farther than that from every region gives region_none.
			const int h = s / 2;
			int best = 0;
			for (const auto& [region, m] : masks_) {
				const int c0 = std::max(0, px - h), c1 = std::min({scn_map_width, m.width, px + h});
				const int r0 = std::max(0, py - h), r1 = std::min({scn_map_height, m.height, py + h});
				int count = 0;
				for (int row = r0; row < r1; ++row)
					for (int col = c0; col < c1; ++col)
						count += m.at(col, row) != 0;
				if (count > best)
					best = count, found = region;
			}
		}
	}
	// Calls slower than 500 microseconds print their duration to stdout.
	const long long usec =
	    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
	if (usec > 500)
		std::printf("%s: %d usec\n", "scenery_picker_widget::get_hovered_region()", static_cast<int>(usec));
	return found;
}

// ---- gestures

void scenery_picker_widget::handle_mouse_drag()
{
	// The whole gesture is reapplied from the snapshot on every call, so regions the band has
	// shrunk away from return to their state at the press.
	if (!pressed_)
		return;
	*flags_ = snapshot_;
	// The first region the gesture meets decides whether it selects or deselects.
	int mode = -1;
	auto apply = [&](region_t r) {
		if (r == region_none)
			return;
		// Mode 1 means the first region met was on in the snapshot, so the gesture switches
		// regions off; mode 0 switches them on.
		if (mode < 0)
			mode = snapshot_[r] ? 1 : 0;
		(*flags_)[r] = mode == 0;
	};
	apply(get_hovered_region(drag_start_));
	// The band's corners are truncated to whole units and sampled every 15 units from the lower
	// corner: a band from 0 to 40 wide samples x = 0, 15 and 30.
	const int xa = static_cast<int>(drag_start_.first), xb = static_cast<int>(drag_end_.first);
	const int ya = static_cast<int>(drag_start_.second), yb = static_cast<int>(drag_end_.second);
	const int xmin = std::min(xa, xb), xmax = std::max(xa, xb), ymin = std::min(ya, yb), ymax = std::max(ya, yb);
	for (int x = xmin; x <= xmax; x += k_sample_step)
		for (int y = ymin; y <= ymax; y += k_sample_step)
			apply(get_hovered_region({static_cast<float>(x), static_cast<float>(y)}));
	// The far corner is where the pointer is: what lies under it follows the gesture too, even
	// when the 15-unit grid steps past it.
	apply(get_hovered_region(drag_end_));
}

gui_event_result scenery_picker_widget::click_down(float x, float y, int, int)
{
	// Both ends start at the press, so a release without a drag applies to this point alone.
	drag_start_ = {x, y};
	drag_end_ = {x, y};
	// Every later drag rebuilds from this snapshot, and a cancel restores it.
	snapshot_ = *flags_;
	pressed_ = true;
	try_take_focus();
	const region_t r = get_hovered_region(drag_start_);
	// Clicking a region also moves the keyboard ring there; a click off every region leaves the
	// ring where it was.
	if (r != region_none)
		focused_ = r;
	return gui_ate_it;
}

gui_event_result scenery_picker_widget::click_drag(float x, float y, int)
{
	if (!pressed_)
		return gui_ate_it;
	// dragging_ only turns on drawing of the rubber band; the flags already change here, before
	// the release.
	dragging_ = true;
	drag_end_ = {x, y};
	handle_mouse_drag();
	return gui_ate_it;
}

void scenery_picker_widget::click_up(float x, float y, int)
{
	// The release settles the gesture as the last drag showed it, with the region under the
	// release point on the gesture's side: a plain click toggles the region under the press.
	drag_end_ = {x, y};
	// Does nothing when no press came first, because handle_mouse_drag returns while pressed_ is
	// false.
	handle_mouse_drag();
	pressed_ = dragging_ = false;
	drag_start_ = drag_end_ = {-1.f, -1.f};
}

void scenery_picker_widget::click_cancel(int)
{
	// Only a gesture under way has a snapshot to restore; otherwise the flags stay as they are.
	if (pressed_)
		*flags_ = snapshot_;
	drag_start_ = drag_end_ = {-1.f, -1.f};
	pressed_ = dragging_ = false;
}

void scenery_picker_widget::hover(float x, float y) { hovered_ = get_hovered_region({x, y}); }

gui_event_result scenery_picker_widget::get_help_tip(float x, float y, std::string* tip)
{
	const region_t r = get_hovered_region({x, y});
	if (r == region_none) {
		*tip = "Click a region of the world map to install or remove its scenery; drag across the map to change "
		       "several regions at once.";
	} else {
		// count is checked first so that a tip never adds an entry to the shared map.
		const bool on = flags_->count(r) && (*flags_)[r];
		*tip = std::string(s_region_names[r]) + (on ? ": selected. Click to remove this region's scenery."
		                                             : ": not selected. Click to install this region's scenery.");
	}
	return gui_ate_it;
}

// ---- keys

void scenery_picker_widget::toggle(region_t r)
{
	// A region missing from the map is added by operator[] as off, and so becomes on.
	if (r != region_none)
		(*flags_)[r] = !(*flags_)[r];
}

region_t scenery_picker_widget::neighbour(region_t from, int dx, int dy) const
{
	// A start region with no centre has no neighbours.
	auto it = centres_.find(from);
	if (it == centres_.end())
		return region_none;
	region_t best = region_none;
	float best_score = 0;
	for (const auto& [region, c] : centres_) {
		if (region == from)
			continue;
		const float ddx = c.first - it->second.first, ddy = c.second - it->second.second;
		// along projects the offset between the centres onto (dx, dy), and across is the size of
		// its sideways part. Candidates must lie more than 2 map pixels ahead. For example, from
		// (100,50) moving right, (130,55) scores 30 + 2*5 = 40 and beats (120,80) at 20 + 2*30 =
		// 80.
		const float along = ddx * dx + ddy * dy, across = std::fabs(ddx * dy - ddy * dx);
		if (along <= 2)
			continue;
		// Nearest that way, straying sideways counting double.
		const float score = along + 2 * across;
		if (best == region_none || score < best_score)
			best = region, best_score = score;
	}
	return best;
}

int scenery_picker_widget::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Only key-down events without Control or Option are handled; anything else returns 0 for
	// other handlers.
	if (!(flags & gui_key_down) || (flags & (gui_key_control | gui_key_option)))
		return 0;
	int dx = 0, dy = 0;
	switch (vkey) {
		case k_vkey_left: dx = -1; break;
		case k_vkey_right: dx = 1; break;
		// Up gives dy = +1, toward larger centre rows.
		case k_vkey_up: dy = 1; break;
		case k_vkey_down: dy = -1; break;
		case k_vkey_space:
			// With no ring yet, Space only places the ring on region_eastern_us; a second Space
			// toggles that region.
			if (focused_ == region_none)
				focused_ = region_eastern_us;
			else
				toggle(focused_);
			return 1;
		default: return 0;
	}
	// The first arrow likewise only places the ring and ignores the direction.
	if (focused_ == region_none) {
		focused_ = region_eastern_us;
		return 1;
	}
	const region_t next = neighbour(focused_, dx, dy);
	// Returning 0 when nothing lies that way lets the key go elsewhere.
	if (next == region_none)
		return 0;
	focused_ = next;
	return 1;
}

unsigned scenery_picker_widget::look_key()
{
	// FNV-1a over the flags in key order, then the hovered region, the focused region combined
	// with keyboard focus, and the hover state. The key changes whenever one of these changes,
	// barring collisions.
	unsigned k = 2166136261u;
	auto mix = [&k](unsigned v) { k = (k ^ v) * 16777619u; };
	for (const auto& [region, on] : *flags_)
		mix(static_cast<unsigned>(region) * 2 + (on ? 1 : 0));
	mix(hovered_);
	mix(focused_ + 64u * (has_focus() ? 1 : 0));
	mix(is_hovered() ? 1 : 0);
	return k;
}

// ---- drawing

void scenery_picker_widget::draw_focus_ring(int x0, int y0) const
{
	// Around the region's blocks: an edge wherever the block beside it is not the region's.
	const tile_bitset& tiles = s_10x10_tiles_for_region.size() > static_cast<size_t>(focused_)
	                               ? s_10x10_tiles_for_region[focused_]
	                               : tile_bitset{};
	// in() tells whether grid block (x, y) belongs to the ringed region; blocks off the grid count
	// as outside, so the map's edges get ring edges too.
	auto in = [&](int x, int y) {
		return x >= 0 && x < scn_grid_cols && y >= scn_first_map_row && y < scn_grid_rows &&
		       tiles.test(scn_block_number(x, y));
	};
	for (int x = 0; x < scn_grid_cols; ++x)
		for (int y = scn_first_map_row; y < scn_grid_rows; ++y) {
			if (!in(x, y))
				continue;
			// Blocks are 15 units wide and 14 high, counted from scn_first_map_row at y0; each
			// outside edge gets a 2-unit strip inside the block.
			const float l = static_cast<float>(x0 + 15 * x), r = l + 15;
			const float b = static_cast<float>(y0 + 14 * (y - scn_first_map_row)), t = b + 14;
			if (!in(x - 1, y))
				OGL_fillrect(l, b, l + 2, t, k_ring_color, 1);
			if (!in(x + 1, y))
				OGL_fillrect(r - 2, b, r, t, k_ring_color, 1);
			if (!in(x, y - 1))
				OGL_fillrect(l, b, r, b + 2, k_ring_color, 1);
			if (!in(x, y + 1))
				OGL_fillrect(l, t - 2, r, t, k_ring_color, 1);
		}
}

void scenery_picker_widget::draw(OGL_draw_context* ctx, const int* bounds, const int*)
{
	int x0, y0;
	map_origin(&x0, &y0);
	// Raw OGL fills are wrapped in stop_using_ctx and start_using_ctx, here and for the ring and
	// band below.
	ctx->stop_using_ctx();
	OGL_fillrect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x0 + scn_map_width),
	             static_cast<float>(y0 + scn_map_height), k_bkgnd_color, 1);
	ctx->start_using_ctx();

	const float l = static_cast<float>(bounds[0]), b = static_cast<float>(bounds[1]);
	const float r = static_cast<float>(bounds[2]), t = static_cast<float>(bounds[3]);
	const bool hovered = is_hovered();
	const bool ringed = has_focus() && focused_ != region_none;
	for (int i = 0; i < region_count; ++i) {
		const region_t reg = static_cast<region_t>(i);
		const bool on = flags_->count(reg) && flags_->at(reg);
		// -1 means not drawn: an unselected region that is neither hovered nor ringed shows only
		// the background.
		int color = on ? k_selected_color : -1;
		// Hover counts only while the pointer is over the widget, and the ring only while the
		// widget has keyboard focus.
		if ((hovered && reg == hovered_) || (ringed && reg == focused_))
			color = on ? k_hover_selected_color : k_hover_color;
		if (color >= 0)
			gui_plot_resource(ctx, s_map_region_assets[i], l, b, r, t, 1, 0, 0, 1, 1, pos_center, pos_center, aspect_fit,
			                  color);
	}
	// The borders overlay is drawn last so it lies over every tinted region.
	gui_plot_resource(ctx, scn_political_overlay, l, b, r, t, 1, 0, 0, 1, 1, pos_center, pos_center, aspect_free,
	                  k_white);

	if (ringed || dragging_) {
		ctx->stop_using_ctx();
		if (ringed)
			draw_focus_ring(x0, y0);
		if (dragging_)
			OGL_framerect(std::min(drag_start_.first, drag_end_.first), std::min(drag_start_.second, drag_end_.second),
			              std::max(drag_start_.first, drag_end_.first), std::max(drag_start_.second, drag_end_.second),
			              k_white, 1);
		ctx->start_using_ctx();
	}
}
