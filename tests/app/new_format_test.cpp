// The step taken when the installer is older than the file format: the alert, then the vendor's
// page of the newest installer opened through the platform's opener, then the quit; the
// unattended mode reports in words instead of opening anything.
#include "app/Installer-f/flows/steps/new_format.h"
#include "core/shell/text/translate.h"
#include "core/platform/system/WIN_open_url.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/shell/alert.h"
#include "support/cmdline_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

class new_format_step : public ::testing::Test {
protected:
	void SetUp() override
	{
		set_cmdline({"--lookup_host=127.0.0.1:18080", "--vendor_site=site.test"});
		g_events.clear();
		alert_set_standard([](const std::string& text) { g_events.push_back("alert:" + text); });
		// The platform's opener records instead of starting a browser.
		WIN_url_opener = [](const std::string& url) { g_events.push_back("open:" + url); };
		new_format_quit_fn = [] { g_events.push_back("quit"); };
	}
	void TearDown() override
	{
		alert_set_standard(nullptr);
		WIN_url_opener = saved_opener_;
		new_format_quit_fn = saved_quit_;
		new_format_report_fn = saved_report_;
		translate_clear_tables();
		cmdline.clear();
	}

	WIN_url_opener_fn saved_opener_ = WIN_url_opener;
	new_format_quit_fn_t saved_quit_ = new_format_quit_fn;
	new_format_report_fn_t saved_report_ = new_format_report_fn;
};

TEST_F(new_format_step, alert_then_the_vendor_page_then_quit)
{
	const struct {
		int is_demo;
		const char* title;
	} cases[] = {
	    {1, "This demo installer is too old; a newer one is available for download from site.test."},
	    {0, "This installer is too old; a newer one is available for download from site.test."},
	};
	for (const auto& c : cases) {
		g_events.clear();
		new_format(c.is_demo);
		EXPECT_EQ(g_events, (std::vector<std::string>{
		                        std::string("alert:") + c.title +
		                            "\n\nClick the button below to get the newest installer.\n[ Download Now ]",
		                        "open:http://127.0.0.1:18080/_lookup_11_/new_full_installer_400.html", "quit"}));
	}
}

TEST_F(new_format_step, texts_are_translated_but_not_the_site_name)
{
	translate_table_t table;
	for (const char* english : {"This installer is too old; a newer one is available for download from ",
	                            "Click the button below to get the newest installer.", "[ Download Now ]"})
		table[english] = "<" + std::string(english) + ">";
	translate_set_tables(table, {}, 1);
	new_format(0);
	ASSERT_FALSE(g_events.empty());
	EXPECT_EQ(g_events[0], "alert:<This installer is too old; a newer one is available for download from >site.test."
	                       "\n\n<Click the button below to get the newest installer.>\n<[ Download Now ]>");
}

TEST_F(new_format_step, default_quit_ends_the_main_loop)
{
	new_format_quit_fn = saved_quit_;
	sim_is_done = false;
	new_format(0);
	EXPECT_TRUE(sim_is_done);
	sim_is_done = false;
}

// Without a window nobody reads the alert nor sees a browser: the notice and the page go to the
// host's report, and nothing is opened.
TEST_F(new_format_step, a_host_that_reports_opens_no_page)
{
	new_format_report_fn = [](const std::string& notice, const std::string& url) {
		g_events.push_back("report:" + notice + " " + url);
	};
	new_format(0);
	EXPECT_EQ(g_events.size(), 3u);
	EXPECT_EQ(g_events[1], "report:This installer is too old; a newer one is available for download from site.test. "
	                       "http://127.0.0.1:18080/_lookup_11_/new_full_installer_400.html");
	EXPECT_EQ(g_events.back(), "quit");
}

}  // namespace
