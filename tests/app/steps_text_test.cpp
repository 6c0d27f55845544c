// Screen texts: placeholder substitution, the translation lookup and its plural rules, the
// duration, size, rate and install-progress texts at their boundaries, and the lines on mirrors.
#include "app/Installer-f/flows/final_step_texts.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "core/base/files/xmap_class.h"
#include "core/shell/text/translate.h"
#include "core/shell/text/translate_file.h"
#include "engine/driver/install_driver.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct english_texts : ::testing::Test {
	// Translation tables, debug mode and the dump are process-wide, so each test starts with no
	// tables, where every lookup returns its own key.
	void SetUp() override
	{
		translate_clear_tables();
		translate_set_debug(false);
	}
	// The dump is also switched off here, so a path set by one test is not written to by later
	// tests.
	void TearDown() override
	{
		translate_clear_tables();
		translate_set_debug(false);
		translate_set_dump(false, "");
	}
};

// One row of placeholder_rules: a template, the texts for %1:, %2: and so on in order, and the
// expected result.
struct sub_case {
	const char* templ;
	std::vector<std::string> with;
	const char* want;
};

TEST(string_sub, placeholder_rules)
{
	// Per these rows, %N:label% takes the Nth text only when N runs from 1 to the number of texts.
	// N may carry a leading space, + or zeros. Zero, a negative N, a missing colon or a missing
	// closing % leave the text as it is. In "%1:progress%%" the first % after the label closes the
	// placeholder and the second stays, giving "42%".
	const sub_case cases[] = {
	    {"%1:progress%%", {"42"}, "42%"},
	    {"100% sure", {"x"}, "100% sure"},
	    {"%2:second% and %1:first%", {"a", "b"}, "b and a"},
	    {"%3:past the end%", {"a", "b"}, "%3:past the end%"},
	    {"%1:x%", {"%1:again%"}, "%1:again%"},  // inserted text is not scanned again
	    {"% 1:leading space%", {"v"}, "v"},
	    {"%+1:signed%", {"v"}, "v"},
	    {"%01:zero padded%", {"v"}, "v"},
	    {"%-1:negative%", {"v"}, "%-1:negative%"},
	    {"%0:zero%", {"v"}, "%0:zero%"},
	    {"%1 no colon", {"v"}, "%1 no colon"},
	    {"%1:never closed", {"v"}, "%1:never closed"},
	    {"50% of %1:n%", {"ten"}, "50% of ten"},  // a lone % before a placeholder
	    {"%1:a%%1:a%", {"x"}, "xx"},
	    {"[%1:a%|%2:b%|%3:c%|%4:d%]", {"1", "2", "3", "4"}, "[1|2|3|4]"},
	    {"%6:f%%5:e%%4:d%%3:c%%2:b%%1:a%", {"a", "b", "c", "d", "e", "f"}, "fedcba"},
	    {"%1:empty%.", {""}, "."},
	};
	for (const sub_case& c : cases) {
		const std::string& t = c.templ;
		std::string got;
		const auto& r = c.with;
		// UTL_string_sub takes its texts as separate arguments, so the row's count picks the
		// overload; any count without a case fails the test.
		switch (r.size()) {
		case 1: got = UTL_string_sub(t, r[0]); break;
		case 2: got = UTL_string_sub(t, r[0], r[1]); break;
		case 3: got = UTL_string_sub(t, r[0], r[1], r[2]); break;
		case 4: got = UTL_string_sub(t, r[0], r[1], r[2], r[3]); break;
		case 6: got = UTL_string_sub(t, r[0], r[1], r[2], r[3], r[4], r[5]); break;
		default: FAIL() << "no overload for " << r.size();
		}
		EXPECT_EQ(got, c.want) << "template: " << c.templ;
	}
}

TEST(string_check, collects_numbers_in_order)
{
	std::vector<int> n{7};
	// The numbers are appended after the 7 already there, in the order met; %0:zero% and the bare
	// % signs add nothing, giving 7, 2, 1, 3.
	UTL_string_check("%2:b% then %1:a%, %0:zero% and 5% and %3:c%%", n);
	EXPECT_EQ(n, (std::vector<int>{7, 2, 1, 3}));
}

