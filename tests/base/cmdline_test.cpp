// Command-line parsing, the no-alerts switch, the command table and the options that print and exit.
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/UTL_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds argv as a real program gets it, with a program name first, so parse() treats only the
// test's arguments as options. argv holds pointers into args, which stays alive until parse
// returns.
UTL_cmdline parsed(std::vector<std::string> args)
{
	args.insert(args.begin(), "skyvane-installer");
	std::vector<const char*> argv;
	for (const std::string& a : args)
		argv.push_back(a.c_str());
	UTL_cmdline c;
	c.parse(static_cast<int>(argv.size()), argv.data());
	return c;
}

// name becomes the instance name through the lambda below, so it must contain only letters, digits
// and underscores, as GoogleTest requires.
struct parse_case {
	const char* name;
	std::vector<std::string> args;
	UTL_cmdline::dictionary expected;
};

class cmdline_parse : public ::testing::TestWithParam<parse_case> {};

TEST_P(cmdline_parse, fills_the_dictionary)
{
	UTL_cmdline::dictionary got;
	parsed(GetParam().args).get_options(got);
	EXPECT_EQ(got, GetParam().expected);
}

// The cases fix the rules. Quotes come off only when a value both starts and ends with one and is
// at least two characters long, so a lone quote stays. A key splits at its first '='. A later
// duplicate replaces the earlier one. Each separate argument is its own key, and an empty key is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    rules, cmdline_parse,
    ::testing::Values(
        parse_case{"quoted_value_unquoted", {"--lang=\"de\""}, {{"--lang", "de"}}},
        parse_case{"lone_opening_quote_kept", {"--lang=\"de"}, {{"--lang", "\"de"}}},
        parse_case{"lone_closing_quote_kept", {"--lang=de\""}, {{"--lang", "de\""}}},
        parse_case{"single_quote_char_kept", {"--lang=\""}, {{"--lang", "\""}}},
        parse_case{"empty_quotes_give_empty", {"--lang=\"\""}, {{"--lang", ""}}},
        parse_case{"no_equals_empty_value", {"--unattended"}, {{"--unattended", ""}}},
        parse_case{"split_at_first_equals", {"--pref:_x=a=b"}, {{"--pref:_x", "a=b"}}},
        parse_case{"repeated_key_last_wins", {"--lang=fr", "--lang=de"}, {{"--lang", "de"}}},
        parse_case{"option_and_value_apart_are_two_keys", {"--os", "LIN"}, {{"--os", ""}, {"LIN", ""}}},
        parse_case{"positional_arguments_are_keys", {"-path", "/Apps/Sim/"}, {{"-path", ""}, {"/Apps/Sim/", ""}}},
        parse_case{"empty_key_skipped", {"=x", ""}, {}}, parse_case{"nothing", {}, {}}),
    [](const ::testing::TestParamInfo<parse_case>& p) { return std::string(p.param.name); });

TEST(cmdline, has_and_get_option)
{
	// has_option answers 1 or 0. get_option gives empty text both for a key without a value and
	// for an absent key, so only has_option tells those two apart.
	UTL_cmdline c = parsed({"--os=LIN", "--flag"});
	EXPECT_EQ(c.has_option("--os"), 1);
	EXPECT_EQ(c.get_option("--os"), "LIN");
	EXPECT_EQ(c.has_option("--flag"), 1);
	EXPECT_EQ(c.get_option("--flag"), "");
	EXPECT_EQ(c.has_option("--absent"), 0);
	EXPECT_EQ(c.get_option("--absent"), "");
}

TEST(cmdline, no_alerts)
{
	struct {
		std::vector<std::string> args;
		int expected;
	} cases[] = {
	    {{}, 0},           {{"--fps_test=3"}, 1},    {{"--qa_script=a.txt"}, 1},
	    {{"--script"}, 1}, {{"--make_previews"}, 1}, {{"--fps", "--qa", "--version"}, 0},
	};
	// Each of the four listed options turns no_alerts on by its full key. "--fps" and "--qa" only
	// begin like two of them and leave it off. Any nonzero value counts as on.
	for (const auto& c : cases)
		EXPECT_EQ(parsed(c.args).no_alerts() != 0, c.expected != 0) << ::testing::PrintToString(c.args);

	// force_no_alerts turns the switch on without any option, and clear() turns it off again.
	UTL_cmdline forced = parsed({});
	forced.force_no_alerts();
	EXPECT_NE(forced.no_alerts(), 0);
	forced.clear();
	EXPECT_EQ(forced.no_alerts(), 0);
}

