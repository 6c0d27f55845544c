// Translation files: the header and entry checks with their log lines, loading through the
// language index, the language chosen from --lang and the locale, and a disc's language limit.
#include "core/shell/text/translate_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/files/resource_path.h"
#include "core/base/files/xmap_class.h"
#include "core/base/log/log.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/text/lang_table.h"
#include "core/shell/text/translate.h"
#include "core/shell/text/translate_file.h"
#include "support/cmdline_args.h"
#include "support/scratch_dir.h"
#include "support/state_guard.h"

namespace {

// The header that makes translate_read_file set header_ok. bad_headers_and_lonely_genitives shows
// four ways to fail it: another first letter, version 899, the keyword TRANSLATIONS, or an empty
// file.
const std::string k_head = "A\n900\nTRANSLATION\n";

// Each test works in its own scratch_dir. TearDown resets the process-wide translation and
// language state, so a loaded table, a dump flag or a language index from one test does not reach
// the next.
class translation_files : public ::testing::Test {
protected:
	// Reset step by step: the tables, the debug and dump switches, the offered languages, the
	// chosen index, the loaded language, the command line and the resource folder.
	void TearDown() override
	{
		translate_clear_tables();
		translate_set_debug(false);
		translate_set_dump(false, "");
		UTL_lang_set_languages({});
		UTL_set_lang_index(0);
		UTL_translate_set_currently_loaded_language(0);
		cmdline.clear();
		files_set_resource_folder(saved_resources_);
	}

	// Each call overwrites t.txt, so a loop can call read many times with the same name. The file
	// is mapped with xmap_class and parsed under plural rule `rule`. The default rule 1 ignores
	// lone genitives, while rule 2 reports them.
	translate_file_text read(const std::string& body, int rule = 1)
	{
		dir_.write("t.txt", body);
		xmap_class m(dir_.path() + "t.txt");
		return translate_read_file(m, "t.txt", rule);
	}

