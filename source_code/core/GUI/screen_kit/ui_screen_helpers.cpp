#include "core/GUI/screen_kit/ui_screen_helpers.h"

#include "core/GUI/builder/gui_builder.h"

const char* const ui_screen_helpers::bullet = "\xE2\x80\xA2 ";

namespace {
// Style 56 names no font: the button dims its idle face for the disabled phases.
const gui_font_style k_disabled_style = static_cast<gui_font_style>(56);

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