TEST(command_table, fixed_entries_and_registration)
{
	// Entries 0 and 1 are fixed, and an unknown name gives -1.
	EXPECT_EQ(UTL_command_find("sim/none/none"), 0);
	EXPECT_EQ(UTL_command_find("sim/operation/quit"), 1);
	EXPECT_EQ(UTL_command_table()[1].description, "Quit");
	EXPECT_EQ(UTL_command_find("test/cmdline/absent"), -1);

	// The table is shared by the whole process, so the test registers under its own path.
	// Registering the same name again returns the first index and keeps the first description.
	int added = UTL_command_register("test/cmdline/beep", "Beep");
	EXPECT_GE(added, 7);
	EXPECT_EQ(UTL_command_find("test/cmdline/beep"), added);
	EXPECT_EQ(UTL_command_register("test/cmdline/beep", "Other text"), added);
	EXPECT_EQ(UTL_command_table()[added].description, "Beep");
}

TEST(command_table, list_under_a_path)
{
	const std::vector<std::string> operation = {"sim/operation/make_current_aircraft_icons",
	                                            "sim/operation/make_missing_icons",
	                                            "sim/operation/make_single_icon",
	                                            "sim/operation/quit",
	                                            "sim/operation/screenshot",
	                                            "sim/operation/show_menu"};
	// A path matches whole segments, with or without a trailing slash, and a full command name
	// lists that one command. "sim/oper" is only part of a segment and lists nothing. Names are
	// compared in the listed order.
	struct {
		const char* path;
		std::vector<std::string> expected;
	} cases[] = {
	    {"sim/operation", operation},
	    {"sim/operation/", operation},
	    {"sim/operation/quit", {"sim/operation/quit"}},
	    {"sim/oper", {}},
	    {"nothing/here", {}},
	};
	for (const auto& c : cases) {
		std::vector<std::string> names;
		for (const UTL_command& cmd : UTL_command_list_under(c.path))
			names.push_back(cmd.name);
		EXPECT_EQ(names, c.expected) << c.path;
	}
	// An empty path lists the whole table, which has at least seven entries.
	EXPECT_GE(UTL_command_list_under("").size(), 7u);
}

// The immediate options end the process. The child (a re-run of this binary) writes standard
// output to a file named after the parent's process id, which the test then reads whole.
std::string out_path_for(pid_t parent) { return "/tmp/sky_cmdline_out." + std::to_string(parent); }

class immediate_options : public ::testing::Test {
protected:
	// The threadsafe style runs each death test in a fresh re-run of this binary. TearDown removes
	// this process's output file.
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
	void TearDown() override { std::remove(out_path_for(getpid()).c_str()); }

