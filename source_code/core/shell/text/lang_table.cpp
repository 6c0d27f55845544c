/*
 * Holds the language table and two pieces of main-thread state: the list of offered language
 * indices and the index of the loaded translation. The offered list is built from the table on
 * first request and can be replaced whole.
 */
#include "core/shell/text/lang_table.h"

#include <algorithm>

#include "core/shell/text/translate.h"

const lang_info kLangInfo[] = {
    {"|English", "en", "", 1},
    {"|Fran\xC3\xA7" "ais", "fr", "RESOURCE:French.txt", 0},
    {"|Deutsch", "de", "RESOURCE:German.txt", 1},
    {"|\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "ru", "RESOURCE:Russian.txt", 2},
    {"|Italiano", "it", "", 1},
    {"|Espa\xC3\xB1ol", "es", "RESOURCE:Spanish.txt", 1},
    {"|Portugu\xC3\xAAs", "pt", "", 1},
    {"|\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "ja", "", 1},
};
const int kLangCount = sizeof kLangInfo / sizeof kLangInfo[0];

namespace {
// Main thread only, like the rest of the translation state.
std::vector<int> s_all;
int s_current_language = 0;
}  // namespace

void UTL_lang_get_languages(std::vector<int>& out)
{
	// Built on demand: index 0 always, then every entry with a non-empty file. Setting an empty
	// list later makes the next call rebuild this default.
	if (s_all.empty())
		for (int i = 0; i < kLangCount; ++i)
			if (i == 0 || kLangInfo[i].file[0])
				s_all.push_back(i);
	out = s_all;
}

void UTL_lang_set_languages(const std::vector<int>& langs) { s_all = langs; }

std::string UTL_lang_get_button(int lang_index)
{
	if (lang_index < 0 || lang_index >= kLangCount)
		return "";
	std::string s = kLangInfo[lang_index].button;
	// Every '|' is removed, not only the leading one.
	s.erase(std::remove(s.begin(), s.end(), '|'), s.end());
	return s;
}

int UTL_translate_get_currently_loaded_language() { return s_current_language; }
void UTL_translate_set_currently_loaded_language(int lang_index) { s_current_language = lang_index; }

const char* UTL_get_iso_639_language_code(int lang_index)
{
	// Indices outside the table fall back to the first entry's code rather than failing.
	if (lang_index < 0 || lang_index >= kLangCount)
		return kLangInfo[0].iso_639;
	return kLangInfo[lang_index].iso_639;
}
