#pragma once
// The language table: each language index with its button name, ISO 639 code, translation file
// and plural rule; the offered languages; and which translation is loaded.
#include <string>
#include <vector>

struct lang_info {
	const char* button;  // stored with a leading "|"
	const char* iso_639;
	const char* file;    // "" when the language has no translation file
	int plural_rule;
};
extern const lang_info kLangInfo[];
extern const int kLangCount;

// The offered language indices, in order (by default English and the four with a file).
void UTL_lang_get_languages(std::vector<int>& out);
// Replaces the offered list (a disc's version file narrows it); empty: the default again.
void UTL_lang_set_languages(const std::vector<int>& langs);
// The button name without its "|" marks; "" outside the table.
std::string UTL_lang_get_button(int lang_index);
// The language of the last translation file loaded; 0 (English) until one is.
int UTL_translate_get_currently_loaded_language();
void UTL_translate_set_currently_loaded_language(int lang_index);