	std::string run(const std::vector<std::string>& args)
	{
		// Any earlier output is removed first, so a child that writes nothing cannot pass on a
		// stale file's text.
		std::remove(out_path_for(getpid()).c_str());
		UTL_cmdline c = parsed(args);
		// Exit 98 means stdout could not be redirected, and 99 means init_common returned. Only an
		// exit 0 from inside init_common passes.
		EXPECT_EXIT(
		    {
			    if (!std::freopen(out_path_for(getppid()).c_str(), "w", stdout))
				    std::_Exit(98);
			    c.init_common();
			    std::_Exit(99);  // init_common returned
		    },
		    ::testing::ExitedWithCode(0), "");
		// The file is read after the child has ended, when it is complete.
		std::ifstream in(out_path_for(getpid()));
		std::ostringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
};

TEST_F(immediate_options, print_and_exit_in_order)
{
	const std::string version = "Skyvane Installer 4.01r1\n";
	EXPECT_EQ(run({"--version"}), version);
	EXPECT_EQ(run({"--help", "--version"}), version);  // --version is checked before help

	// Listing commands takes precedence over --version: the output starts with the first table
	// entry. rfind(s, 0) == 0 checks that a text begins with s.
	std::string cmnds = run({"--cmnds=all", "--version"});
	EXPECT_EQ(cmnds.rfind("sim/none/none", 0), 0u) << cmnds;
	// Names are padded to a column: "sim/operation/quit" is 18 characters, followed by 33 spaces,
	// so descriptions start at column 51.
	EXPECT_NE(cmnds.find("sim/operation/quit" + std::string(33, ' ') + "Quit\n"), std::string::npos) << cmnds;

	std::string under = run({"--cmnds=sim/operation"});
	EXPECT_EQ(under.rfind("sim/operation/make_current_aircraft_icons ", 0), 0u) << under;
	EXPECT_EQ(under.find("sim/none/none"), std::string::npos) << under;

	// With --fps_test set, -h prints text that begins "FRAMERATE TEST" instead of the usage
	// heading.
	EXPECT_EQ(run({"--fps_test=1", "-h"}).rfind("FRAMERATE TEST", 0), 0u);
}

TEST_F(immediate_options, usage_text_sections)
{
	// Both spellings must print the same heading and the family's option lines.
	for (const char* opt : {"-h", "--help"}) {
		std::string usage = run({opt});
		EXPECT_EQ(usage.rfind("Usage: Skyvane [options...]\n", 0), 0u) << opt;
		for (const char* must :
		     {"--no_sound", "--missing_strings", "--lang=<lang code>", "--allow_rosetta", "--pref:<key>=<value>",
		      "--dref:<ref>=<value>", "--fps_test=n", "--require_fps=n", "--qa_script=<file>"})
			EXPECT_NE(usage.find(must), std::string::npos) << must;
	}
}

// After the family's text, a section lists every option of the installer's table, each at the
// start of its own line with its value, then the exit statuses.
TEST_F(immediate_options, usage_text_lists_every_installer_option)
{
	const std::string usage = run({"--help"});
	// Searching from this heading on keeps the family's own text from satisfying the checks below.
	const std::string::size_type own = usage.find("\nSkyvane Installer options");
	ASSERT_NE(own, std::string::npos) << usage;
	EXPECT_LT(usage.find("--qa_script=<file>"), own) << "the family's text comes first";
	for (int i = 0; i < opt_count; ++i) {
		const installer_option& o = installer_option_info(static_cast<installer_option_id>(i));
		// This checks that the table is ordered by id, so that entry i describes option i.
		EXPECT_EQ(o.id, i);
		// An expected line is a newline, two spaces and the name, followed by "=" and the value
		// text only when that text is non-empty.
		const std::string line = std::string("\n  ") + o.name + (*o.value ? std::string("=") + o.value : "");
		const std::string::size_type at = usage.find(line, own);
		EXPECT_NE(at, std::string::npos) << o.name;
		if (at != std::string::npos) {
			// The help text must come after the option's own line.
			EXPECT_NE(usage.find(o.help, at), std::string::npos) << o.name;
		}
	}
	const std::string::size_type statuses = usage.find("\nExit statuses:\n", own);
	ASSERT_NE(statuses, std::string::npos) << usage;
	for (const char* status : {"\n  0 ", "\n  1 ", "\n  3 "})
		EXPECT_NE(usage.find(status, statuses), std::string::npos) << status;
}

// The installer's options are read through the table's names only, so --help cannot miss one:
// outside the command line's own file, no source asks for an option by a literal "--" name.
TEST(installer_options, read_only_through_the_table)
{
	// Matches has_option(" or get_option(" directly followed by a dash, the start of a literal
	// option name.
	const std::regex literal_read(R"re((has|get)_option\("-)re");
	// SKY_SOURCE_DIR comes from the build, and the tree under its source_code folder is scanned.
	const std::filesystem::path root = std::filesystem::path(SKY_SOURCE_DIR) / "source_code";
	int files = 0;
	for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
		const std::string ext = e.path().extension().string();
		if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
			continue;
		++files;
		if (e.path().filename() == "UTL_cmdline.cpp")  // the family's immediate and no-alerts options
			continue;
		std::ifstream in(e.path());
		std::string line;
		for (int n = 1; std::getline(in, line); ++n)
			EXPECT_FALSE(std::regex_search(line, literal_read)) << e.path().string() << ":" << n << ": " << line;
	}
	// Guards against a wrong root: if no files were found, every line check would pass without
	// testing anything.
	EXPECT_GT(files, 100);
}

TEST_F(immediate_options, other_options_let_start_up_continue)
{
	// Here init_common must return, so 99 is the expected exit. No option in these sets prints and
	// exits.
	for (const std::vector<std::string>& args :
	     {std::vector<std::string>{}, {"--fps_test=1", "--load_smo=r.smo"}, {"--lang=de", "-path", "/x/"}}) {
		UTL_cmdline c = parsed(args);
		EXPECT_EXIT(
		    {
			    c.init_common();
			    std::_Exit(99);
		    },
		    ::testing::ExitedWithCode(99), "")
		    << ::testing::PrintToString(args);
	}
}

}  // namespace
