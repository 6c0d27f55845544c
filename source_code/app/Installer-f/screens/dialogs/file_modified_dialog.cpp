/*
 * Builds the changed-file question: a centred window whose three bar buttons are replace, keep and
 * cancel. The wording depends on whether the file would be deleted or overwritten, the path
 * appears in a style of its own, and the apply-to-all check box is bound to
 * file_modified_apply_to_all. A press stores its command in pressed and ends the loop; keep is the
 * safe command for Escape and first focus.
 */
#include "app/Installer-f/screens/dialogs/file_modified_dialog.h"

#include "app/Installer-f/flows/questions.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/shell/text/translate.h"

namespace {
void line(gui_builder& b, const std::string& text, int style)
{
	b.ADD_text_static(text, static_cast<gui_font_style>(style));
	b.PROP_text_set_just(just_left);
	b.PROP_text_set_wrapping(true);
}
}  // namespace

file_modified_dialog::file_modified_dialog(const std::string& path, bool is_delete)
    : question_dialog("File modified dialog", file_conflict_keep)
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	// The answers sit in the window's bar, each button carrying its file_conflict command as its
	// id.
	ui_screen_helpers::START_centered_window(
	    b, UTL_translate_string("FILE CHANGES DETECTED"),
	    UTL_translate_string(is_delete ? "Delete the Old File" : "Overwrite the Old File"), file_conflict_replace,
	    UTL_translate_string("Keep the Old File"), file_conflict_keep, UTL_translate_string("Cancel the Installation"),
	    file_conflict_cancel);
	b.START_packer("File modified dialog inner container");
	b.pack_bottom();
	ui_screen_helpers::add_small_checkbox(b, UTL_translate_string("Do this for all files in this directory"),
	                                      bind_bool(&file_modified_apply_to_all));
	b.PROP_set_id(id_apply_to_all);
	b.pack_fill();
	b.START_v_scroll_controller();
	b.START_col(align_h_fill, align_top, "Text content");
	b.PROP_row_col_set_padding(0, 0, 0, 8, 8);
	line(b,
	     UTL_translate_string(is_delete ? "The installer is about to delete the file:"
	                                    : "The installer is about to install the file:"),
	     7);
	// The path gets style 3, setting it apart from the style-7 sentences around it.
	line(b, path, 3);
	line(b,
	     UTL_translate_string(is_delete ? "because we no longer use this file, but it appears you have modified it."
	                                    : "but it appears you have modified this file."),
	     7);
	line(b, UTL_translate_string("What would you like to do?"), 7);
	b.END_col();
	b.END_scroll_controller();
	b.END_packer();
	ui_screen_helpers::END_centered_window(b);
	b.finish();
	// Three long labels side by side: the bar's usual wide insets would make them overlap.
	for (int command : {file_conflict_replace, file_conflict_keep, file_conflict_cancel})
		if (gui_basic_button* btn = button(command))
			btn->set_width_minima(15, 12);
}

void file_modified_dialog::btn_command_received(int command)
{
	// pressed keeps file_conflict_keep unless one of the three answers arrives.
	if (!is_command(command))
		return;
	pressed = command;
	done_ = true;
}
