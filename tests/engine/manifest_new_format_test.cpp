// The notice that the installer is older than the file format: alert, page, quit, in that order;
// and which server lists and manifests count as a newer format at all.
#include "engine/product/ins_translate.h"
#include "engine/readers/manifest_reader.h"
#include "engine/readers/new_format.h"
#include "engine/readers/server_list_reader.h"
#include "engine/product/vendor_hosts.h"
#include "core/ui/shell/RADAVI_shell.h"
#include "core/ui/shell/alert.h"
#include "engine/manifest_fixture.h"

#include <random>

namespace {

std::vector<std::string> g_events;

class new_format_test : public reader_test {
protected:
	void SetUp() override
	{
		g_events.clear();
		alert_set_standard([](const std::string& text) { g_events.push_back("alert:" + text); });
		new_format_open_url_fn = [](const std::string& url) { g_events.push_back("open:" + url); };
		new_format_quit_fn = [] { g_events.push_back("quit"); };
	}
	void TearDown() override
	{
		alert_set_standard(nullptr);
		new_format_open_url_fn = saved_open_;
		new_format_quit_fn = saved_quit_;
		ins_translate_fn = nullptr;
	}

	cmdline_args args{{"--lookup_host=127.0.0.1:18080", "--vendor_site=site.test"}};
	new_format_open_url_fn_t saved_open_ = new_format_open_url_fn;
	new_format_quit_fn_t saved_quit_ = new_format_quit_fn;
};

TEST_F(new_format_test, alert_then_page_then_quit)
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

TEST_F(new_format_test, texts_are_translated_but_not_the_site_name)
{
	ins_translate_fn = [](const std::string& s) { return "<" + s + ">"; };
	new_format(0);
	ASSERT_FALSE(g_events.empty());
	EXPECT_EQ(g_events[0], "alert:<This installer is too old; a newer one is available for download from >site.test."
	                       "\n\n<Click the button below to get the newest installer.>\n<[ Download Now ]>");
}

TEST_F(new_format_test, default_quit_ends_the_main_loop)
{
	new_format_quit_fn = saved_quit_;
	sim_is_done = false;
	new_format(0);
	EXPECT_TRUE(sim_is_done);
	sim_is_done = false;
}

// Only a well-formed header ("A" or "I", a number, the keyword) of a higher version asks for a
// newer installer. A network login page or random bytes in place of the file is no file list:
// its own sentence, and the user is not sent off to download an installer.
TEST_F(reader_test, only_a_well_formed_higher_version_is_a_newer_format)
{
	std::mt19937 gen(11);
	std::string noise(4096, '\0');
	for (char& c : noise)
		c = static_cast<char>(gen());
	const std::string login_page =
	    "<!DOCTYPE html>\n<html><head><title>Guest Wi-Fi</title></head>\n"
	    "<body><form action=\"/login\">Room number <input name=\"room\"></form></body></html>\n";
	const struct {
		const char* name;
		std::string header;  // "%K" stands for the reader's keyword
		int result;
	} cases[] = {
	    {"random bytes", noise, ins_read_not_a_list},
	    {"login page", login_page, ins_read_not_a_list},
	    {"portal text starting with I", "Internet access needs a login.\nPlease sign in.\n", ins_read_not_a_list},
	    {"text starting with I, then a higher version", "It works\n1200\n%K\n", ins_read_not_a_list},
	    {"empty", "", ins_read_not_a_list},
	    {"letters in the version", "I\n11x0\n%K\n", ins_read_not_a_list},
	    {"version too long to be one", "I\n11000000000\n%K\n", ins_read_not_a_list},
	    {"higher version without the keyword", "I\n1200\nSOMETHING\n", ins_read_not_a_list},
	    {"higher version", "I\n1200 version\n%K\n", ins_read_new_format},
	    {"higher version after the mark",
	     "\xEF\xBB\xBF"
	     "A\n99999\n%K\n",
	     ins_read_new_format},
	    {"lower version", "A\n1000\n%K\n", ins_read_old_format},
	    {"current version", "I\n1100 version\n%K\n", ins_read_ok},
	};
	auto with = [](std::string text, const std::string& keyword) {
		const size_t at = text.find("%K");
		return at == std::string::npos ? text : text.replace(at, 2, keyword);
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		UTL_server_info_list list;
		EXPECT_EQ(UTL_read_server_list(file(with(c.header, "SERVERS") + "FINAL f\n", "server_list_10.txt"), list),
		          c.result);
		sim_info_struct info;
		EXPECT_EQ(UTL_read_directory(file(with(c.header, "INSTALLER"), "directory.txt"), info, ins_src_net), c.result);
	}
	// What came instead is shown in the log, where support can see it was a login page.
	EXPECT_NE(log.text().find("starting \"<!DOCTYPE html>.<html><head><title>Guest Wi-Fi"), std::string::npos)
	    << log.text();
}

}  // namespace
