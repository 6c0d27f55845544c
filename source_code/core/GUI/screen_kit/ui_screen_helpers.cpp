/*
 * Shared building blocks for screens made with gui_builder: action buttons whose disabled phases
 * reuse the label in a dimmed style, edit fields sized in characters, headed inline edits,
 * labelled drop-downs, checkboxes and block headers. START_centered_window and END_centered_window
 * must be called as a pair around the caller's content. The first opens a backdrop, two divs, a
 * frame and a packer, and the second closes them in reverse. pop_up_centered_small_window instead
 * hands an already built controller to the floating-window manager as a centred modal window that
 * fades in.
 */
#include "core/GUI/screen_kit/ui_screen_helpers.h"

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"

const char* const ui_screen_helpers::bullet = "\xE2\x80\xA2 ";

namespace {
// Style 56 names no font: the button dims its idle face for the disabled phases.
const gui_font_style k_disabled_style = static_cast<gui_font_style>(56);

gui_font_style st(int s) { return static_cast<gui_font_style>(s); }

void static_text(gui_builder& b, const std::string& text, int style, bool wrap)
{
	b.ADD_text_static(text, st(style));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(wrap);
}

// Phases 5 and 6 get the same label as the normal face, so disabling changes only the style and
// not the text.
void finish_btn(gui_builder& b, const std::string& label, int w1, int w2, const std::string& focus)
{
	b.PROP_button_set_phase_label(5, label, 0);
	b.PROP_button_set_phase_label(6, label, 0);
	b.PROP_button_set_phase_style(5, k_disabled_style);
	b.PROP_button_set_phase_style(6, k_disabled_style);
	b.PROP_button_set_width_minima(w1, w2);
	b.PROP_set_focus_res(focus);
}
}  // namespace

void ui_screen_helpers::add_minor_btn(gui_builder& b, const std::string& label, int id, int w1, int w2)
{
	b.ADD_action_button("button_minor.png", id, label, static_cast<gui_font_style>(32), false, true, aspect_free, true);
	finish_btn(b, label, w1, w2, "focus_res_minor.png");
}

void ui_screen_helpers::add_tertiary_btn(gui_builder& b, const std::string& label, int id, int w1, int w2)
{
	b.ADD_action_button("button_tertiary.png", id, label, static_cast<gui_font_style>(35), false, true, aspect_free,
	                    true);
	finish_btn(b, label, w1, w2, "focus_res_tertiary.png");
}

// The phase labels are left empty because a dynamic-text button asks its label from the controller
// by the button id.
void ui_screen_helpers::internal_build_btn_dynamic_text(gui_builder& b, const std::string& image, int id, int w1,
                                                        int w2, bool disableable, int style, const std::string& focus)
{
	b.ADD_action_button_dynamic_text(image, id, static_cast<gui_font_style>(style), disableable, true, aspect_free,
	                                 true);
	b.PROP_button_set_width_minima(w1, w2);
	b.PROP_button_set_phase_label(5, "", 0);
	b.PROP_button_set_phase_label(6, "", 0);
	b.PROP_button_set_phase_style(5, k_disabled_style);
	b.PROP_button_set_phase_style(6, k_disabled_style);
	b.PROP_set_focus_res(focus);
}

void ui_screen_helpers::add_minor_btn_dynamic_text(gui_builder& b, int id, bool disableable, int w1, int w2)
{
	// A disableable button gets its own image; the dim style for phases 5 and 6 is set in either
	// case.
	internal_build_btn_dynamic_text(b, disableable ? "button_minor_disableable.png" : "button_minor.png", id, w1, w2,
	                                disableable, 32, "focus_res_minor.png");
}

void ui_screen_helpers::add_tertiary_btn_dynamic_text(gui_builder& b, int id, bool disableable)
{
	internal_build_btn_dynamic_text(b, disableable ? "button_tertiary_disableable.png" : "button_tertiary.png", id, 15,
	                                10, disableable, 35, "focus_res_tertiary.png");
}

void ui_screen_helpers::add_icon_button(gui_builder& b, const std::string& image, int id, bool flag)
{
	b.ADD_action_button(image, id, "", static_cast<gui_font_style>(2), false, false, aspect_fit, flag);
	b.PROP_set_focus_res("focus_res_tertiary.png");
}