TEST_F(english_texts, lookup_and_tables)
{
	EXPECT_EQ(UTL_translate_string("Hello"), "Hello");
	// The main and genitive tables are looked up apart: "Hello" is only in the main one, so the
	// genitive lookup below falls back to the key.
	translate_set_tables({{"Hello", "Bonjour"}}, {{"files", "fichiers-gen"}}, 0);
	EXPECT_TRUE(translate_has_translation());
	EXPECT_EQ(UTL_translate_string("Hello"), "Bonjour");
	EXPECT_EQ(UTL_translate_string("Other"), "Other");
	EXPECT_EQ(UTL_translate_string("Hello", translate_table_genitive), "Hello");
	EXPECT_EQ(UTL_translate_string("files", translate_table_genitive), "fichiers-gen");
	// Clearing brings back the identity lookup and the default plural rule 1.
	translate_clear_tables();
	EXPECT_EQ(UTL_translate_string("Hello"), "Hello");
	EXPECT_EQ(translate_plural_rule(), 1);
}

TEST_F(english_texts, debug_mode_marks_every_text)
{
	// Each letter of the English key, not of its translation, must become X, with spaces, the
	// placeholder's number and the | and {} marks kept.
	translate_set_tables({{"Select All", "Tout"}}, {}, 1);
	translate_set_debug(true);
	EXPECT_EQ(UTL_translate_string("Select All"), "XXXXXX XXX");
	EXPECT_EQ(UTL_translate_string("%1:file%"), "%1:XXXX%");
	EXPECT_EQ(UTL_translate_string("Go|tip{x}"), "XX|XXX{X}");
}

TEST_F(english_texts, plural_rules)
{
	// The singular and plural forms come from the main table and "few" from the genitive table
	// under the plural key, so each result names the form chosen.
	struct plural_case {
		int rule;
		int n;
		const char* want;
	};
	// Rule 1 gives the singular only for 1, and rule 0 for 0 as well. Rule 2 goes by the last
	// digits: ending in 1 but not 11 gives one (1, 21, 101), ending in 2 to 4 gives few (2, 3,
	// 22), and 5, 11, 13, 111 and 112 give many.
	const plural_case cases[] = {
	    {1, 0, "many"}, {1, 1, "one"}, {1, 2, "many"},  {0, 0, "one"},   {0, 1, "one"},  {0, 2, "many"},
	    {2, 1, "one"},  {2, 3, "few"}, {2, 13, "many"}, {2, 21, "one"},  {2, 22, "few"}, {2, 112, "many"},
	    {2, 101, "one"}, {2, 11, "many"}, {2, 5, "many"}, {2, 2, "few"}, {2, 111, "many"},
	};
	for (const plural_case& c : cases) {
		translate_set_tables({{"%1:n% file", "one"}, {"%1:n% files", "many"}}, {{"%1:n% files", "few"}}, c.rule);
		EXPECT_EQ(UTL_translate_plural(c.n, "%1:n% file", "%1:n% files"), c.want) << "rule " << c.rule << " n " << c.n;
	}
	translate_clear_tables();
	EXPECT_EQ(UTL_translate_plural(1, "a file", "files"), "a file");
	EXPECT_EQ(UTL_translate_plural(3, "a file", "files"), "files");
}

TEST_F(english_texts, untranslated_keys_are_dumped_once)
{
	scratch_dir d;
	translate_set_tables({{"Known", "Connu"}}, {}, 1);
	// Each key missing from the main table is then written once, as "STRING key====key", with
	// newline and carriage return escaped; "Known" is translated and the repeated key is skipped.
	translate_set_dump(true, d / "Untranslated Strings.txt");
	UTL_translate_string("Known");
	UTL_translate_string("Two\nlines\r");
	UTL_translate_string("Two\nlines\r");
	UTL_translate_string("Second");
	EXPECT_EQ(d.read("Untranslated Strings.txt"), "STRING Two\\nlines\\r====Two\\nlines\\r\nSTRING Second====Second\n");
}

