#include "core/GUI/help/help_class.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/help/help_tip_wc.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/platform/wmgr/wmgr_input_record.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/shell/shell/app_clock.h"

help_class help;

// Nine line feeds: no widget's tip, so it stands for "the widgets were not asked yet".
const char* const help_class::k_not_asked = "\n\n\n\n\n\n\n\n\n";

namespace {
const gui_window_layer k_tip_layer = 3;
const float k_fade = 0.5f;
const double k_rest = 1.0, k_key_hold_off = 3.0;

// Hot spots of the cursor images, x from the left and y from the bottom row, types 3 to 24.
const int k_hot_spots[22][2] = {{31, 14}, {15, 14}, {15, 14}, {31, 18}, {15, 18}, {15, 18}, {32, 23}, {16, 23},
                                {16, 23}, {9, 24},  {9, 4},   {9, 19},  {32, 9},  {19, 8},  {12, 8},  {15, 19},
                                {12, 18}, {16, 11}, {16, 18}, {20, 20}, {16, 17}, {16, 17}};
}  // namespace

WIN_cursor_handle help_class::load_cursor(mouse_cursor_type type, bool dragging)
{
	const std::string name = std::string(mouse_cursor_to_string(type)) + (dragging ? "_dragging" : "") + ".png";
	xmap_class file("RESOURCE:" + name);
	WIN_cursor_handle cursor = nullptr;
	if (file.is_open()) {
		unsigned char* pixels = nullptr;
		TEX_image_desc desc;
		if (TEX_load_png(name, file, pixels, TEX_fmt_rgba, 0, false, png_alpha_keep, desc, nullptr)) {
			const bool known = type >= 3 && type <= 24;
			cursor = WIN_create_custom_cursor(desc.width, desc.height, desc.row_padding, pixels,
			                                  known ? k_hot_spots[type - 3][0] : 0, known ? k_hot_spots[type - 3][1] : 0);
		}
		free(pixels);
	}
	file.close();
	return cursor;
}

help_class::~help_class()
{
	for (auto& [key, cursor] : cursors_)
		if (cursor)
			WIN_destroy_custom_cursor(cursor);
}

void help_class::preload_all_cursors()
{
	for (int t = 3; t <= 24; ++t)
		cursors_[{t, false}] = load_cursor(static_cast<mouse_cursor_type>(t), false);
	cursors_[{mc_handle, true}] = load_cursor(mc_handle, true);
}

mouse_cursor_type help_class::cursor_for(mouse_cursor_type asked, float x, float y, int width)
{
	const bool corner = y >= 0 && y <= 15 && x >= width - 15 && x <= width;
	return corner ? mc_default : asked;
}

void help_class::cursor_per_frame(int)
{
	if (cursors_.empty())
		preload_all_cursors();
	// Every frame starts from the arrow (the legacy alert windows too); the widgets may ask more.
	mouse_cursor_type asked = mc_default;
	gui_event_dispatcher::event_cursor_adjust(mnw.x, mnw.y, &asked);
	const mouse_cursor_type type =
	    cursor_for(asked, mnw.x, mnw.y, static_cast<int>(wins.win_width / *wins.backing_scale));
	const bool hide = type == mc_plugin || type == mc_hidden;
	if (hide && WIN_cursor_is_visible())
		WIN_hide_cursor();
	else if (!hide && !WIN_cursor_is_visible())
		WIN_show_cursor();
	const bool dragging = mnw.left_held && type == mc_handle;
	if (type == applied_type_ && dragging == applied_dragging_)
		return;
	applied_type_ = type, applied_dragging_ = dragging;
	++cursor_changes_;
	if (type == mc_default)
		WIN_set_cursor_to_arrow();
	else if (type != mc_plugin && type != mc_hidden)
		WIN_set_cursor_custom(cursors_[{type, dragging}]);
}

bool help_class::tip_shown() const { return tip_wc_ && g_window_mgr && g_window_mgr->window_is_visible(tip_wc_); }

int help_class::tip_width(int tw, int lines_at_300)
{
	if (tw < 300)
		return tw + 16;
	return lines_at_300 < 4 ? 316 : 416;
}

