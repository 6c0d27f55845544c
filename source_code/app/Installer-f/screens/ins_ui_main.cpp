#include "app/Installer-f/screens/ins_ui_main.h"

#include <cmath>

#include "app/Installer-f/wizard/wizard_collection.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/window/WIN_window.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/shell/text/translate.h"

namespace {
ins_ui_main::settings_opener s_settings = nullptr;
const int k_rows = 10;
// The step list's width: a quarter of the first window size (800 wide) less its margins.
const int k_step_list_width = 181;

gui_font_style st(int s) { return static_cast<gui_font_style>(s); }
}  // namespace

void ins_ui_main::set_settings_opener(settings_opener fn) { s_settings = fn; }

ins_ui_main::ins_ui_main(wizard_func* first_step) : gui_layout_widget_controller("Installer UI main"), driver_(this)
{
	screen_.reset();
	build();
	driver_.open_first(first_step);
}

ins_ui_main::~ins_ui_main() { driver_.set_host(nullptr); }

void ins_ui_main::build()
{
	using H = ui_screen_helpers;
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_packer("Installer stack outer container");
	b.PROP_add_decorator_solid_bkgnd(62, 1);
	b.pack_left();
	b.ADD_spacer_h(18);
	b.pack_right();
	b.ADD_spacer_h(18);

	b.pack_top();
	b.START_packer("Top row");
	top_part_ = b.last();
	b.pack_right();
	b.START_squisher(ins_id_settings);
	H::add_icon_button(b, "button_settings_gray.png", ins_id_settings, false);
	b.PROP_set_help_tip("Open the installer options");
	b.END_squisher();
	b.pack_left();
	b.START_frame(align_left, align_top, 0, 8, 0, 18, 0, "Step inner container");
	b.ADD_image_static("logo_ins.png", pos_start, pos_center, 1, aspect_fit, false);
	b.END_frame();
	b.END_packer();
	b.ADD_placard_image_h("separator_hor_tight.png");
	b.ADD_spacer_v(8);

	b.pack_bottom();
	b.START_col(align_h_fill, align_v_fill, "Stack bottom");
	bottom_part_ = b.last();
	b.PROP_row_col_set_padding(0, 18, 0, 0, 8);
	b.ADD_placard_image_h("separator_hor_tight.png");
	b.START_packer("Bottom buttons");
	b.pack_left();
	H::add_tertiary_btn(b, tr("Cancel Installation"), ins_id_cancel, 100, 15);
	b.ADD_spacer_h(8);
	b.pack_right();
	b.START_switcher(ins_id_continue_look);
	// The default button shows itself by its look; like any other it wears a ring only with focus.
	H::add_minor_btn_dynamic_text(b, ins_id_continue, true, 100, 15);
	// The window gives the inactive look no text; it still reads as the button it stands for, dimmed.
	H::add_minor_btn(b, tr("Continue"), ins_id_continue_inactive, 100, 15);
	b.END_switcher();
	b.ADD_spacer_h(8);
	b.START_switcher(ins_id_back_look);
	H::add_tertiary_btn(b, tr("Back"), ins_id_back, 100, 15);
	H::add_tertiary_btn(b, tr("Back"), ins_id_back_inactive, 100, 15);
	b.END_switcher();
	b.END_packer();
	b.END_col();

	b.pack_fill();
	// The step list has a fixed width rather than a share of the window: as a share, a long step
	// title widened the body, and so the window, along with it.
	b.START_frame(align_h_fill, align_v_fill, 0, 8, 0, 8, 0, "Installer left/right columns");
	b.START_packer("Installer columns");
	b.pack_left();
	b.START_col(align_h_fill, align_v_fill, "Steps list");
	b.ADD_spacer_h(k_step_list_width);
	for (int row = 0; row < k_rows; ++row)
		build_wizard_step(b, row);
	b.END_col();
	b.ADD_spacer_h(40);
	b.pack_fill();
	b.START_packer("Body container");
	content_part_ = b.last();
	b.pack_top();
	b.START_col(align_h_fill, align_v_fill, "Body container");
	b.ADD_text(bind_string(&screen_.title), st(29));
	b.START_squisher(ins_id_message);
	b.START_frame(align_h_fill, align_v_fill, 0, 16, 0, 8, 0, "Msg 1 frame");
	b.ADD_text(bind_string(&screen_.message), st(7));
	b.END_frame();
	b.END_squisher();
	for (int i = 0; i < k_rows; ++i) {
		b.START_squisher(ins_id_menu_row + i);
		b.START_frame(align_left, align_v_fill, 0, 8, 0, 0, 0, "Btn frame");
		H::add_minor_btn_dynamic_text(b, ins_id_menu_row + i, false, 270, 10);
		b.END_frame();
		b.END_squisher();
	}
	b.END_col();
	b.pack_bottom();
	// The step's own button keeps one place above the progress, whatever the message above says:
	// Pause and Resume must not move between two clicks.
	b.START_col(align_h_fill, align_v_fill, "Bottom of body");
	b.START_squisher(ins_id_action);
	b.START_frame(align_left, align_v_fill, 0, 12, 0, 0, 0, "Action frame");
	H::add_minor_btn_dynamic_text(b, ins_id_action, false, 170, 10);
	b.END_frame();
	b.END_squisher();
	b.START_squisher(ins_id_progress_area);
	b.START_col(align_h_fill, align_v_fill, "Progress bar");
	b.ADD_text(bind_string(&screen_.progress_text), st(7));
	b.ADD_spacer_v(8);
	b.ADD_slider(ins_id_progress, "slider_handle_empty.png", "slider_bg_graph.png", "", "slider_fg_h_hover.png", "",
	             false, 100);
	b.END_col();
	b.END_squisher();
	b.END_col();
	b.pack_fill();
	b.ADD_wc_placeholder(0);
	b.END_packer();
	b.END_packer();
	b.END_frame();
	b.END_packer();
	b.finish();
}

