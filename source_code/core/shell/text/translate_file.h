#pragma once
// Reading a translation file: the header, then STRING and GENITIVE entries "key====translation".
// Every problem found is reported as a log line; only entries without "====", without a
// translation, or repeating a key are dropped, the others are kept even when reported.
#include <string>
#include <vector>

#include "core/shell/text/translate.h"

class xmap_class;

struct translate_file_text {
	bool header_ok = false;
	translate_table_t main_table;
	translate_table_t genitive_table;
	std::vector<std::string> log_lines;  // each ends with "\n"
};

// file_name is only for the messages; plural_rule 2 checks that every genitive has a plural.
translate_file_text translate_read_file(xmap_class& file, const std::string& file_name, int plural_rule);

// True when text is well-formed UTF-8 (lead bytes C0..F7 with their continuation bytes).
bool translate_valid_utf8(const std::string& text);
