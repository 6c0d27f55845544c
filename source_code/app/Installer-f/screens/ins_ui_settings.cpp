/*
 * Builds the settings popup and answers its controls. Each dropdown, radio, switcher and text
 * query is routed by the ids below to a global setting, so every edit goes straight into that
 * setting and is read back from it. open() pops a popup up centred, and ins_ui_settings_install
 * hands open() to the main window as its settings opener.
 */
#include "app/Installer-f/screens/ins_ui_settings.h"

#include <cmath>
#include <vector>

#include "app/Installer-f/screens/ins_ui_main.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/screen_kit/ui_screen_helpers.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/rate_limit_setting.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/lang_table.h"
#include "core/shell/text/translate.h"

namespace {
// id_restart is both the switcher's id and the id of the notice inside it.
enum { id_os = 0, group_lang = 1, id_restart = 3, id_proxy = 4, id_max_rate = 5 };
// The language radio buttons are valued index + 2.
const int k_lang_value = 2;

struct os_item {
	const char* label;
	int target_os;
};
// The dropdown index follows this table's order, and the handlers map it to target_os and back
// through the table, so the index and the stored value differ.
const os_item k_os_items[] = {{tr_mark("Windows"), 2}, {tr_mark("macOS"), 1}, {tr_mark("Linux"), 3}};
const int k_os_count = 3;

gui_font_style st(int s) { return static_cast<gui_font_style>(s); }
}  // namespace

ins_ui_settings::ins_ui_settings()
    : popup_widget_controller(tr("INSTALLER SETTINGS"), tr("Done"), "", nullptr, 0, 60, 0, 0, 0.0f)
{
	// Called in this constructor's body, where virtual calls already reach this class's overrides
	// such as build_main_content_area.
	build_window();
}

void ins_ui_settings::open() { ui_screen_helpers::pop_up_centered_small_window(new ins_ui_settings(), 600, 350); }

void ins_ui_settings::build_main_content_area(gui_builder& b)
{
	using H = ui_screen_helpers;
	b.START_col(align_h_fill, align_v_fill, "Installer settings popup inner container");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	H::build_dropdown(b, tr("Operating system to download Skyvane for"), id_os, 60);
	b.ADD_text_static(tr("This can be useful if you want to install Skyvane on this computer and copy the entire "
	                     "Skyvane folder to another computer (maybe one without a disc drive or internet access)."),
	                  st(7));
	b.PROP_row_col_set_fill_ratio(1);
	b.ADD_spacer();
	b.PROP_row_col_set_fill_ratio(0);

	// The offered languages fill the first column first, ceil(n / 3) to a column.
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	const int n = static_cast<int>(langs.size());
	// Integer ceiling of n / 3: seven languages give 3 per column, so the columns hold indices
	// 0-2, 3-5 and 6. With none, every column stays empty.
	const int per_column = (n + 2) / 3;
	b.START_h_div(align_v_fill, "Languages hdiv");
	b.PROP_row_col_set_padding(0, 0, 0, 0, 8);
	for (int c = 0; c < 3; ++c) {
		b.PROP_row_col_set_fill_ratio(33);
		b.START_col(align_h_fill, align_top, "Languages radio column");
		b.PROP_row_col_set_padding(0, 0, 0, 0, 4);
		// Each button's value is its language index plus k_lang_value, so index 0 is valued 2;
		// set_selected_rad_btn subtracts it again.
		for (int i = c * per_column; i < std::min(n, (c + 1) * per_column); ++i)
			b.ADD_radio_button_std_text(UTL_lang_get_button(langs[i]), group_lang, langs[i] + k_lang_value, st(0),
			                            "focus_res_radio.png");
		b.END_col();
	}
	b.END_h_div();

	b.START_switcher(id_restart);
	b.ADD_text_static(tr("Restart the installer to apply changes."), st(7));
	b.PROP_set_id(id_restart);
	b.END_switcher();
	b.PROP_row_col_set_fill_ratio(1);
	b.ADD_spacer();
	b.PROP_row_col_set_fill_ratio(0);
	H::build_editable_inline_text(b, tr("Network proxy host"), "", id_proxy, 40, false, true);
	// Empty for no limit.
	H::build_editable_inline_text(b, tr("Speed limit (KB/s)"), "", id_max_rate, 40, false, true);
	b.END_col();
}

int ins_ui_settings::dd_get_num_items(int id) { return id == id_os ? k_os_count : 0; }

std::string ins_ui_settings::dd_get_label_for_id(int id, int item_id)
{
	if (id != id_os || item_id < 0 || item_id >= k_os_count)
		return "";
	return tr(k_os_items[item_id].label);
}

void ins_ui_settings::dd_set_id_selected(int id, int item_id)
{
	if (id == id_os && item_id >= 0 && item_id < k_os_count)
		stg.target_os = k_os_items[item_id].target_os;
}

int ins_ui_settings::dd_get_id_selected(int id)
{
	for (int i = 0; i < k_os_count; ++i)
		if (k_os_items[i].target_os == stg.target_os)
			return i;
	return k_os_count;  // all systems (or an unknown one): no item
}

void ins_ui_settings::set_selected_rad_btn(int group, int value)
{
	if (group == group_lang)
		UTL_set_lang_index(value - k_lang_value);  // takes effect at the next start
}

int ins_ui_settings::get_selected_rad_btn(int group)
{
	return group == group_lang ? UTL_get_lang_index() + k_lang_value : -1;
}

float ins_ui_settings::get_control_value(int id)
{
	if (id == id_restart)
		return UTL_translate_get_currently_loaded_language() == UTL_get_lang_index() ? -1.0f : float(id_restart);
	return popup_widget_controller::get_control_value(id);
}

void ins_ui_settings::get_text(int id, std::string& out)
{
	if (id == id_proxy)
		UTL_get_proxy_host(out);
	else if (id == id_max_rate)
		out = UTL_get_max_rate_kbs() > 0 ? std::to_string(UTL_get_max_rate_kbs()) : std::string();
	else
		popup_widget_controller::get_text(id, out);
}

bool ins_ui_settings::set_text(int id, const std::string& text)
{
	if (id == id_max_rate) {
		int kbs = 0;
		// Empty text skips parsing and leaves kbs at 0, which clears the limit. Text that fails to
		// parse is rejected and the setting is not touched.
		if (!text.empty() && !UTL_parse_max_rate(text.c_str(), &kbs))
			return false;  // not a number: the limit stays as it was
		UTL_set_max_rate_kbs(kbs);
		return true;
	}
	if (id != id_proxy)
		return popup_widget_controller::set_text(id, text);
	// Any other text for the proxy field, empty included, is accepted and passed on unchecked.
	UTL_set_proxy_host(text);
	return true;
}

int ins_ui_settings::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Key 27 on key-down dismisses the popup and counts as handled. Key-ups and every other key go
	// to the base.
	if (vkey == 27 && (flags & gui_key_down)) {
		dismiss();
		return 1;
	}
	return popup_widget_controller::handle_keyboard_input(ch, vkey, flags);
}

void ins_ui_settings_install()
{
	// A lambda with no captures converts to the settings_opener function pointer; the window
	// argument goes unused.
	ins_ui_main::set_settings_opener([](ins_ui_main*) { ins_ui_settings::open(); });
}
