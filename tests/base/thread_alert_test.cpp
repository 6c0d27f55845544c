/*
 * Tests how RADAVI_alert routes an alert, with the gui, standard, quit and fatal seams replaced by
 * fakes that record into g_seen. A shown alert is logged as a box: a rule, the four lines, the
 * caller's file and line, and a rule. No-alert command options only log the box. The platform
 * alert is used when the toolkit is missing, declines, or an alert arrives while one is showing.
 * Fatal modes run the quit seam and exit. Alerts on launched threads are queued until
 * alert_raise_queued drains them. SetUp resets g_seen and the seams, and TearDown clears them
 * again.
 */
#include "core/base/thread/THREAD_kit.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/shell/alert.h"
#include "log_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A plus followed by 79 dashes: the first and last line of every logged box.
const std::string rule = "+" + std::string(79, '-');

// The messages of the log's lines, without their time and level prefix.
std::vector<std::string> sys_messages(const std::string& text)
{
	std::vector<std::string> out;
	// Only lines that carry this marker are kept. Everything up to and including it is dropped,
	// which removes the time and level prefix.
	const std::string marker = " E/SYS: ";
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(pos, end - pos);
		size_t m = line.find(marker);
		if (m != std::string::npos)
			out.push_back(line.substr(m + marker.size()));
		// end + 1 steps over the newline. For a last line with no newline it passes text.size(),
		// which ends the loop.
		pos = end + 1;
	}
	return out;
}

// Builds the expected log: a rule, each line prefixed by "| ", the location, and a rule. Four
// lines therefore give 4 + 1 + 2 = 7 entries, which is where the 7u checks below come from.
std::vector<std::string> box(std::vector<std::string> lines, const std::string& location)
{
	std::vector<std::string> out{rule};
	for (const std::string& l : lines)
		out.push_back("| " + l);
	out.push_back("| " + location);
	out.push_back(rule);
	return out;
}

// What the seams saw.
struct seen_t {
	std::vector<std::string> gui_lines;
	// -1 lets a test tell that the gui seam never ran.
	int gui_mode = -1;
	std::string gui_location;
	int gui_calls = 0;
	// The value fake_gui returns. False makes the alert fall back to the platform alert, as
	// alert_fallback checks.
	bool gui_result = true;
	// When true, fake_gui raises a nested alert while the outer one is still showing.
	bool gui_reenters = false;
	std::vector<std::string> standard_texts;
	int quits = 0;
};
seen_t g_seen;

bool fake_gui(const std::string lines[4], RADAVI_alert_mode_t mode, const std::string& location)
{
	++g_seen.gui_calls;
	g_seen.gui_lines.assign(lines, lines + 4);
	g_seen.gui_mode = mode;
	g_seen.gui_location = location;
	if (g_seen.gui_reenters)
		RADAVI_alert("nested", "", "", "", alert_mode_warning);
	return g_seen.gui_result;
}
// Also prints to stderr, because EXPECT_EXIT runs the alert in a child process. Changes to g_seen
// there are lost, so the printed text is all the parent can match.
void fake_standard(const std::string& text)
{
	g_seen.standard_texts.push_back(text);
	fprintf(stderr, "standard alert: %s\n", text.c_str());
}
void fake_quit()
{
	++g_seen.quits;
	fprintf(stderr, "quit seam ran\n");
}

class alert_test : public log_file_test {
protected:
	// Parsing an empty argument list turns off any no-alert option. The gui seam starts null, so
	// each test opts in to fake_gui.
	void SetUp() override
	{
		log_file_test::SetUp();
		g_seen = seen_t();
		set_args({});
		alert_set_gui(nullptr);
		alert_set_standard(fake_standard);
		alert_set_quit(fake_quit);
	}
	void TearDown() override
	{
		alert_set_gui(nullptr);
		alert_set_standard(nullptr);
		alert_set_quit(nullptr);
		cmdline.clear();
		log_file_test::TearDown();
	}
	static void set_args(std::vector<const char*> args)
	{
		// parse takes argc/argv with the program name first, so one is put in front of the test's
		// options.
		args.insert(args.begin(), "skyvane-installer");
		cmdline.clear();
		cmdline.parse(static_cast<int>(args.size()), args.data());
	}
	std::vector<std::string> logged() const { return sys_messages(file()); }
};

