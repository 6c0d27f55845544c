// Alerts in the window: an alert raised on a worker thread waits for the main loop's drain and
// is shown there as the modal "BE ADVISED" screen until Return; the fourth line becomes the
// link or the main button's text.
#include <thread>

#include "core/GUI/control/gui_modal.h"
#include "core/GUI/controls/gui_button.h"
#include "app/Installer-f/screens/shell/radavi_alert_wc.h"
#include "app/Installer-f/screens/shell/radavi_language_wc.h"
#include "core/shell/settings/lang_setting.h"
#include "core/base/thread/THREAD_kit.h"
#include "core/shell/shell/alert.h"
#include "gui/gui_fixture.h"

namespace {

struct alert_seen {
	std::vector<std::string> lines;
	std::string button;
	int frames = 0;
	gui_widget_controller* root = nullptr;
};
alert_seen g_seen;

class gui_alerts : public gui_frames {
protected:
	void SetUp() override
	{
		THREAD_init();
		prep_gui_radavi_alerts();
		run_as_root(screen = new table_controller("screen"));
		g_seen = alert_seen();
		// Each modal frame looks at the alert; the third one presses Return.
		gui_set_modal_frame([] {
			radavi_alert_wc* a = gui_radavi_alert();
			g_seen.root = gui_widget_controller::get_root_controller();
			g_seen.lines.clear();
			for (int id = 2; id <= 6; ++id) {
				std::string t;
				a->get_text(id, t);
				g_seen.lines.push_back(t);
			}
			a->get_text(0, g_seen.button);
			if (++g_seen.frames == 3)
				gui_commander::dispatch_keyboard_input(13, 13, gui_key_down);
		});
	}
	void TearDown() override
	{
		gui_set_modal_frame(nullptr);
		alert_set_gui(nullptr);
		gui_frames::TearDown();
	}
	table_controller* screen = nullptr;
};

TEST_F(gui_alerts, WorkerAlertWaitsForTheMainLoopAndShowsThereUntilReturn)
{
	std::thread worker([] { RADAVI_alert("Disk full", "while writing", "", "", alert_mode_warning); });
	worker.join();
	EXPECT_EQ(g_seen.frames, 0);  // nothing shows on the worker's thread
	alert_raise_queued();
	EXPECT_EQ(g_seen.frames, 3);
	EXPECT_EQ(g_seen.root, gui_radavi_alert());
	EXPECT_EQ(g_seen.lines, (std::vector<std::string>{"Disk full", "while writing", "", "", ""}));
	EXPECT_EQ(g_seen.button, "Understood");
	// The screen behind is back, and the queue is empty: the next drain shows nothing.
	EXPECT_EQ(gui_widget_controller::get_root_controller(), screen);
	alert_raise_queued();
	EXPECT_EQ(g_seen.frames, 3);
	EXPECT_TRUE(THREAD_queued_warnings().empty());
}

TEST_F(gui_alerts, FourthLineBecomesTheLinkOrTheButtonText)
{
	struct line_case {
		std::string fourth, link, button, shown;
	} cases[] = {
	    {"http://example.invalid/help", "http://example.invalid/help", "Understood", ""},
	    {"[ Get the new installer ]", "", "Get the new installer", ""},
	    {"[ " + std::string(250, 'x') + " ]", "", std::string(199, 'x'), ""},
	    {"[ unclosed", "", "Understood", "[ unclosed"},
	    {"plain words", "", "Understood", "plain words"},
	};
	radavi_alert_wc* a = gui_radavi_alert();
	for (const line_case& c : cases) {
		a->reset();
		a->set_strings("1", "2", "3", c.fourth, "");
		std::string button, fourth;
		a->get_text(0, button);
		a->get_text(5, fourth);
		EXPECT_EQ(a->link(), c.link) << c.fourth;
		EXPECT_EQ(button, c.button) << c.fourth;
		EXPECT_EQ(fourth, c.shown) << c.fourth;
		EXPECT_EQ(a->get_control_value(1), c.link.empty() ? 0.0f : 1.0f) << c.fourth;  // Learn More
		EXPECT_EQ(a->get_control_value(5), c.shown.empty() ? 0.0f : 1.0f) << c.fourth;  // the line's row
	}
	a->reset();
}

// Before the window has a screen there is no alert to show in it: the platform's alert is used.
std::string g_standard_text;

TEST_F(gui_alerts, WithoutAScreenThePlatformAlertShows)
{
	gui_widget_controller::set_root_controller(nullptr);
	g_standard_text.clear();
	alert_set_standard([](const std::string& text) { g_standard_text = text; });
	RADAVI_alert("No window yet", "", "", "", alert_mode_warning);
	alert_set_standard(nullptr);
	EXPECT_EQ(g_seen.frames, 0);
	EXPECT_EQ(g_standard_text, "No window yet\n\n\n");
}

void collect_radios(gui_widget* w, std::vector<std::vector<std::string>>& columns)
{
	if (w->debug_name().find("Languages radio column") != std::string::npos)
		columns.emplace_back();
	if (auto* r = dynamic_cast<gui_radio_button*>(w))
		columns.back().push_back(r->phase_label(0));
	for (int i = 0; i < w->count_children(); ++i)
		collect_radios(w->get_nth_child(i), columns);
}

// Mode 0 shows the language chooser: the offered languages in two columns, the first taking
// the larger half; a choice is stored at once; Return ends it and the screen comes back.
TEST_F(gui_alerts, LanguageChoiceShowsTheChooserInTwoColumns)
{
	radavi_language_wc* chooser = gui_radavi_language();
	ASSERT_NE(chooser, nullptr);
	std::vector<std::vector<std::string>> columns;
	collect_radios(chooser->get_root_widget(), columns);
	ASSERT_EQ(columns.size(), 2u);
	EXPECT_EQ(columns[0].size(), 3u);
	EXPECT_EQ(columns[1].size(), 2u);
	EXPECT_EQ(columns[0][0], "English");
	const int saved = UTL_get_lang_index();
	chooser->set_selected_rad_btn(0, 2);
	EXPECT_EQ(UTL_get_lang_index(), 2);
	EXPECT_EQ(chooser->get_selected_rad_btn(0), 2);
	UTL_set_lang_index(saved);
	RADAVI_alert("Choose a language", "", "", "", alert_mode_lang);
	EXPECT_EQ(g_seen.frames, 3);
	EXPECT_EQ(g_seen.root, chooser);
	EXPECT_EQ(gui_widget_controller::get_root_controller(), screen);
}

}  // namespace
