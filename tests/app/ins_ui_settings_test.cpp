// The settings popup's answers (no window): the operating-system drop-down against target_os,
// the language radio group and the restart notice, the proxy field written through, the
// languages split into columns, Escape closing it; and the language table it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Installer-f/screens/ins_ui_settings.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/popups/popup_widget_controller.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/lang_table.h"
#include "core/shell/text/translate.h"

namespace {

// The popup writes process-wide settings, so the fixture saves target OS, language index and proxy
// host first and puts them back afterwards, keeping tests independent.
class settings_popup : public ::testing::Test {
protected:
	void SetUp() override
	{
		saved_os_ = stg.target_os;
		saved_lang_ = UTL_get_lang_index();
		UTL_get_proxy_host(saved_proxy_);
		// An empty list selects the default language set, the five that the lang_table test lists.
		UTL_lang_set_languages({});
		popup = new ins_ui_settings();
	}
	void TearDown() override
	{
		delete popup;
		stg.target_os = saved_os_;
		UTL_set_lang_index(saved_lang_);
		UTL_set_proxy_host(saved_proxy_);
		UTL_lang_set_languages({});
	}
	// The labels of the language radio buttons in each of the three columns.
	std::vector<std::vector<std::string>> columns()
	{
		std::vector<std::vector<std::string>> out;
		collect(popup->get_root_widget(), out, false);
		return out;
	}
	// Recursive walk: a widget whose debug name contains "Languages radio column" starts a new
	// list, and radio buttons found later are appended to the most recent list, so columns come
	// out in tree order.
	void collect(gui_widget* w, std::vector<std::vector<std::string>>& out, bool in_column)
	{
		const bool column = w->debug_name().find("Languages radio column") != std::string::npos;
		if (column)
			out.emplace_back();
		if (auto* r = dynamic_cast<gui_radio_button*>(w))
			out.back().push_back(r->phase_label(0));
		for (int i = 0; i < w->count_children(); ++i)
			collect(w->get_nth_child(i), out, in_column || column);
	}
	ins_ui_settings* popup = nullptr;

private:
	int saved_os_ = 0, saved_lang_ = 0;
	std::string saved_proxy_;
};

TEST_F(settings_popup, DropDownFollowsTargetOsAndSetsIt)
{
	struct os_case {
		int target_os, selected;
	} cases[] = {{0, 3}, {2, 0}, {1, 1}, {3, 2}, {9, 3}};  // all or unknown: no item
	// Items run Windows, macOS, Linux, so target_os 2, 1 and 3 select items 0, 1 and 2; for 0 or 9
	// the answer is 3, one past the last item.
	for (const os_case& c : cases) {
		stg.target_os = c.target_os;
		EXPECT_EQ(popup->dd_get_id_selected(0), c.selected) << c.target_os;
	}
	EXPECT_EQ(popup->dd_get_num_items(0), 3);
	const int expect_os[3] = {2, 1, 3};
	const char* labels[3] = {"Windows", "macOS", "Linux"};
	for (int i = 0; i < 3; ++i) {
		// Reset to 0 before each set, so a set that wrote nothing would show up as 0.
		stg.target_os = 0;
		popup->dd_set_id_selected(0, i);
		EXPECT_EQ(stg.target_os, expect_os[i]);
		EXPECT_EQ(popup->dd_get_label_for_id(0, i), labels[i]);
	}
	popup->dd_set_id_selected(0, 7);  // no such item: nothing changes
	// Still 3 from the loop's last pass (Linux), since item 7 changed nothing.
	EXPECT_EQ(stg.target_os, 3);
	EXPECT_EQ(popup->dd_get_label_for_id(0, 7), "");
}

TEST_F(settings_popup, RestartNoticeShowsExactlyWhileAnotherLanguageIsChosen)
{
	ASSERT_EQ(UTL_translate_get_currently_loaded_language(), 0);
	// Radio button ids are the language index plus 2; index 0 is the language already loaded.
	popup->set_selected_rad_btn(1, 0 + 2);
	EXPECT_EQ(UTL_get_lang_index(), 0);
	EXPECT_EQ(popup->get_selected_rad_btn(1), 2);
	// Control 3 carries the chosen language index only while it differs from the loaded one.
	EXPECT_EQ(popup->get_control_value(3), -1.0f);  // the one in use: no notice
	popup->set_selected_rad_btn(1, 3 + 2);
	EXPECT_EQ(UTL_get_lang_index(), 3);
	EXPECT_EQ(popup->get_control_value(3), 3.0f);
}

TEST_F(settings_popup, ProxyFieldWritesThroughAndEscapeCloses)
{
	EXPECT_TRUE(popup->can_edit(4));
	// Written straight to the proxy setting; get_text then reads the same value back.
	EXPECT_TRUE(popup->set_text(4, "proxy.example:3128"));
	std::string host;
	UTL_get_proxy_host(host);
	EXPECT_EQ(host, "proxy.example:3128");
	std::string shown;
	popup->get_text(4, shown);
	EXPECT_EQ(shown, host);
	// Escape acts on key-down only: key-up returns 0 and leaves the popup open.
	EXPECT_EQ(popup->handle_keyboard_input(0, 27, gui_key_up), 0);
	EXPECT_EQ(popup_widget_controller::open_popups(), 1);
	EXPECT_EQ(popup->handle_keyboard_input(0, 27, gui_key_down), 1);
	EXPECT_EQ(popup_widget_controller::open_popups(), 0);
}

TEST_F(settings_popup, LanguagesFillTheFirstColumnFirst)
{
	// Five languages fill three columns two, two and one, filling each column before moving to the
	// next.
	EXPECT_EQ(columns(), (std::vector<std::vector<std::string>>{
	                         {"English", "Fran\xC3\xA7" "ais"}, {"Deutsch", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}, {"Espa\xC3\xB1ol"}}));
	delete popup;
	UTL_lang_set_languages({0, 2, 4, 6});
	popup = new ins_ui_settings();
	// With four languages the third column is still built but holds no buttons.
	EXPECT_EQ(columns(), (std::vector<std::vector<std::string>>{{"English", "Deutsch"}, {"Italiano", "Portugu\xC3\xAAs"}, {}}));
}

TEST(lang_table, ButtonNamesLoseTheirMarksAndTheDefaultOffersTheTranslatedOnes)
{
	UTL_lang_set_languages({});
	std::vector<int> langs;
	UTL_lang_get_languages(langs);
	// Index 4 is left out of the default list.
	EXPECT_EQ(langs, (std::vector<int>{0, 1, 2, 3, 5}));
	EXPECT_EQ(UTL_lang_get_button(7), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
	EXPECT_EQ(UTL_lang_get_button(0), "English");
	// An index with no button name gives an empty string, and -1 falls back to "en" for the ISO
	// code.
	EXPECT_EQ(UTL_lang_get_button(8), "");
	EXPECT_STREQ(UTL_get_iso_639_language_code(5), "es");
	EXPECT_STREQ(UTL_get_iso_639_language_code(-1), "en");
}

}  // namespace