void ins_ui_main::build_wizard_step(gui_builder& b, int row)
{
	b.START_squisher(row + ins_id_step_row);
	b.START_frame(align_h_fill, align_v_fill, 0, 8, 0, 0, 0, "Step inner container");
	b.START_switcher(row + ins_id_step_look);
	build_wizard_step_inner(b, row, row + ins_id_step_hilite, 61, 43);
	build_wizard_step_inner(b, row, row + ins_id_step_plain, 59, 11);
	b.END_switcher();
	b.END_frame();
	b.END_squisher();
}

void ins_ui_main::build_wizard_step_inner(gui_builder& b, int row, int id, int colour, int style)
{
	b.START_frame(align_h_fill, align_v_fill, 10, 12, 10, 12, 0, "Step inner container");
	b.PROP_set_id(id);
	b.PROP_add_decorator_rounded_solid_bkgnd(4, colour, 1);
	b.START_packer("Step text");
	b.pack_left();
	b.START_squisher(row + ins_id_step_check);
	b.ADD_image_static("icon_check_sm.png", pos_center, pos_center, 1, aspect_fit, false);
	b.END_squisher();
	b.pack_fill();
	b.START_frame(align_h_fill, align_v_center, 0, 4, 0, 4, 0, "Wizard step label");
	b.ADD_text(row + ins_id_step_row, st(style));
	b.PROP_text_set_just(just_center);
	// A title longer than the list is wide takes a second line: the list keeps its width (the
	// map beside it needs the rest of the 800 pixels), and only that row grows taller.
	b.PROP_text_set_wrapping(true);
	b.END_frame();
	b.END_packer();
	b.END_frame();
}

void ins_ui_main::pre_per_frame()
{
	wizard_func* cur = driver_.current();
	if (!cur)
		return;
	driver_.step_list(titles_, index_);
	driver_.run_frame();
	// The bindings watch this copy; assignment keeps its strings where they are.
	screen_ = driver_.screen();
	// A step may have changed during go(): the list follows the new one.
	driver_.step_list(titles_, index_);
	keep_window_min_size();
}

void ins_ui_main::keep_window_min_size()
{
	// The window may not become smaller than what its content needs (buttons would overlap).
	gui_widget* root = get_root_widget();
	skyvane_window* main = wmgr_get_main_window();
	if (!root || !main || !main->platform_window)
		return;
	int w = 0, h = 0;
	root->get_minimum_width(w);
	root->get_minimum_height(w, h);
	// Logical units to the window's device pixels.
	w = static_cast<int>(std::ceil(w * wmgr_get_backing_scale()));
	h = static_cast<int>(std::ceil(h * wmgr_get_backing_scale()));
	// Without a window manager nothing stops a resize below the minimum: grow back then too.
	if (w == min_size_[0] && h == min_size_[1] && wins.win_width >= w && wins.win_height >= h)
		return;
	min_size_[0] = w, min_size_[1] = h;
	WIN_ogl_window_set_min_size(main->platform_window, w, h);
}

void ins_ui_main::request_wizard_change(wizard_func* target, ins_btn_type cause)
{
	driver_.request_wizard_change(target, cause);
}

void ins_ui_main::replace_body(wizard_func* new_step)
{
	if (body_) {
		remove_sub_widget_controller(0, body_);
		body_->schedule_delete();
		body_ = nullptr;
	}
	// A new screen: Tab starts in its content again, not after the button that led here.
	if (is_in_focus_chain())
		try_take_focus();
	if (!new_step)
		return;
	body_ = new_step->build_screen_body();
	if (body_)
		add_sub_widget_controller(0, body_);
}

void ins_ui_main::quit() { WIN_quit_app(); }

