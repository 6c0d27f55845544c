/*
 * Implements the button family: gui_basic_button draws, sizes and tracks presses for a widget
 * whose look is picked from seven phases. The subclasses say only whether they are enabled or on
 * and what a completed click does. A press is recorded on click_down when it lands in the
 * clickable area; a drag that becomes a swipe releases it and passes the event up. click_up fires
 * got_action_click only if the press is still inside and the button is enabled, and calls
 * got_up_click either way. Sizing and drawing call refresh_labels first, so labels fed by a
 * provider are current.
 */
#include "core/GUI/controls/gui_button.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_colors.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/font/OGL_styled_text.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/wmgr/wmgr_window.h"

namespace {
// getline splits on '\n', so "a\nb" gives two lines and a trailing newline adds no empty one. An
// empty label still yields one empty line.
std::vector<std::string> split_lines(const std::string& s)
{
	std::vector<std::string> out;
	std::stringstream in(s);
	std::string line;
	while (std::getline(in, line))
		out.push_back(line);
	if (out.empty())
		out.push_back(std::string());
	return out;
}

// Flat looks while the button art is missing: idle, pressed, hovered, on, on pressed, disabled x2.
const int k_flat_color[7] = {58, 57, 57, 57, 58, 61, 61};
// These pads are added to the minimum size only when there is no art.
const int k_flat_pad_h = 12, k_flat_pad_v = 8;
}  // namespace

gui_basic_button::gui_basic_button(int id, gui_widget* parent, const std::string& background,
                                   const std::string& focus_res, int frame_count, bool stretch, gui_font_style style,
                                   gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look)
    : gui_widget(id, parent, gui_widget_no_flags), bkgnd_(background), frames_(std::max(1, frame_count)),
      stretch_(stretch), aspect_(aspect), hover_look_(hover_look), whole_clickable_(whole_bounds_clickable)
{
	set_focus_res(focus_res);
	// The phases are set in ascending order, so phase 0 is set before any later phase falls back
	// to it.
	for (int p = 0; p < 7; ++p)
		set_phase_style(p, style);
	// With fewer than four frames, every phase shows frame 0.
	if (frames_ < 4)
		std::fill(frame_, frame_ + 7, 0);
}

void gui_basic_button::set_all_label(const std::string& label, int)
{
	for (auto& l : label_)
		l = label;
	inval_repack(repack_min_width | repack_min_height);
}

void gui_basic_button::set_phase_label(int phase, const std::string& label, int)
{
	// Phases outside 0..6 are ignored.
	if (phase < 0 || phase > 6)
		return;
	label_[phase] = label;
	inval_repack(repack_min_width | repack_min_height);
}

void gui_basic_button::set_phase_style(int phase, gui_font_style style)
{
	if (phase < 0 || phase > 6)
		return;
	gui_font_style_info info;
	font_style_from_enum(style, &info);
	// A style that names no font keeps the face of the idle look, dimmed, so a disabled button
	// still shows its label.
	if (info.main_font_type < 0 && phase > 0) {
		info = style_[0];
		info.main_color = color_grey_text;
	}
	style_[phase] = info;
	inval_repack(repack_min_width | repack_min_height);
}

void gui_basic_button::set_width_minima(int left, int right)
{
	inset_l_ = left, inset_r_ = right;
	inval_repack(repack_min_width | repack_min_height);
}

void gui_basic_button::reset_image_stack(int frame_count, const int frames[7], int label_icon_offset)
{
	frames_ = std::max(1, frame_count);
	// This copies exactly seven frame indices, one per phase.
	std::copy(frames, frames + 7, frame_);
	icon_offset_ = label_icon_offset;
	inval_repack(repack_min_width | repack_min_height);
}

// Priority is disabled, then on, then pressed, then hovered. Example: an enabled, on, pressed
// button is phase 4; a disabled on button is 6 whether pressed or not.
int gui_basic_button::current_phase()
{
	if (!is_enabled())
		return is_on() ? 6 : 5;
	if (is_on())
		return pressed_ ? 4 : 3;
	if (pressed_)
		return 1;
	if (hover_look_ && is_hovered())
		return 2;
	return 0;
}

