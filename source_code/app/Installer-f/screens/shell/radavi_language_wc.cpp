/*
 * Builds a modal language chooser whose radio buttons read and write the current language index
 * directly; it ends when Set Language or Return is pressed.
 */
#include "app/Installer-f/screens/shell/radavi_language_wc.h"

#include <algorithm>
#include <vector>

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/platform/input/WIN_keys.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/text/lang_table.h"
#include "core/shell/text/translate.h"

namespace {
enum { group_lang = 0, id_set_language = 1 };
}

radavi_language_wc::radavi_language_wc() : gui_synchronous_widget_controller("RADAVI language WC")
{
	gui_builder b(this, &g_pln_theme, 1.0f);
	ui_screen_helpers::START_centered_window(b, tr("SELECT LANGUAGE"), tr("Set Language"), id_set_language, "", -1,
	                                         "", -1);
	// The first column takes ceil(n / 2) of the offered languages.
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	// With n = 5, first = 3: the left column gets languages 0 to 2 and the right column gets 3 and
	// 4.
	const int n = static_cast<int>(langs.size()), first = (n + 1) / 2;
	b.START_h_div(align_v_fill, "Language radio button columns");
	for (int c = 0; c < 2; ++c) {
		b.PROP_row_col_set_fill_ratio(50);
		b.START_col(align_h_fill, align_top, "Languages radio column");
		b.PROP_row_col_set_padding(0, 0, 0, 0, 4);
		// Each button's value is the language's index, which set_selected_rad_btn passes on
		// unchanged.
		for (int i = c ? first : 0; i < (c ? n : first); ++i)
			b.ADD_radio_button_std_text(UTL_lang_get_button(langs[i]), group_lang, langs[i],
			                            static_cast<gui_font_style>(0), "focus_res_radio.png");
		b.END_col();
	}
	b.END_h_div();
	ui_screen_helpers::END_centered_window(b);
	b.finish();
}

void radavi_language_wc::set_selected_rad_btn(int group, int value)
{
	// The choice is stored at once, before Set Language is pressed; other groups are ignored.
	if (group == group_lang)
		UTL_set_lang_index(value);
}

// Any other group answers -1.
int radavi_language_wc::get_selected_rad_btn(int group) { return group == group_lang ? UTL_get_lang_index() : -1; }

void radavi_language_wc::btn_command_received(int id)
{
	if (id == id_set_language)
		done_ = true;
}

int radavi_language_wc::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Only Return ends the chooser from the keyboard; other keys go to the base controller.
	if ((flags & gui_key_down) && WIN_is_return_vkey(vkey)) {
		done_ = true;
		return 1;
	}
	return gui_synchronous_widget_controller::handle_keyboard_input(ch, vkey, flags);
}