void ins_ui_main::get_text(int id, std::string& out)
{
	out.clear();
	if (id == ins_id_continue)
		out = UTL_translate_string(screen_.next_step == wiz_target_quit ? "Quit" : "Continue");
	else if (id >= ins_id_step_row && id < ins_id_step_row + k_rows) {
		const size_t i = static_cast<size_t>(id - ins_id_step_row);
		if (i < titles_.size())
			out = titles_[i];
	} else if (id >= ins_id_menu_row && id < ins_id_menu_row + k_rows) {
		const size_t i = static_cast<size_t>(id - ins_id_menu_row);
		if (i < screen_.choice_labels.size())
			out = screen_.choice_labels[i];
	} else if (id == ins_id_action) {
		out = screen_.action_label;
	}
}

float ins_ui_main::get_control_value(int id)
{
	const bool quit_next = screen_.next_step == wiz_target_quit;
	if (id == ins_id_message)
		return screen_.message.empty() ? 0.0f : 1.0f;
	if (id >= ins_id_step_row && id < ins_id_step_row + k_rows)
		return id - ins_id_step_row < static_cast<int>(titles_.size()) ? 1.0f : 0.0f;
	if (id >= ins_id_step_check && id < ins_id_step_check + k_rows)
		return id - ins_id_step_check < index_ ? 1.0f : 0.0f;
	if (id >= ins_id_step_look && id < ins_id_step_look + k_rows) {
		const int row = id - ins_id_step_look;
		return static_cast<float>(row == index_ ? ins_id_step_hilite + row : ins_id_step_plain + row);
	}
	if (id >= ins_id_menu_row && id < ins_id_menu_row + k_rows)
		return id - ins_id_menu_row < static_cast<int>(screen_.choice_labels.size()) ? 1.0f : 0.0f;
	switch (id) {
	case ins_id_action: return screen_.action_label.empty() ? 0.0f : 1.0f;
	case ins_id_progress: return screen_.progress;
	case ins_id_progress_area: return screen_.progress > 0 ? 1.0f : 0.0f;
	case ins_id_cancel: return quit_next ? 0.0f : 1.0f;
	case ins_id_settings: return screen_.show_settings && !quit_next ? 1.0f : 0.0f;
	case ins_id_back_look: return static_cast<float>(screen_.back_step ? ins_id_back : ins_id_back_inactive);
	case ins_id_back:
	case ins_id_back_inactive: return screen_.back_step ? 1.0f : 0.0f;
	case ins_id_continue_look:
		return static_cast<float>(screen_.next_step ? ins_id_continue : ins_id_continue_inactive);
	case ins_id_continue:
	case ins_id_continue_inactive: return screen_.next_step ? 1.0f : 0.0f;
	default: return 0.0f;
	}
}

bool ins_ui_main::is_cmnd_btn_enabled(int id)
{
	switch (id) {
	case ins_id_cancel: return screen_.next_step != wiz_target_quit;
	case ins_id_back:
	case ins_id_back_inactive: return screen_.back_step != nullptr;
	case ins_id_continue:
	case ins_id_continue_inactive: return screen_.next_step != nullptr;
	default: return true;
	}
}

void ins_ui_main::btn_command_received(int id)
{
	if (id >= ins_id_menu_row && id < ins_id_menu_row + k_rows) {
		driver_.press_choice(id - ins_id_menu_row);
		return;
	}
	switch (id) {
	case ins_id_cancel: driver_.press_cancel(); break;
	case ins_id_settings:
		if (s_settings)
			s_settings(this);
		break;
	case ins_id_back: driver_.press_back(); break;
	case ins_id_continue: driver_.press_continue(); break;
	case ins_id_action: driver_.press_action(); break;
	default: break;
	}
}

std::vector<gui_widget*> ins_ui_main::tab_order() const { return {content_part_, bottom_part_, top_part_}; }

gui_widget* ins_ui_main::first_tab_stop()
{
	for (gui_widget* w : gui_tab_stops(tab_order()))
		if (w->has_focus() || w->try_take_focus())
			return w;
	return nullptr;
}

void ins_ui_main::press_on_empty_part()
{
	// Focus never rests on nothing after a press: it goes where Tab would start.
	first_tab_stop();
}

int ins_ui_main::handle_keyboard_input(int, int vkey, int flags)
{
	// The step's content comes first, then the buttons below it, then the gear above.
	if (vkey == 9) {
		if (flags & gui_key_down)
			gui_tab_std_nav_handler((flags & gui_key_shift) != 0, tab_order());
		return 1;
	}
	if (!(flags & gui_key_down))
		return 0;
	if (WIN_is_return_vkey(vkey) && is_cmnd_btn_enabled(ins_id_continue)) {
		btn_command_received(ins_id_continue);
		return 1;
	}
	if (vkey == 27 && is_cmnd_btn_enabled(ins_id_back)) {
		btn_command_received(ins_id_back);
		return 1;
	}
	return gui_layout_widget_controller::handle_keyboard_input(0, vkey, flags);
}