void gui_basic_button::get_background_bounds(int* out)
{
	get_bounds(out);
	// An image that is not stretched sits at its natural size: centred, or at the left of a
	// check box's label.
	if (stretch_ || !gui_image_available(bkgnd_))
		return;
	// Example: bounds 0,0,100,40 and a 20-wide, 60-tall image with 3 frames give h=20,
	// l=(100-20)/2=40, b=(40-20)/2=10. The result is 40,10,60,30, clipped to the bounds.
	const int w = gui_resource_x(bkgnd_), h = gui_resource_y(bkgnd_) / frames_;
	const int l = icon_offset_ ? out[0] : (out[0] + out[2] - w) / 2;
	const int b = (out[1] + out[3] - h) / 2;
	const int img[4] = {l, b, l + w, b + h};
	gui_rect_intersect(img, bounds(), out);
}

void gui_basic_button::get_clickable_bounds(int* out)
{
	get_bounds(out);
	if (whole_clickable_)
		return;
	int bg[4];
	get_background_bounds(bg);
	// The art grows by 10 on each side and is clipped to the bounds; in the example above the
	// clickable area is 30,0,70,40.
	const int grown[4] = {bg[0] - 10, bg[1] - 10, bg[2] + 10, bg[3] + 10};
	gui_rect_intersect(grown, bounds(), out);
}

bool gui_basic_button::inside_clickable(float x, float y)
{
	int c[4];
	get_clickable_bounds(c);
	// The edges count as inside.
	return !(x < c[0] || x > c[2] || y < c[1] || y > c[3]);
}

gui_event_result gui_basic_button::click_down(float x, float y, int button, int clicks)
{
	swipe_.inform_click_down(x, y, button, clicks);
	// The click is eaten even when it misses, but pressed_ then stays false, so neither press
	// callback fires.
	pressed_ = inside_clickable(x, y);
	if (pressed_)
		got_down_click();
	return gui_ate_it;
}

gui_event_result gui_basic_button::click_drag(float x, float y, int button)
{
	swipe_.inform_click_drag(x, y, button);
	// A swipe releases the button without an action and hands the gesture up.
	if (swipe_.is_a_h_swipe(false) || swipe_.is_a_v_swipe(false)) {
		if (pressed_)
			got_up_click();
		pressed_ = false;
		swipe_.cancel_gesture();
		return gui_pass_it_up;
	}
	return gui_ate_it;
}

void gui_basic_button::click_up(float x, float y, int button)
{
	swipe_.inform_click_up(x, y, button);
	// The action fires before got_up_click, and only when the press both began and ended inside
	// while enabled.
	const bool fire = pressed_ && inside_clickable(x, y) && is_enabled();
	if (fire)
		got_action_click();
	got_up_click();
	pressed_ = false;
}

void gui_basic_button::click_cancel(int button)
{
	swipe_.inform_click_cancel(button);
	got_up_click();
	pressed_ = false;
}

gui_event_result gui_basic_button::cursor_adjust(float, float, mouse_cursor_type* c)
{
	if (!is_enabled() || !is_hovered())
		return gui_pass_it_up;
	*c = mc_button;
	return gui_ate_it;
}

int gui_basic_button::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Only space (virtual key 32 or ' ') is handled, and both its down and up are reported as
	// consumed. The action fires on key-down when enabled.
	if (vkey != 32 && ch != ' ')
		return 0;
	if ((flags & gui_key_down) && is_enabled())
		got_action_click();
	return 1;
}

void gui_basic_button::minimum_width(int& w)
{
	refresh_labels();
	const bool art = gui_image_available(bkgnd_);
	int img = art ? gui_resource_x(bkgnd_) : 0;
	int text = 0;
	// The widest line of any phase's label, measured in that phase's font, sets the text width.
	for (int p = 0; p < 7; ++p) {
		OGL_font* f = style_[p].get_main_font();
		if (!f)
			continue;
		for (const std::string& l : split_lines(label_[p]))
			text = std::max(text, static_cast<int>(std::ceil(f->measure_string(l))));
	}
	text += inset_l_ + inset_r_;
	if (!art)
		text += 2 * k_flat_pad_h;
	// With an icon offset the label sits beside the image, so both widths add. Example: a 50-wide
	// label with insets 4 and 4 and no art needs 50+8+24=82.
	if (icon_offset_)
		text += img + icon_offset_;
	w = std::max(img, text);
}