void ui_screen_helpers::add_edit_text(gui_builder& b, int id, float width_chars, bool flag)
{
	// Width is 8.5 per character plus 4, with the product truncated. 10 characters give 85 + 4 =
	// 89; 7.5 give 63.75, cut to 63, then 67.
	b.ADD_edit_text(id, static_cast<gui_font_type>(9), edit_scroll_one_line, static_cast<int>(width_chars * 8.5f) + 4,
	                flag, 4, false);
	b.PROP_edit_text_set_fg_color_inactive(53);
	b.PROP_edit_text_set_fg_color_active(53);
	b.PROP_edit_text_set_cursor_color(53);
	b.PROP_edit_text_set_highlight_color(54);
	b.PROP_edit_text_set_fg_color_highlight(72);
	b.PROP_set_focus_res("focus_res_tertiary.png");
}

void ui_screen_helpers::build_editable_inline_text(gui_builder& b, const std::string& heading,
                                                   const std::string& trailing, int id, float width_chars,
                                                   bool style_flag, bool edit_flag)
{
	b.START_packer("Heading and text label");
	// An empty heading adds nothing on the left, leaving the edit box and trailing text alone on
	// the right.
	if (!heading.empty()) {
		b.pack_left();
		b.START_frame(align_left, align_v_center, "Editable text heading");
		// style_flag picks the second style of each pair: 44 for the heading and 46 for the
		// trailing text.
		static_text(b, heading, style_flag ? 44 : 43, false);
		b.END_frame();
	}
	b.pack_right();
	b.START_row(align_right, align_v_center, "Editable text text box");
	add_edit_text(b, id, width_chars, edit_flag);
	if (!trailing.empty()) {
		b.ADD_spacer_h(8);
		static_text(b, trailing, style_flag ? 46 : 45, false);
	}
	b.END_row();
	b.END_packer();
}

void ui_screen_helpers::build_dropdown(gui_builder& b, const std::string& label, int id, float ratio)
{
	b.START_h_div(align_v_fill, "Dropdown container");
	// Each fill ratio applies to the child added after it, so the label takes ratio and the
	// drop-down the rest of 100. For example, ratio 40 gives 40 and 60.
	b.PROP_row_col_set_fill_ratio(ratio);
	b.START_frame(align_h_fill, align_v_center, "Usage label");
	// A long label (a translation) wraps in its share instead of running under the drop-down.
	static_text(b, label, 43, true);
	b.END_frame();
	b.PROP_row_col_set_fill_ratio(100 - ratio);
	b.ADD_dropdown_v11(id);
	b.PROP_set_focus_res("focus_res_tertiary.png");
	b.END_h_div();
}

namespace {
// Must follow a START_col and the header text: the two text properties apply to that text, and the
// column opened by the caller is closed here.
void block_header_rest(gui_builder& b)
{
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(false);
	b.ADD_placard_image_h("separator_hor_tight.png");
	b.ADD_spacer_v(8);
	b.END_col();
}
}  // namespace

void ui_screen_helpers::build_block_header(gui_builder& b, const std::string& text)
{
	b.START_col(align_h_fill, align_top, "Block header");
	b.PROP_row_col_set_padding(0, 0, 0, 8);
	b.ADD_text_static(text, st(29));
	block_header_rest(b);
}

// Same header, but the text is asked from the controller by text_id instead of being fixed.
void ui_screen_helpers::build_block_header(gui_builder& b, int text_id)
{
	b.START_col(align_h_fill, align_top, "Block header");
	b.PROP_row_col_set_padding(0, 0, 0, 8);
	b.ADD_text(text_id, st(29));
	block_header_rest(b);
}

void ui_screen_helpers::add_small_checkbox(gui_builder& b, const std::string& label, int id, const std::string& tip)
{
	b.START_frame(align_left, align_v_center, "Checkbox frame");
	b.ADD_toggle_button_std_text(label, id, st(42));
	b.PROP_set_focus_res("focus_res_checkbox.png");
	if (!tip.empty())
		b.PROP_set_help_tip(tip);
	b.END_frame();
}

// No frame is added here, unlike the id overload; the toggle's state goes through the binding.
void ui_screen_helpers::add_small_checkbox(gui_builder& b, const std::string& label,
                                           abstract_2_way_binding_provider* binding)
{
	b.ADD_toggle_button_std_text(label, binding, st(42));
	b.PROP_set_focus_res("focus_res_checkbox.png");
}