struct quiet_case {
	const char* name;
	std::vector<const char*> args;
	std::vector<std::string> lines;
};

class alert_disabled : public alert_test, public ::testing::WithParamInterface<quiet_case> {};

TEST_P(alert_disabled, warning_only_writes_the_box_to_the_log)
{
	const quiet_case& c = GetParam();
	set_args(c.args);
	// Each case's option must put the command line in no-alert mode, or the checks below would
	// test the wrong path.
	ASSERT_TRUE(cmdline.no_alerts());
	alert_set_gui(fake_gui);
	// The line of the alert call itself, which the location at the end of the box must name.
	const int line = __LINE__ + 1;
	RADAVI_alert(c.lines[0], c.lines[1], c.lines[2], c.lines[3], alert_mode_warning);
	EXPECT_EQ(logged(), box(c.lines, "(thread_alert_test.cpp:" + std::to_string(line) + ")"));
	EXPECT_EQ(g_seen.gui_calls, 0);
	EXPECT_TRUE(g_seen.standard_texts.empty());
	EXPECT_EQ(g_seen.quits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    cases, alert_disabled,
    ::testing::Values(quiet_case{"fps_test", {"--fps_test"}, {"Disk full", "Free some space", "", ""}},
                      quiet_case{"qa_script", {"--qa_script=run.txt"}, {"a", "b", "c", "d"}},
                      quiet_case{"make_previews", {"--make_previews"}, {"", "", "", ""}},
                      quiet_case{"percent_signs_kept", {"--script=x"}, {"100%", "%s %d", "", ""}}),
    [](const ::testing::TestParamInfo<quiet_case>& i) { return std::string(i.param.name); });

struct fatal_quiet_case {
	const char* name;
	RADAVI_alert_mode_t mode;
};

class alert_disabled_fatal : public alert_test, public ::testing::WithParamInterface<fatal_quiet_case> {};

TEST_P(alert_disabled_fatal, logs_then_exits_with_failure)
{
	set_args({"--fps_test"});
	const int line = __LINE__ + 1;
	EXPECT_EXIT(RADAVI_alert("Fatal trouble", "", "", "", GetParam().mode), ::testing::ExitedWithCode(1), "");
	// The child process wrote the log file before exiting, so the parent finds the box there.
	EXPECT_EQ(logged(), box({"Fatal trouble", "", "", ""}, "(thread_alert_test.cpp:" + std::to_string(line) + ")"));
}

INSTANTIATE_TEST_SUITE_P(cases, alert_disabled_fatal,
                         ::testing::Values(fatal_quiet_case{"fatal", alert_mode_fatal},
                                           fatal_quiet_case{"fatal_loc", alert_mode_fatal_loc}),
                         [](const ::testing::TestParamInfo<fatal_quiet_case>& i) { return std::string(i.param.name); });

TEST_F(alert_test, warning_shows_in_the_toolkit_and_is_logged)
{
	alert_set_gui(fake_gui);
	const int line = __LINE__ + 1;
	RADAVI_alert("one", "two", "three", "http://example.invalid/help", alert_mode_warning);
	const std::string location = "(thread_alert_test.cpp:" + std::to_string(line) + ")";
	EXPECT_EQ(g_seen.gui_calls, 1);
	EXPECT_EQ(g_seen.gui_lines, (std::vector<std::string>{"one", "two", "three", "http://example.invalid/help"}));
	EXPECT_EQ(g_seen.gui_mode, alert_mode_warning);
	EXPECT_EQ(g_seen.gui_location, location);
	EXPECT_TRUE(g_seen.standard_texts.empty());
	EXPECT_EQ(logged(), box({"one", "two", "three", "http://example.invalid/help"}, location));
}

// Until the program installs the shell's way, an alert is four lines on stderr and nothing else.
TEST_F(alert_test, alerts_show_the_shell_way_only_once_it_is_installed)
{
	alert_set_gui(fake_gui);
	alert_set_show(nullptr);  // as before main installs it
	::testing::internal::CaptureStderr();
	RADAVI_alert("bare", "kit", "", "", alert_mode_warning);
	const std::string printed = ::testing::internal::GetCapturedStderr();
	alert_install_shell();
	// Without the shell's way, the four lines go to stderr, each followed by a newline, empty ones
	// included. Neither the gui nor the log sees them.
	EXPECT_EQ(printed, "bare\nkit\n\n\n");
	EXPECT_EQ(g_seen.gui_calls, 0);
	EXPECT_TRUE(logged().empty());

	RADAVI_alert("shell", "", "", "", alert_mode_warning);
	EXPECT_EQ(g_seen.gui_calls, 1);
	EXPECT_EQ(g_seen.gui_lines[0], "shell");
	EXPECT_EQ(logged().size(), 7u);
}

TEST_F(alert_test, language_choice_is_not_logged)
{
	alert_set_gui(fake_gui);
	// Language-choice mode still goes to the toolkit but writes no box to the log.
	RADAVI_alert("Choose", "", "", "", alert_mode_lang);
	EXPECT_EQ(g_seen.gui_mode, alert_mode_lang);
	EXPECT_TRUE(logged().empty());
}

struct fallback_case {
	const char* name;
	bool register_gui;
	bool gui_result;
};

class alert_fallback : public alert_test, public ::testing::WithParamInterface<fallback_case> {};

TEST_P(alert_fallback, uses_the_platform_alert_when_the_toolkit_cannot)
{
	if (GetParam().register_gui)
		alert_set_gui(fake_gui);
	g_seen.gui_result = GetParam().gui_result;
	RADAVI_alert("a", "b", "", "d", alert_mode_warning);
	// The platform alert gets the four lines joined by newlines, the empty third line included,
	// with no location and no final newline.
	EXPECT_EQ(g_seen.standard_texts, std::vector<std::string>{"a\nb\n\nd"});
	EXPECT_EQ(g_seen.quits, 0);
	EXPECT_EQ(logged().size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(cases, alert_fallback,
                         ::testing::Values(fallback_case{"no_toolkit_yet", false, true},
                                           fallback_case{"toolkit_declines", true, false}),
                         [](const ::testing::TestParamInfo<fallback_case>& i) { return std::string(i.param.name); });

struct fatal_case {
	const char* name;
	RADAVI_alert_mode_t mode;
	int status;
};

class alert_fatal : public alert_test, public ::testing::WithParamInterface<fatal_case> {};

TEST_P(alert_fatal, quits_then_exits_with_its_status)
{
	alert_set_gui(fake_gui);
	// In the child the quit seam runs, then the process exits with status 0 for alert_mode_fatal
	// and 1 for alert_mode_fatal_loc.
	EXPECT_EXIT(RADAVI_alert("Cannot go on", "", "", "", GetParam().mode), ::testing::ExitedWithCode(GetParam().status),
	            "quit seam ran");
	EXPECT_EQ(logged().size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(cases, alert_fatal,
                         ::testing::Values(fatal_case{"fatal", alert_mode_fatal, 0},
                                           fatal_case{"fatal_loc", alert_mode_fatal_loc, 1}),
                         [](const ::testing::TestParamInfo<fatal_case>& i) { return std::string(i.param.name); });

TEST_F(alert_test, alert_raised_while_one_shows_uses_the_platform_alert_and_quits)
{
	alert_set_gui(fake_gui);
	g_seen.gui_reenters = true;
	// The nested alert goes to the platform alert, then the quit seam runs and the process exits
	// with status 1.
	EXPECT_EXIT(RADAVI_alert("outer", "", "", "", alert_mode_warning), ::testing::ExitedWithCode(1),
	            "standard alert: nested\n\n\n(.|\n)*quit seam ran");
	const std::vector<std::string> lines = logged();
	ASSERT_FALSE(lines.empty());
	// The nested box comes first in the log, so the outer alert had written nothing to the log
	// before its toolkit call.
	EXPECT_EQ(lines[1], "| nested");
}

TEST_F(alert_test, alert_on_a_launched_thread_is_queued_not_shown)
{
	THREAD_init();
	alert_set_gui(fake_gui);
	UTL_thread_handle h{}, id1{}, id2{};
	THREAD_create(
	    [](void*) -> void* {
		    RADAVI_alert("from a worker", "", "", "", alert_mode_warning);
		    return nullptr;
	    },
	    nullptr, &h, &id1, &id2, 0);
	UTL_thread_join(h);
	// On a launched thread the alert reaches neither the toolkit nor the log; it waits in the
	// warning queue.
	EXPECT_EQ(g_seen.gui_calls, 0);
	EXPECT_TRUE(logged().empty());
	const std::vector<exce_class> q = THREAD_queued_warnings();
	ASSERT_EQ(q.size(), 1u);
	EXPECT_EQ(q[0].msg1, "from a worker");
	::testing::internal::CaptureStdout();
	THREAD_shutdown();
	::testing::internal::GetCapturedStdout();
}

// A fatal alert a worker raised waits for the main loop's drain, shows there after the
// warnings queued with it, and quits after it has been read.
TEST_F(alert_test, queued_alerts_are_raised_by_the_drain_warnings_first_then_the_fatal_one_quits)
{
	THREAD_init();
	alert_set_gui(fake_gui);
	UTL_thread_handle h{}, id1{}, id2{};
	THREAD_create(
	    [](void*) -> void* {
		    RADAVI_alert("careful", "", "", "", alert_mode_warning);
		    RADAVI_alert("cannot go on", "", "", "", alert_mode_fatal_loc);
		    return nullptr;  // not reached: a fatal alert ends the worker
	    },
	    nullptr, &h, &id1, &id2, 0);
	UTL_thread_join(h);
	// Nothing shows on the worker. Inside the child, the drain shows the warning, then the fatal
	// alert, then quits with status 1, so "drain returned" is never printed.
	EXPECT_EQ(g_seen.gui_calls, 0);
	EXPECT_EXIT(
	    {
		    alert_raise_queued();
		    fprintf(stderr, "drain returned\n");
	    },
	    ::testing::ExitedWithCode(1), "quit seam ran");
	// In this process nothing was drained yet; the drain takes both, once.
	EXPECT_EQ(THREAD_take_exceptions().size(), 2u);
	// A second take is empty, so the queued entries are handed out only once.
	EXPECT_TRUE(THREAD_take_exceptions().empty());
	::testing::internal::CaptureStdout();
	THREAD_shutdown();
	::testing::internal::GetCapturedStdout();
}

}  // namespace

namespace {
// At namespace scope because the fatal seam below is a lambda without captures.
std::vector<std::string> g_fatal_seen;
}  // namespace

// Harnesses replace quitting: the alert is logged, the seam runs, and the alert returns.
TEST_F(alert_test, fatal_seam_runs_in_place_of_quitting)
{
	g_fatal_seen.clear();
	alert_set_fatal([](const std::string lines[4], RADAVI_alert_mode_t mode, const std::string&) {
		g_fatal_seen.push_back(lines[0] + "|" + lines[3] + "|" + std::to_string(mode));
	});
	alert_set_gui(fake_gui);
	const int line = __LINE__ + 1;
	// With a fatal seam set, the box is still logged and the seam gets the lines and the mode (3
	// for fatal_loc). The toolkit is not called, the quit seam does not run, and the call returns.
	RADAVI_alert("Broken file", "", "", "x.png", alert_mode_fatal_loc);
	alert_set_fatal(nullptr);
	EXPECT_EQ(g_fatal_seen, std::vector<std::string>{"Broken file|x.png|3"});
	EXPECT_EQ(g_seen.gui_calls, 0);
	EXPECT_EQ(g_seen.quits, 0);
	EXPECT_EQ(logged(), box({"Broken file", "", "", "x.png"}, "(thread_alert_test.cpp:" + std::to_string(line) + ")"));
}
