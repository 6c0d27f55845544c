/*
 * Connects the language index to the translation tables. UTL_translate_load reads a language's
 * file through translate_read_file and installs its tables. setup_for_index, installed as the
 * setup hook, loads for a positive index and returns to English otherwise. The default language is
 * taken from the offered list by "--lang" first, then by the first two letters of the locale
 * variables. UTL_limit_lang narrows the offered list from a version file, then loads the default
 * or shows the language chooser.
 */
#include "core/shell/text/translate_load.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/base/files/str_helpers.h"
#include "core/base/files/xmap_class.h"
#include "core/base/log/log.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/shell/alert.h"
#include "core/shell/text/lang_table.h"
#include "core/shell/text/translate.h"
#include "core/shell/text/translate_file.h"

namespace {

// Joined directly to the file name, so any path separator has to be part of it.
std::string s_dump_folder;

bool valid_lang(int i) { return i >= 0 && i < kLangCount; }

void log_line(const std::string& s)
{
	xer << s;
	xer.flush();
}

// Both loading and clearing turn test mode on when "--translate_test" is given; nothing here turns
// it off.
void apply_test_mode()
{
	if (cmdline.has_option(cmdline_translate_test))
		translate_set_debug(true);
}

// The offered language whose code is exactly code, or -1.
int offered_with_code(const std::vector<int>& offered, const std::string& code)
{
	for (int i : offered)
		if (valid_lang(i) && code == kLangInfo[i].iso_639)
			return i;
	return -1;
}

// The user's languages from the locale, most wanted first: LANGUAGE is a ":" list; LC_ALL,
// LC_MESSAGES and LANG name one locale each ("de_AT.UTF-8").
std::vector<std::string> locale_languages()
{
	std::vector<std::string> out;
	if (const char* list = std::getenv("LANGUAGE"))
		for (const std::string& s : str_tokenize(list, ":"))
			out.push_back(s);
	for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
		if (const char* v = std::getenv(var))
			out.push_back(v);
	return out;
}

void setup_for_index()
{
	const int lang = UTL_get_lang_index();
	// Index 0 and any negative index clear the tables instead of loading a file.
	if (lang > 0)
		UTL_translate_load(lang);
	else
		UTL_translate_clear();
}

}  // namespace

void UTL_translate_load(int lang_index)
{
	apply_test_mode();
	// An index outside the table falls back to entry 0, and entry 0's button, file and plural rule
	// are used.
	const int lang = valid_lang(lang_index) ? lang_index : 0;
	const std::string button = kLangInfo[lang].button;
	log_line(" ==== CHANGING LANGUAGE TO: " + button.substr(1) + ". ====\n");
	// The tables are emptied and the plural rule is set before the file is opened. Every failure
	// below therefore leaves English texts under this language's plural rule.
	translate_clear_tables();
	translate_set_plural_rule(kLangInfo[lang].plural_rule);

	const std::string file_name = kLangInfo[lang].file;
	xmap_class file(file_name.empty() ? std::string() : file_name);
	if (file_name.empty() || !file.is_open()) {
		log_line("Could not find translation file: " + (file_name.empty() ? button.substr(1) : file_name) +
		         "; using English.\n");
		return;
	}
	translate_file_text text = translate_read_file(file, file_name, kLangInfo[lang].plural_rule);
	for (const std::string& line : text.log_lines)
		log_line(line);
	// A bad header has already logged its message; nothing is installed and the language is not
	// marked as loaded.
	if (!text.header_ok)
		return;
	translate_set_tables(std::move(text.main_table), std::move(text.genitive_table), kLangInfo[lang].plural_rule);
	// Only a file with a good header marks the language as loaded and, with "--missing_strings",
	// starts the dump of untranslated keys.
	UTL_translate_set_currently_loaded_language(lang);
	if (cmdline.has_option(cmdline_missing_strings))
		translate_set_dump(true, s_dump_folder + "Untranslated Strings.txt");
}

void UTL_translate_clear()
{
	translate_clear_tables();
	apply_test_mode();
}

void translate_install_loader() { UTL_set_translate_setup_hook(setup_for_index); }

void translate_set_dump_folder(const std::string& folder) { s_dump_folder = folder; }

int UTL_get_cmdline_language()
{
	if (!cmdline.has_option(cmdline_lang))
		return -1;
	std::vector<int> offered;
	UTL_lang_get_languages(offered);
	return offered_with_code(offered, cmdline.get_option(cmdline_lang));
}

int UTL_get_default_language()
{
	std::vector<int> offered;
	UTL_lang_get_languages(offered);
	if (offered.empty())
		return -1;
	// A single offered language is chosen without looking at "--lang" or the locale.
	if (offered.size() == 1)
		return offered[0];
	const int asked = UTL_get_cmdline_language();
	if (asked >= 0)
		return asked;
	// Each locale entry is matched by its first two letters only: "de_AT.UTF-8" gives "de".
	// Entries shorter than two characters are skipped.
	for (const std::string& entry : locale_languages()) {
		if (entry.size() < 2)
			continue;
		const int found = offered_with_code(offered, entry.substr(0, 2));
		if (found >= 0)
			return found;
	}
	return -1;
}

void UTL_limit_lang(const std::string& version_file_path)
{
	std::vector<int> limited;
	std::ifstream in(version_file_path);
	std::string line;
	while (std::getline(in, line)) {
		// The CR is stripped so that lines with CRLF endings match too.
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		size_t pos = line.find_first_not_of(" \t");
		// Only lines whose first word is LANG, followed by a space or tab, are used.
		if (pos == std::string::npos || line.compare(pos, 4, "LANG") != 0 || pos + 4 >= line.size() ||
		    (line[pos + 4] != ' ' && line[pos + 4] != '\t'))
			continue;
		pos = line.find_first_not_of(" \t", pos + 4);
		// The rest of the line after the blanks must equal a code exactly, so trailing blanks make
		// it match no language.
		const std::string code = pos == std::string::npos ? std::string() : line.substr(pos);
		for (int i = 0; i < kLangCount; ++i)
			if (code == kLangInfo[i].iso_639)
				limited.push_back(i);
	}
	// A file that is missing or unreadable gives an empty list, which is still set as the offered
	// languages.
	UTL_lang_set_languages(limited);

	const int d = UTL_get_default_language();
	if (d < 0) {
		std::vector<int> offered;
		UTL_lang_get_languages(offered);
		if (std::find(offered.begin(), offered.end(), UTL_get_lang_index()) != offered.end())
			return;  // the language in use is one of the disc's
		// None of the disc's languages is the user's: the user picks one of them.
		RADAVI_alert("", "", "", "", alert_mode_lang);
		// Loads whatever index is current once the alert returns.
		UTL_translate_load(UTL_get_lang_index());
		return;
	}
	// A default equal to the current index is not loaded again.
	if (d != UTL_get_lang_index()) {
		UTL_set_lang_index(d);
		UTL_translate_load(d);
	}
}
