// A translation file as the loader reads it: whatever the bytes, reading returns, every message
// is one log line, no stored key holds the "====" splitter and no translation is empty; reading
// the same bytes again gives the same tables.
#include "fuzz/fuzz_support.h"

#include "core/shell/text/translate_file.h"

int fuzz_translation(const uint8_t* data, size_t size)
{
	fuzz_begin();
	for (int rule : {1, 2}) {
		fuzz_mem_map first(data, size);
		const translate_file_text a = translate_read_file(first, "fuzz.txt", rule);
		for (const std::string& line : a.log_lines)
			fuzz_check(!line.empty() && line.back() == '\n');
		for (const translate_table_t* t : {&a.main_table, &a.genitive_table})
			for (const auto& [key, value] : *t) {
				fuzz_check(key.find("====") == std::string::npos);
				fuzz_check(!value.empty());
			}
		if (!a.header_ok)
			fuzz_check(a.main_table.empty() && a.genitive_table.empty() && a.log_lines.size() == 1);
		fuzz_mem_map again(data, size);
		const translate_file_text b = translate_read_file(again, "fuzz.txt", rule);
		fuzz_check(a.main_table == b.main_table && a.genitive_table == b.genitive_table);
		fuzz_check(a.log_lines.size() == b.log_lines.size());
	}
	return 0;
}