void ui_screen_helpers::START_centered_window(gui_builder& b, const std::string& title,
                                              const std::string& primary_label, int primary_id,
                                              const std::string& secondary_label, int secondary_id,
                                              const std::string& tertiary_label, int tertiary_id)
{
	// The window takes the middle 70 % x 50 % of its parent over a backdrop.
	b.START_h_div(align_v_fill, "Outer hdiv");
	b.PROP_add_decorator_solid_bkgnd(60, 1);
	b.PROP_row_col_set_fill_ratio(15);
	b.ADD_spacer();
	b.PROP_row_col_set_fill_ratio(70);
	b.START_v_div(align_h_fill, "Outer vdiv");
	b.PROP_row_col_set_fill_ratio(25);
	b.ADD_spacer();
	b.PROP_row_col_set_fill_ratio(50);
	b.START_frame(align_h_fill, align_v_fill, 16, 16, 16, 8, 0, "Centered window");
	b.PROP_add_decorator_rounded_solid_bkgnd(8, 62, 1);
	b.START_packer("Centered window inner packer");

	b.pack_top();
	build_block_header(b, title);

	// The bottom bar is built only when some id is positive. Within it, the tertiary button goes
	// on the left for any id of 0 or more, the secondary only with a label, and the primary
	// always, taking dynamic text when its label is empty.
	if (primary_id > 0 || secondary_id > 0 || tertiary_id > 0) {
		b.pack_bottom();
		b.START_packer("Bottom packer");
		if (tertiary_id >= 0) {
			b.pack_left();
			add_tertiary_btn(b, tertiary_label, tertiary_id, 15, 12);
			b.PROP_button_set_width_minima(60, 16);
		}
		b.pack_right();
		b.START_row(align_right, align_v_center, "Centered window buttons");
		b.PROP_row_col_set_padding(0, 0, 0, 0, 16);
		if (!secondary_label.empty()) {
			b.START_squisher(secondary_id);
			add_tertiary_btn(b, secondary_label, secondary_id, 15, 12);
			b.PROP_button_set_width_minima(60, 16);
			b.END_squisher();
		}
		if (!primary_label.empty())
			add_minor_btn(b, primary_label, primary_id, 15, 10);
		else
			add_minor_btn_dynamic_text(b, primary_id, false, 15, 10);
		b.PROP_button_set_width_minima(60, 16);
		b.END_row();
		b.END_packer();
		b.pack_bottom();
		b.ADD_spacer_v(8);
		b.ADD_placard_image_h("separator_hor_tight.png");
		b.ADD_spacer_v(8);
	}
	// The fill stays open: the caller adds its content here and then calls END_centered_window.
	b.pack_fill();
}

// Closes, in reverse, what START_centered_window opened, adding the trailing 25 and 15 spacers so
// each div's ratios sum to 100.
void ui_screen_helpers::END_centered_window(gui_builder& b)
{
	b.END_packer();
	b.END_frame();
	b.PROP_row_col_set_fill_ratio(25);
	b.ADD_spacer();
	b.END_v_div();
	b.PROP_row_col_set_fill_ratio(15);
	b.ADD_spacer();
	b.END_h_div();
}

void ui_screen_helpers::pop_up_centered_small_window(gui_widget_controller* c, int width, int height)
{
	if (!g_window_mgr)
		return;
	// Created hidden, so the size and centring mode are set before the window first appears.
	g_window_mgr->create_window(c, gui_floating_window_mgr::modal_layer, window_style_plain, false);
	// The origin is 0, so the rect carries only the size; pos_mode_center_monitor then places it.
	const int rect[4] = {0, 0, width, height};
	g_window_mgr->set_window_position(c, rect);
	g_window_mgr->set_window_positioning_mode(c, pos_mode_center_monitor, -1);
	// Fades in over 0.25 s, then the bounds are pulled inside the monitor.
	g_window_mgr->set_window_visible(c, true, effect_fade, 0.25f);
	g_window_mgr->ensure_bounds_fit_within_monitor(c);
	// Focus moves only if the controller names a default target; otherwise it is left where it is.
	if (gui_commander* target = c->get_default_focus_target())
		target->try_take_focus();
}