void gui_basic_button::minimum_height(int, int& h)
{
	refresh_labels();
	const bool art = gui_image_available(bkgnd_);
	// An image's height counts one frame cell, not the whole strip.
	int img = art ? gui_resource_y(bkgnd_) / frames_ : 0;  // one cell
	int block = 0;
	for (int p = 0; p < 7; ++p) {
		OGL_font* f = style_[p].get_main_font();
		// Unlike the width, the height skips empty labels.
		if (!f || label_[p].empty())
			continue;
		const int lines = static_cast<int>(split_lines(label_[p]).size());
		block = std::max(block, static_cast<int>(std::ceil(lines * f->get_minimum_height_for_aligned_text())));
	}
	if (!art)
		block += 2 * k_flat_pad_v;
	h = std::max(img, block);
}

void gui_basic_button::draw(OGL_draw_context* ctx, const int* b, const int* visible)
{
	// Disabled while holding focus (a final screen's Cancel): the focus moves up to the screen.
	if (has_focus() && !is_enabled())
		give_up_focus();
	refresh_labels();
	const int phase = current_phase();
	const float a = get_opacity();
	if (gui_image_available(bkgnd_)) {
		// An icon layout anchors the art at the start; otherwise the art is nine-sliced when
		// stretched and centred when not.
		const pos_t mode = icon_offset_ ? pos_start : stretch_ ? pos_nine_slice : pos_center;
		gui_plot_resource(ctx, bkgnd_, b[0], b[1], b[2], b[3], a, 0, frame_[phase], 1, frames_, mode,
		                  stretch_ ? pos_nine_slice : pos_center, aspect_, 72);
	} else if (!bkgnd_.empty()) {
		OGL_draw_rounded_box(ctx, b, 4, k_flat_color[phase], a);
	}
	const std::string& label = label_[phase];
	OGL_font* f = style_[phase].get_main_font();
	if (!label.empty() && f) {
		const std::vector<std::string> lines = split_lines(label);
		const float lh = f->get_minimum_height_for_aligned_text();
		const float block = lines.size() * lh;
		// This centres the block of lines vertically. Example: bounds 0..40 with two 12-high lines
		// give block 24 and top 32, so the lines sit in 20..32 and 8..20.
		float top = (b[1] + b[3]) * 0.5f + block * 0.5f;
		float x = (b[0] + b[2]) * 0.5f;
		just_t j = just_;
		if (icon_offset_) {
			// With an icon layout the label starts after the image width plus the offset and is
			// always left-justified.
			x = b[0] + (gui_image_available(bkgnd_) ? gui_resource_x(bkgnd_) : 0) + icon_offset_;
			j = just_left;
		} else if (just_ == just_left) {
			x = static_cast<float>(b[0] + inset_l_);
		} else if (just_ == just_right) {
			x = static_cast<float>(b[2] - inset_r_);
		}
		for (const std::string& l : lines) {
			const float y = f->aligned_y_for_box(top - lh, top);
			gui_draw_styled_text_no_wrap(ctx, &style_[phase], x, y, l, 0, static_cast<float>(b[2] - b[0]), j, a);
			top -= lh;
		}
	}
	draw_focus_if_necessary(ctx);
}

void gui_basic_button::draw_focus_if_necessary(OGL_draw_context* ctx)
{
	// The ring is drawn only when the button is focused and enabled and its focus art exists.
	if (!has_focus() || !is_enabled() || !has_focus_res() || !gui_image_available(get_focus_res()))
		return;
	int desktop[4], ring[4];
	wmgr_get_global_desktop_no_popouts(desktop);
	// Ring the art, not the slot the layout gave the button (a check box's box, not its label).
	get_background_bounds(ring);
	gui_plot_focus_ring(ctx, ring, desktop, get_focus_res());
}

