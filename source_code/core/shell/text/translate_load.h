#pragma once
// Loading a language's translation file, the language used when the user has chosen none, and a
// disc's limit on the offered languages. Main thread only, like the tables.
#include <string>

// Loads the file of language lang_index into the tables; every message goes to the log stream.
// A language without a file, or a file that cannot be read, leaves the texts in English.
void UTL_translate_load(int lang_index);
// Back to English; "--translate_test" still turns every text into X's.
void UTL_translate_clear();
// Makes applying the language index (UTL_translate_setup_for_lang) load or clear the tables.
void translate_install_loader();
// The folder "Untranslated Strings.txt" is written into with "--missing_strings".
void translate_set_dump_folder(const std::string& folder);

// The offered language "--lang" names exactly, or -1 (no option, or no such language offered).
int UTL_get_cmdline_language();
// The language for a user who has chosen none: "--lang", then the locale variables (LANGUAGE's
// list, LC_ALL, LC_MESSAGES, LANG) by their first two letters; -1 when none is offered.
int UTL_get_default_language();
// The languages a disc's version file names on its LANG lines become the offered ones, and the
// default among them is loaded. When none of them is the user's, the language chooser is shown.
void UTL_limit_lang(const std::string& version_file_path);