	scratch_dir dir_;
	// Taken when the fixture is built, before the test body moves the resource folder to dir_, so
	// TearDown can put the original back.
	std::string saved_resources_ = files_get_resource_folder();
};

// No separator is added, because each log line already ends in its own newline, as the expected
// texts show.
std::string joined(const std::vector<std::string>& lines)
{
	std::string s;
	for (const std::string& l : lines)
		s += l;
	return s;
}

TEST_F(translation_files, entries_are_read_exactly_and_each_fault_is_reported)
{
	// There are three bytes ahead of k_head, and the header is still accepted. Each later line
	// tests one rule. A duplicate key keeps the first value, and entries with an empty right side
	// or no ==== are dropped. A mismatched placeholder set and a bad tip split are logged. Escaped
	// \n becomes a newline. A plain text line and a STRINGS line are ignored without a log line.
	const translate_file_text t =
	    read("\xEF\xBB\xBF" + k_head +
	         "STRING Hello====Bonjour\n"
	         "  STRING  Two====Deux\n"
	         "STRING Empty====\n"
	         "STRING One====1\n"
	         "STRING NoSplitter\n"
	         "STRING %1:a% and %2:b%====%2:b% et %1:a%\n"
	         "STRING %1:a% or %2:b%====seulement %1:a%\n"
	         "STRING Bad====\xC3(\n"
	         "STRING Go|tip====Aller|\n"
	         "STRING Hello====Salut\n"
	         "STRING Line\\none====Ligne\\nun\r\n"
	         "comment line\n"
	         "STRINGS not====an entry\n");
	ASSERT_TRUE(t.header_ok);
	EXPECT_EQ(t.main_table.at("Hello"), "Bonjour") << "the first of two translations is kept";
	// This line is stored and also reported for its extra leading spaces, as the log check below
	// expects.
	EXPECT_EQ(t.main_table.at(" Two"), "Deux") << "one blank after the keyword is skipped, the next belongs to the key";
	EXPECT_FALSE(t.main_table.count("Empty"));
	EXPECT_EQ(t.main_table.at("One"), "1");
	EXPECT_EQ(t.main_table.at("%1:a% and %2:b%"), "%2:b% et %1:a%");
	EXPECT_EQ(t.main_table.at("Bad"), "\xC3(") << "reported, still used";
	// Both halves turn the escaped \n into a real newline. The \r before the line end is not part
	// of the stored translation.
	EXPECT_EQ(t.main_table.at("Line\none"), "Ligne\nun");
	// STRINGS is not the STRING keyword, so the whole line is skipped and does not add to the log
	// count below.
	EXPECT_FALSE(t.main_table.count("not"));

	const std::string log = joined(t.log_lines);
	for (const char* want : {
	         "ERROR: language file line ' Two====Deux' does not have the same leading spaces.\n",
	         "ERROR: language file line 'Empty====' missing right side translation.\n",
	         "ERROR: language file line 'NoSplitter' missing ==== splitter.\n",
	         "ERROR: language file line '%1:a% or %2:b%====seulement %1:a%' has incorrect translated parameters.\n",
	         "ERROR: language file line 'Bad====\xC3(' contains invalid UTF8 characters.\n",
	         "ERROR: language file line 'Go|tip====Aller|' does not have its help tips correctly formatted.\n",
	         "ERROR: language file line 'Hello====Salut' is a second translation of Hello====Bonjour\n",
	     })
		EXPECT_NE(log.find(want), std::string::npos) << want << "\nin:\n" << log;
	// There are exactly seven faults. If the comment line, the STRINGS line or any good entry
	// produced a log line, this count would fail.
	EXPECT_EQ(t.log_lines.size(), 7u) << log;
}

TEST_F(translation_files, bad_headers_and_lonely_genitives)
{
	// The bodies are, in order: a wrong version, a wrong first letter, a longer keyword, and no
	// data at all. Each gives the same single message naming t.txt and leaves header_ok false.
	for (const char* body : {"A\n899\nTRANSLATION\n", "X\n900\nTRANSLATION\n", "A\n900\nTRANSLATIONS\n", ""}) {
		const translate_file_text t = read(body);
		EXPECT_FALSE(t.header_ok) << body;
		EXPECT_EQ(joined(t.log_lines), "Translation file t.txt is not version 900 or has a bad header.\n") << body;
	}
	// Under rule 2, "files" has both a STRING and a GENITIVE entry and passes quietly. "days" has
	// only the genitive, so it gets the one warning.
	const translate_file_text ru = read(k_head + "STRING files====f\nGENITIVE files====g\nGENITIVE days====d\n", 2);
	EXPECT_EQ(joined(ru.log_lines),
	          "WARNING: language file line days====d is provided in genitive but not plural case.\n");
	EXPECT_TRUE(read(k_head + "GENITIVE days====d\n", 1).log_lines.empty()) << "only the genitive rule needs both";
}

// The valid text mixes plain ASCII with sequences of two, three and four bytes. Each bad case
// breaks one rule: a continuation byte with no lead, a lead cut short (also after text), a lead
// longer than four bytes, or a lead followed by a non-continuation byte.
TEST(translation_utf8, lead_and_continuation_bytes)
{
	EXPECT_TRUE(translate_valid_utf8("plain \xD0\xA0\xD1\x83 \xE6\x97\xA5 \xF0\x9F\x98\x80"));
	for (const char* bad : {"\x80", "\xC3", "\xE6\x97", "\xF8\x80\x80\x80\x80", "\xC3\x28", "a\xF0\x9F\x98"})
		EXPECT_FALSE(translate_valid_utf8(bad)) << bad;
}

// Index 2 is the German file written here. tr returns the key itself when the loaded table has no
// entry for it, as "Back" shows.
TEST_F(translation_files, loading_a_language_fills_the_tables_and_logs_the_change)
{
	dir_.write("German.txt", k_head + "STRING Continue====Weiter\n");
	files_set_resource_folder(dir_.path());
	UTL_set_lang_index(2);
	// The loader is installed before the setup call. The setup then reads German.txt from dir_ for
	// index 2, as the checks below confirm.
	translate_install_loader();
	UTL_translate_setup_for_lang();
	EXPECT_TRUE(translate_has_translation());
	EXPECT_EQ(UTL_translate_get_currently_loaded_language(), 2);
	EXPECT_EQ(tr("Continue"), "Weiter");
	EXPECT_EQ(tr("Back"), "Back");

	// A failed load empties the table but leaves the currently loaded language at 2. tr then falls
	// back to the key.
	UTL_translate_load(1);  // no French file here
	EXPECT_FALSE(translate_has_translation());
	EXPECT_EQ(translate_plural_rule(), 0) << "the language's plural rule stays in force";
	EXPECT_EQ(tr("Continue"), "Continue");
	EXPECT_EQ(UTL_translate_get_currently_loaded_language(), 2);

	// Setting index 0 and rerunning setup changes the plural rule from 0 to 1, with no file for
	// that index in dir_.
	UTL_set_lang_index(0);
	UTL_translate_setup_for_lang();
	EXPECT_EQ(translate_plural_rule(), 1);
}

// With --missing_strings and a dump folder set, each key tr cannot find is written to
// "Untranslated Strings.txt" in that folder. Keys it can find, such as "Yes", are not written.
TEST_F(translation_files, missing_strings_are_written_beside_the_log)
{
	dir_.write("Spanish.txt", k_head + "STRING Yes====S\xC3\xAD\n");
	files_set_resource_folder(dir_.path());
	set_cmdline({"--missing_strings"});
	translate_set_dump_folder(dir_.path());
	UTL_translate_load(5);
	EXPECT_EQ(tr("Yes"), "S\xC3\xAD");
	EXPECT_EQ(tr("No\nway"), "No\nway");
	tr("No\nway");
	translate_set_dump(false, "");
	std::ifstream in(dir_.path() + "Untranslated Strings.txt");
	const std::string dumped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The file holds one line, although tr missed "No\nway" twice. The newline is escaped back to
	// \n, and the key stands on both sides of ====.
	EXPECT_EQ(dumped, "STRING No\\nway====No\\nway\n");
	translate_set_dump_folder("");
}

// With --translate_test and empty tables, letters become X while spaces stay. In a placeholder,
// the number, colon and percent signs stay, and only the name is crossed out: "%1:file%" becomes
// "%1:XXXX%".
TEST_F(translation_files, test_mode_turns_texts_into_xs_keeping_placeholders)
{
	set_cmdline({"--translate_test"});
	UTL_translate_clear();
	EXPECT_EQ(tr("Select All"), "XXXXXX XXX");
	EXPECT_EQ(tr("%1:file% left"), "%1:XXXX% XXXX");
}

TEST_F(translation_files, default_language_from_lang_option_then_locale)
{
	struct lang_case {
		std::vector<std::string> options;
		const char* language;  // the LANGUAGE variable, "" unset
		const char* lang;      // the LANG variable
		int want;
	};
	// These rows fix the order of choice. --lang wins over LANGUAGE when its language is offered:
	// fr gives 1 although LANGUAGE is de. LANGUAGE wins over LANG: fr:de with en_US gives 1. The
	// first offered name in a colon list wins, and it is skipped for ru (3). Region parts (de_AT,
	// de-AT) are ignored. C and POSIX give -1.
	const lang_case cases[] = {
	    {{"--lang=fr"}, "de", "de_DE.UTF-8", 1},
	    {{"--lang=it"}, "de", "de_DE.UTF-8", 2},  // Italian has no file, so it is not offered: the locale decides
	    {{"--lang=it"}, "", "C", -1},
	    {{}, "", "de_AT.UTF-8", 2},
	    {{}, "de-AT", "C", 2},
	    {{}, "fr:de", "en_US.UTF-8", 1},
	    {{}, "it:ru", "C.UTF-8", 3},
	    {{}, "", "C", -1},
	    {{}, "", "POSIX", -1},
	};
	for (const lang_case& c : cases) {
		env_guard env;
		// LC_ALL and LC_MESSAGES are unset in every case, so only LANGUAGE and LANG vary between
		// rows.
		env.unset("LC_ALL");
		env.unset("LC_MESSAGES");
		if (*c.language)
			env.set("LANGUAGE", c.language);
		else
			env.unset("LANGUAGE");
		env.set("LANG", c.lang);
		set_cmdline(c.options);
		EXPECT_EQ(UTL_get_default_language(), c.want) << c.language << " / " << c.lang;
	}
}

TEST_F(translation_files, a_disc_narrows_the_languages_and_switches_to_its_default)
{
	env_guard env;
	env.unset("LANGUAGE");
	env.unset("LC_ALL");
	env.unset("LC_MESSAGES");
	env.set("LANG", "ru_RU.UTF-8");
	files_set_resource_folder(dir_.path());
	// The disc file offers en and ru. The ru line is still read despite its leading blanks and the
	// tab. "LANGUAGE de" is not a LANG line and adds nothing, and the unknown xx is dropped. That
	// leaves indexes 0 and 3, and the ru_RU locale then picks 3.
	dir_.write("dvd_version.txt", "I\n1100\nDVD\nVERSION Skyvane 11\nLANG en\n  LANG\tru\nLANGUAGE de\nLANG xx\n");
	UTL_limit_lang(dir_.path() + "dvd_version.txt");
	std::vector<int> offered;
	UTL_lang_get_languages(offered);
	EXPECT_EQ(offered, (std::vector<int>{0, 3}));
	EXPECT_EQ(UTL_get_lang_index(), 3);

	// This file has no header at all, yet its single LANG line is still taken. The index becomes 2
	// although the locale is Russian.
	dir_.write("one.txt", "LANG de\n");
	UTL_limit_lang(dir_.path() + "one.txt");
	EXPECT_EQ(UTL_get_lang_index(), 2) << "a single language is taken whatever the locale";
}

}  // namespace
