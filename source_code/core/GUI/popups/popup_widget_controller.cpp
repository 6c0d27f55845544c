/*
 * Builds and drives the standard popup. build_window lays out a title row, an optional button bar
 * and the subclass's content inside a mouse catcher. get_text, is_cmnd_btn_enabled and
 * btn_command_received answer the bar buttons by command id through the virtual getters. Confirm
 * or Cancel, by click or by Return or Escape, posts the matching listener postcard and dismisses
 * the popup unless dismiss_on_command is cleared. A file-wide counter holds the popups built and
 * not yet dismissed or deleted, and open_ keeps each popup's decrement to one.
 */
#include "core/GUI/popups/popup_widget_controller.h"

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/platform/input/WIN_keys.h"

namespace {
int s_open_popups = 0;

gui_font_style st(int s) { return static_cast<gui_font_style>(s); }

// One of the two bar buttons, its label asked from the popup by the command id.
void bar_button(gui_builder& b, const char* image, int command, int style, const char* focus)
{
	// The button's id is the command id, so its label comes from get_text and its enabled state
	// from is_cmnd_btn_enabled.
	b.ADD_action_button_dynamic_text(image, command, st(style), false, true, aspect_free, true);
	b.PROP_button_set_width_minima(60, 16);
	b.PROP_set_focus_res(focus);
}
}  // namespace

popup_widget_controller::popup_widget_controller(const std::string& title, const std::string& confirm_label,
                                                 const std::string& cancel_label, UTL_listener* listener,
                                                 long confirm_msg, long confirm_param, long cancel_msg,
                                                 long cancel_param, float)
    : gui_layout_widget_controller(title), title_(title), confirm_(confirm_label), cancel_(cancel_label),
      listener_(listener), confirm_msg_(confirm_msg), confirm_param_(confirm_param), cancel_msg_(cancel_msg),
      cancel_param_(cancel_param)
{
}

popup_widget_controller::~popup_widget_controller()
{
	// Deleted without being dismissed (its window manager went first): no longer open either.
	if (open_)
		--s_open_popups;
}

int popup_widget_controller::open_popups() { return s_open_popups; }

void popup_widget_controller::build_window()
{
	++s_open_popups;
	open_ = true;
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.START_mouse_catcher(&catcher_);
	b.START_frame(align_h_fill, align_v_fill, 16, 16, 16, 8, 0, "Popup frame");
	b.PROP_add_decorator_rounded_solid_bkgnd(8, 62, 1);
	b.START_packer("Popup packer");
	b.PROP_set_id(popup_id_packer);

	// Top and bottom are packed before the fill, so the content gets whatever height the title row
	// and button bar leave.
	b.pack_top();
	b.START_col(align_h_fill, align_top, "Popup top");
	b.START_packer("Popup title row");
	b.pack_right();
	build_screen_top_right(b);
	b.pack_fill();
	b.ADD_text(popup_id_title, st(29));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(false);
	b.END_packer();
	b.ADD_placard_image_h("separator_hor_tight.png");
	b.ADD_spacer_v(8);
	b.END_col();

	// The bar is built only when some button would show. has_confirm is also true with an empty
	// confirm label when a listener is set.
	if (has_cancel() || has_confirm()) {
		b.pack_bottom();
		b.START_col(align_h_fill, align_bottom, "Popup bottom");
		b.ADD_spacer_v(8);
		b.ADD_placard_image_h("separator_hor_tight.png");
		b.ADD_spacer_v(8);
		b.START_packer("Popup button bar");
		b.pack_right();
		b.START_row(align_right, align_v_center, "Popup buttons");
		b.PROP_row_col_set_padding(16, 0, 0, 0, 16);
		if (has_cancel())
			bar_button(b, "button_tertiary.png", popup_cmd_cancel, 35, "focus_res_tertiary_glow_only.png");
		if (has_confirm())
			bar_button(b, "button_minor.png", popup_cmd_confirm, 32, "focus_res_minor.png");
		b.END_row();
		b.pack_fill();
		build_screen_bottom_left(b);
		b.END_packer();
		b.END_col();
	}

	b.pack_fill();
	build_main_content_area(b);
	b.END_packer();
	b.END_frame();
	b.END_mouse_catcher();
	b.finish();
}

void popup_widget_controller::dismiss()
{
	if (open_) {
		open_ = false;
		--s_open_popups;
	}
	// The window goes at once; the controller itself is deleted at the end of a frame that
	// collects garbage, so a modal GUI-only frame (which does not) never frees it under its caller.
	if (g_window_mgr && g_window_mgr->has_window(this))
		g_window_mgr->destroy_window(this, destroy_delete_content);
	else
		schedule_delete();
}

// Labels are asked through the virtual getters on each request, so a subclass can change them
// while the popup is shown.
void popup_widget_controller::get_text(int id, std::string& out)
{
	switch (id) {
	case popup_id_title: out = get_title(); break;
	case popup_cmd_cancel: out = get_cancel(); break;
	case popup_cmd_confirm: out = get_confirm(); break;
	default: gui_layout_widget_controller::get_text(id, out); break;
	}
}

bool popup_widget_controller::is_cmnd_btn_enabled(int id)
{
	if (id == popup_cmd_cancel)
		return cancel_is_enabled();
	if (id == popup_cmd_confirm)
		return confirm_is_enabled();
	return gui_layout_widget_controller::is_cmnd_btn_enabled(id);
}

void popup_widget_controller::btn_command_received(int id)
{
	if (id != popup_cmd_cancel && id != popup_cmd_confirm)
		return gui_layout_widget_controller::btn_command_received(id);
	// The postcard takes the listener, message and parameter from the members before dismiss() may
	// destroy the window. It is sent afterwards, so the listener hears it with the popup already
	// closed.
	const bool confirm = id == popup_cmd_confirm;
	UTL_postcard card(listener_, confirm ? confirm_msg_ : cancel_msg_, confirm ? confirm_param_ : cancel_param_);
	if (dismiss_on_command)
		dismiss();
	card.send();
}

int popup_widget_controller::handle_keyboard_input(int ch, int vkey, int flags)
{
	if (flags & gui_key_down) {
		bool want_confirm = WIN_is_return_vkey(vkey);
		// Escape (27) cancels when a cancel button is shown and enabled. Otherwise it confirms
		// only if escape_may_confirm is set; with no cancel label and that flag true, Escape acts
		// like Return.
		if (vkey == 27) {
			if (has_cancel() && cancel_is_enabled()) {
				btn_command_received(popup_cmd_cancel);
				return 1;
			}
			want_confirm = escape_may_confirm;
		}
		if (want_confirm && has_confirm() && confirm_is_enabled()) {
			btn_command_received(popup_cmd_confirm);
			return 1;
		}
	}
	// Keys not used here, such as key-up or a Return while confirm is disabled, go on to the base
	// class.
	return gui_layout_widget_controller::handle_keyboard_input(ch, vkey, flags);
}