void help_class::place_tip(const int* m, float mx, float my, int w, int h, int* tip, int* anchor, int* inverted)
{
	const float y_max = static_cast<float>(m[3] - h - 10);
	const bool above = my <= y_max;
	const float y0 = above ? my + 8 : my - h - 20;
	const float y = y0 < m[1] + 10 ? m[1] + 10 : std::min(y_max, y0);
	const float x0 = mx - w / 2.0f;
	const float x = x0 < m[0] + 10 ? m[0] + 10 : std::min(static_cast<float>(m[2] - w - 10), x0);
	tip[0] = static_cast<int>(x), tip[1] = static_cast<int>(y);
	tip[2] = static_cast<int>(x + w), tip[3] = static_cast<int>(y + h);
	// The 10 x 4 anchor follows the mouse's x, its ends at least 4 inside the box.
	const float ax = mx - 5 < tip[0] + 4 ? tip[0] + 4 : std::min(static_cast<float>(tip[2] - 14), mx - 5);
	const int ay0 = above ? tip[1] - 4 : tip[3];
	const int ay = ay0 < m[1] + 10 ? m[1] + 10 : ay0;
	anchor[0] = static_cast<int>(ax), anchor[1] = ay, anchor[2] = static_cast<int>(ax + 10), anchor[3] = ay + 4;
	*inverted = above ? 0 : 1;
}

void help_class::set_help_tip_positioning()
{
	if (!tip_wc_ || !g_window_mgr)
		return;
	// Floating windows live on the desktop, so it is the monitor the tip must stay inside.
	int monitor[4];
	g_window_mgr->desktop()->get_bounds(monitor);
	OGL_font* f = tip_wc_->style().get_main_font();
	const int tw = f ? static_cast<int>(std::ceil(f->measure_string(shown_))) : 0;
	const int w = tip_width(tw, f ? f->get_line_count(shown_, 300) : 1);
	// Lines as the box shows them: its text is 16 narrower than the box (padding 8 a side), so a
	// count at the box's own width left a two-line tip one line tall.
	const int lines = f ? std::max(1, f->get_line_count(shown_, static_cast<float>(w - 16))) : 1;
	const int h = static_cast<int>(lines * (f ? f->get_line_height() : 0)) + 8;
	int tip[4], anchor[4];
	place_tip(monitor, mnw.x, mnw.y, w, h, tip, anchor, &anchor_wc_->inverted);
	g_window_mgr->set_window_position(tip_wc_, tip);
	g_window_mgr->set_window_position(anchor_wc_, anchor);
}

void help_class::mouse_help_per_wind(int window)
{
	if (!g_window_mgr)
		return;
	const double now = xtim.real_time;
	if (!started_) {
		started_ = true;
		tip_ = k_not_asked;
		last_activity_ = now;
		last_x_ = mnw.x, last_y_ = mnw.y, last_left_ = mnw.left_held;
	}
	// Mouse activity: a move of more than half a unit, or the left button going down.
	if (std::fabs(mnw.x - last_x_) > 0.5f || std::fabs(mnw.y - last_y_) > 0.5f || (mnw.left_held && !last_left_))
		last_activity_ = now;
	last_x_ = mnw.x, last_y_ = mnw.y, last_left_ = mnw.left_held;
	if (mnw.key_went_down) {
		last_key_ = now;
		mnw.key_went_down = 0;
	}
	// The cursor needs the system's window; headless frames have none.
	if (wmgr_get_main_window())
		cursor_per_frame(window);

	if (now - last_activity_ > k_rest && now - last_key_ > k_key_hold_off) {
		// Asked once per rest: the answer stands until the mouse moves.
		if (tip_ == k_not_asked)
			gui_event_dispatcher::event_help_tip(mnw.x, mnw.y, &tip_);
		if (tip_ == k_not_asked)
			tip_.clear();
		if (tip_.empty())
			return;
		if (!tip_wc_) {
			tip_wc_ = new help_tip_wc(&shown_);
			anchor_wc_ = new help_tip_anchor_wc();
			g_window_mgr->create_window(tip_wc_, k_tip_layer, window_style_plain, false);
			g_window_mgr->create_window(anchor_wc_, k_tip_layer, window_style_plain, false);
		}
		shown_ = tip_;
		set_help_tip_positioning();
		g_window_mgr->set_window_visible(tip_wc_, true, effect_fade, k_fade);
		g_window_mgr->set_window_visible(anchor_wc_, true, effect_fade, k_fade);
	} else {
		tip_ = k_not_asked;
		if (tip_wc_ && g_window_mgr->window_is_visible(tip_wc_)) {
			g_window_mgr->set_window_visible(tip_wc_, false, effect_fade, k_fade);
			g_window_mgr->set_window_visible(anchor_wc_, false, effect_fade, k_fade);
		}
	}
}