TEST_F(english_texts, one_unit_durations)
{
	struct time_case {
		float seconds;
		const char* want;
	};
	// Seconds are truncated. Below 120 they stay seconds, below 7200 they become whole minutes
	// (179 s is 2.98 minutes, shown as 2), and above that hours, with no days. Negative and NaN
	// show 0 seconds and infinity is capped at 1000000 hours.
	const time_case cases[] = {
	    {0, "0 seconds"},
	    {1, "1 second"},
	    {1.9f, "1 second"},
	    {119.9f, "119 seconds"},
	    {120, "2 minutes"},
	    {179, "2 minutes"},
	    {3600, "60 minutes"},
	    {7199, "119 minutes"},
	    {7200, "2 hours"},
	    {3600 * 25, "25 hours"},
	    {-5, "0 seconds"},
	    {std::numeric_limits<float>::quiet_NaN(), "0 seconds"},
	    {std::numeric_limits<float>::infinity(), "1000000 hours"},
	};
	for (const time_case& c : cases)
		EXPECT_EQ(get_time_str_one_unit(c.seconds), c.want) << c.seconds;
}

TEST_F(english_texts, sizes_and_rates)
{
	// Bytes are truncated to whole MB up to 1000 MB (1000000999 bytes is 1000.000999 MB); past
	// that they show as GB with one decimal, and there is no larger unit.
	EXPECT_EQ(size_str_volume_bytes(1000000999ull), "1000 MB");
	EXPECT_EQ(size_str_volume_bytes(1000001000ull), "1.0 GB");
	EXPECT_EQ(size_str_volume_bytes(2500000000000ull), "2500.0 GB");
	// Kilobytes follow the same limit, and GB is rounded: 31457280 KB is 31.457 GB, shown as 31.5.
	EXPECT_EQ(size_str_kb(1000000), "1000 MB");
	EXPECT_EQ(size_str_kb(1000001), "1.0 GB");
	EXPECT_EQ(size_str_kb(31457280), "31.5 GB");
	EXPECT_EQ(size_str_kb(0), "0 MB");
	// Rates are truncated to whole kilobytes, and only 1 takes the singular.
	EXPECT_EQ(rate_str(1), "1 kilobyte/second");
	EXPECT_EQ(rate_str(1.9f), "1 kilobyte/second");
	EXPECT_EQ(rate_str(100.7f), "100 kilobytes/second");
	EXPECT_EQ(rate_str(0), "0 kilobytes/second");
}