gui_action_button::gui_action_button(int id, gui_widget* parent, const std::string& background,
                                     const std::string& focus_res, int frame_count, bool stretch, gui_font_style style,
                                     gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look,
                                     gui_command_provider* provider)
    : gui_basic_button(id, parent, background, focus_res, frame_count, stretch, style, aspect, whole_bounds_clickable,
                       hover_look),
      provider_(provider)
{
}

// Without a provider the button is always disabled and a click does nothing.
bool gui_action_button::is_enabled() { return provider_ ? provider_->is_cmnd_btn_enabled(id_) : false; }

void gui_action_button::got_action_click()
{
	if (provider_)
		provider_->btn_command_received(id_);
}

gui_action_button_dynamic_text::gui_action_button_dynamic_text(
    int id, gui_widget* parent, const std::string& background, const std::string& focus_res, int frame_count,
    bool stretch, gui_font_style style, gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look,
    gui_command_provider* commands, gui_text_provider* texts)
    : gui_action_button(id, parent, background, focus_res, frame_count, stretch, style, aspect, whole_bounds_clickable,
                        hover_look, commands),
      texts_(texts)
{
	// The button subscribes itself to its own id's text.
	if (texts_)
		texts_->text_subscribe(id, this, 0, 0);
}

// Without a text provider the labels stay as they were set.
void gui_action_button_dynamic_text::refresh_labels()
{
	if (!texts_)
		return;
	std::string t;
	texts_->get_text(id_, t);
	// Disabled looks show the same text, dimmed by their style.
	for (auto& l : label_)
		l = t;
}

gui_toggle_button::gui_toggle_button(int id, gui_widget* parent, const std::string& background,
                                     const std::string& focus_res, int frame_count, bool stretch, gui_font_style style,
                                     gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look,
                                     gui_controls_provider* provider, bool owns_provider)
    : gui_basic_button(id, parent, background, focus_res, frame_count, stretch, style, aspect, whole_bounds_clickable,
                       hover_look),
      provider_(provider), owns_(owns_provider)
{
}

gui_toggle_button::~gui_toggle_button()
{
	// The provider is deleted only when it was handed over as owned.
	if (owns_)
		delete provider_;
}

bool gui_toggle_button::is_enabled() { return provider_ && provider_->is_control_enabled(id_); }

// The value is truncated toward zero, so anything between -1 and 1 shows as off.
bool gui_toggle_button::is_on() { return provider_ && static_cast<int>(provider_->get_control_value(id_)) != 0; }

void gui_toggle_button::got_action_click()
{
	if (!provider_)
		return;
	// Any non-zero value counts as on for the flip, so 0.5 (shown off) becomes 0.
	const float next = provider_->get_control_value(id_) != 0 ? 0.0f : 1.0f;
	// The change is bracketed by begin and end so the provider sees one complete edit.
	provider_->begin_control_edit(id_);
	provider_->set_control_value(id_, next);
	provider_->end_control_edit(id_);
}

gui_radio_button::gui_radio_button(int id, gui_widget* parent, const std::string& background,
                                   const std::string& focus_res, int frame_count, bool stretch, gui_font_style style,
                                   gui_aspect_control_t aspect, bool whole_bounds_clickable, bool hover_look,
                                   gui_radio_button_provider* provider, int group)
    : gui_basic_button(id, parent, background, focus_res, frame_count, stretch, style, aspect, whole_bounds_clickable,
                       hover_look),
      provider_(provider), group_(group)
{
}

bool gui_radio_button::is_enabled() { return provider_ && provider_->is_rad_btn_enabled(group_, id_); }

// The button is on when its own id is the group's selected id.
bool gui_radio_button::is_on() { return provider_ && provider_->get_selected_rad_btn(group_) == id_; }

void gui_radio_button::got_action_click()
{
	if (provider_)
		provider_->set_selected_rad_btn(group_, id_);
}
