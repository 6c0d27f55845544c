/*
 * Builds the two-choice question: a centred window with the scrolling message above two rows,
 * continue first and abort second, each row a button beside its wrapped explanation. A press of
 * either records whether it was abort and ends the dialog's loop through done_. cmd_continue is
 * handed to question_dialog as the safe command, so Escape and first focus go to it.
 */
#include "app/Installer-f/screens/dialogs/abort_dialog.h"

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"

namespace {
gui_font_style st(int s) { return static_cast<gui_font_style>(s); }

void wrapped_text(gui_builder& b, const std::string& text)
{
	b.ADD_text_static(text, st(7));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(true);
}

// One choice: its button beside its explanation.
void choice_row(gui_builder& b, bool abort_row, const std::string& label, const std::string& detail)
{
	// Button and explanation split the row one to two: the fill ratios give the button a third of
	// the width.
	b.START_h_div(align_v_fill, "Btn container");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	b.PROP_row_col_set_fill_ratio(1);
	b.START_frame(align_h_fill, align_v_center, "Btn frame");
	// Abort gets the tertiary look and continue the minor look.
	if (abort_row)
		ui_screen_helpers::add_tertiary_btn(b, label, abort_dialog::cmd_abort, 200, 12);
	else
		ui_screen_helpers::add_minor_btn(b, label, abort_dialog::cmd_continue, 200, 10);
	b.END_frame();
	b.PROP_row_col_set_fill_ratio(2);
	b.START_frame(align_h_fill, align_v_center, "Msg frame");
	wrapped_text(b, detail);
	b.END_frame();
	b.END_h_div();
}
}  // namespace

abort_dialog::abort_dialog(const std::string& title, const std::string& message, const std::string& abort_label,
                           const std::string& abort_detail, const std::string& continue_label,
                           const std::string& continue_detail)
    : question_dialog("Abort dialog", cmd_continue)
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	ui_screen_helpers::START_centered_window(b, title, "", -1, "", -1, "", -1);
	b.START_packer("Cancel installation inner container");
	b.pack_bottom();
	b.START_col(align_h_fill, align_bottom, "Buttons");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	choice_row(b, false, continue_label, continue_detail);
	choice_row(b, true, abort_label, abort_detail);
	b.END_col();
	b.pack_fill();
	// An install error's text can be long: it scrolls rather than pushing the choices away.
	b.START_v_scroll_controller();
	wrapped_text(b, message);
	b.END_scroll_controller();
	b.END_packer();
	ui_screen_helpers::END_centered_window(b);
	b.finish();
}

void abort_dialog::btn_command_received(int command)
{
	if (!is_command(command))
		return;
	// Other commands are dropped above, so abort is true only for cmd_abort.
	abort = command == cmd_abort;
	done_ = true;
}