TEST_F(english_texts, install_progress_messages)
{
	const auto sending = [](const char* name, float rate) {
		return server_line{name, server_shown::sending, rate};
	};
	// A next_try below zero means no retry time is known, which gives the generic line in the
	// second case.
	const auto failing = [](const char* name, float next_try = -1) {
		return server_line{name, server_shown::failing, 0, next_try};
	};
	const server_line contacting{"C", server_shown::contacting};
	struct msg_case {
		std::vector<server_line> servers;
		float done, total;
		const char* want;
		// By default there is no outage and 10 seconds of receiving; the eighth case lowers that
		// to 2.5, and the estimate is held back.
		run_install_outage outage = {};
		float seconds_receiving = 10;
	};
	// The time left is what remains over the summed rate of the sending servers: 6000 / 100 gives
	// 60 seconds, and 720000 / 60 gives 12000 seconds, shown as 3 hours. Only sending servers are
	// counted as download servers. An outage's reason is shown only when it is not empty, and its
	// wait is rounded up (0.2 to 1 second, 26.5 to 27).
	const msg_case cases[] = {
	    {{sending("A", 100), failing("B"), contacting},
	     0,
	     6000,
	     "About 60 seconds left in the install, downloading at 100 kilobytes/second from 1 download server."
	     "\n\nDownloading at 100 kilobytes/second from A.\n\nUnable to download from server B.\n\nContacting C."},
	    {{failing("A"), failing("B")},
	     10,
	     100,
	     "Unable to download. Please check your internet connection.\nThe installer will try to download again "
	     "shortly.\nPress the Back button to cancel installation.\n\nUnable to download from server A.\n\nUnable "
	     "to download from server B."},
	    {{failing("A", 0.2f), failing("B", 3)},
	     10,
	     100,
	     "Unable to download. Please check your internet connection.\nConnection refused (server A)\nTrying again in "
	     "1 second.\nPress the Back button to cancel installation.\n\nUnable to download from server A. Trying again "
	     "in 1 second.\n\nUnable to download from server B. Trying again in 3 seconds.",
	     {"Connection refused (server A)", 0.2f}},
	    {{failing("A")}, 10, 100,
	     "Unable to download. Please check your internet connection.\nTrying again in 27 seconds.\nPress the Back "
	     "button to cancel installation.\n\nUnable to download from server A.",
	     {"", 26.5f}},
	    {{}, 5, 10, "Installing files from DVD."},
	    {{sending("Solo", 50)},
	     10,
	     10,
	     "About 0 seconds left in the install, downloading at 50 kilobytes/second from 1 download server."
	     "\n\nDownloading at 50 kilobytes/second from Solo."},
	    {{contacting}, 0, 10, "Estimating the time left in the install.\n\nContacting C."},
	    {{sending("A", 500)}, 0, 100000,
	     "Estimating the time left in the install.\n\nDownloading at 500 kilobytes/second from A.", {}, 2.5f},
	    {{sending("A", 30), sending("B", 30), server_line{"C", server_shown::idle}},
	     0,
	     720000,
	     "About 3 hours left in the install, downloading at 60 kilobytes/second from 2 download servers."
	     "\n\nDownloading at 30 kilobytes/second from A.\n\nDownloading at 30 kilobytes/second from B.\n\nNothing "
	     "left for C to send."},
	};
	for (const msg_case& c : cases)
		EXPECT_EQ(run_install_message(c.servers, c.done, c.total, c.seconds_receiving, c.outage), c.want);
}

}  // namespace

// The final screen's lines on blamed mirrors: one a kind and mirror, in order, the count's own
// form; in Russian the three forms of the repository's file by the language's plural rule.
TEST_F(english_texts, blamed_mirror_lines_take_the_form_of_their_count)
{
	// Each entry is a name, a count of damaged files and a count of odd answers. A nonzero count
	// gives a line and zero gives none.
	const std::vector<mirror_blame> blamed = {{"Alpha", 1, 0}, {"Beta", 2, 1}, {"Gamma", 0, 3}};
	EXPECT_EQ(mirror_blame_text(blamed), "Mirror Alpha sent damaged data for 1 file.\n"
	                                     "Mirror Beta sent damaged data for 2 files.\n"
	                                     "Mirror Beta answered oddly for 1 file.\n"
	                                     "Mirror Gamma answered oddly for 3 files.");
	EXPECT_EQ(mirror_blame_text({}), "");

	// The shipped Russian file is read with plural rule 2, so its forms must follow the rule
	// tested above.
	xmap_class file(std::string(SKY_SOURCE_DIR) + "/resources/Russian.txt");
	translate_file_text ru = translate_read_file(file, "Russian.txt", 2);
	translate_set_tables(std::move(ru.main_table), std::move(ru.genitive_table), 2);
	// 1 and 21 take the one form, 3 the few form, and 5 and 12 the many form.
	const struct {
		int n;
		const char* want;
	} cases[] = {
	    {1, "Зеркало M прислало 1 повреждённый файл."},
	    {3, "Зеркало M прислало 3 повреждённых файла."},
	    {5, "Зеркало M прислало 5 повреждённых файлов."},
	    {12, "Зеркало M прислало 12 повреждённых файлов."},
	    {21, "Зеркало M прислало 21 повреждённый файл."},
	};
	for (const auto& c : cases)
		EXPECT_EQ(mirror_blame_text({{"M", c.n, 0}}), c.want) << c.n;
	// The odd-answer line changes its wording with the count, not only its noun.
	EXPECT_EQ(mirror_blame_text({{"M", 0, 1}}), "Зеркало M дало некорректный ответ по 1 файлу.");
	EXPECT_EQ(mirror_blame_text({{"M", 0, 4}}), "Зеркало M давало некорректные ответы по 4 файлам.");
}
