/*
 * Turns a translation file into a main table, a genitive table and log lines. After the header
 * check, each line is split on CR or LF, and a leading STRING or GENITIVE keyword picks the table.
 * read_entry then checks the entry and stores it. Most problems are only reported; read_entry
 * drops just entries with no splitter, with no right side, or repeating a key already in the same
 * table. With plural rule 2, a last pass warns about genitive keys that have no main entry.
 */
#include "core/shell/text/translate_file.h"

#include <algorithm>

#include "core/base/files/str_helpers.h"
#include "core/base/files/xmap_class.h"

namespace {

const int k_version = 900;

struct label_parts {
	std::string text, tip, extra;
};

// A button label's three parts: text up to the last "|" (or the last "{" without one), the help
// tip from the last "|" to the last "{", the extra part after the last "{". Blanks around each
// "|" and "{" do not count.
label_parts split_label(std::string s)
{
	// The first pass removes the blanks on both sides of each '|' and '{'. i is set back to a, so
	// the loop goes on right after the kept separator: "Save | tip {x" becomes "Save|tip{x",
	// giving text "Save", tip "tip" and extra "x".
	for (size_t i = 0; i < s.size(); ++i) {
		if (s[i] != '|' && s[i] != '{')
			continue;
		size_t a = i;
		while (a > 0 && s[a - 1] == ' ')
			--a;
		size_t b = i + 1;
		while (b < s.size() && s[b] == ' ')
			++b;
		s = s.substr(0, a) + s[i] + s.substr(b);
		i = a;
	}
	const size_t bar = s.rfind('|');
	const size_t brace = s.rfind('{');
	label_parts p;
	// With no '|', the text ends at the last '{'. With neither, text_end is npos and the whole
	// string is the text.
	const size_t text_end = bar != std::string::npos ? bar : brace;
	p.text = s.substr(0, text_end);
	// The tip stops at a '{' only when that brace comes after the last bar; otherwise the tip runs
	// to the end of the string.
	if (bar != std::string::npos)
		p.tip = s.substr(bar + 1, brace != std::string::npos && brace > bar ? brace - bar - 1 : std::string::npos);
	if (brace != std::string::npos)
		p.extra = s.substr(brace + 1);
	return p;
}

size_t leading_spaces(const std::string& s)
{
	size_t n = 0;
	while (n < s.size() && s[n] == ' ')
		++n;
	return n;
}

size_t trailing_spaces(const std::string& s)
{
	size_t n = 0;
	while (n < s.size() && s[s.size() - 1 - n] == ' ')
		++n;
	return n;
}

// Sorted so that two texts holding the same placeholders in a different order compare equal.
std::vector<int> sorted_placeholders(const std::string& s)
{
	std::vector<int> n;
	UTL_string_check(s, n);
	std::sort(n.begin(), n.end());
	return n;
}

// One entry E of table: checked, reported, stored unless it has to be dropped.
void read_entry(const std::string& e, translate_table_t& table, std::vector<std::string>& log)
{
	const std::string line = "ERROR: language file line '" + e + "' ";
	const size_t split = e.find("====");
	if (split == std::string::npos) {
		log.push_back(line + "missing ==== splitter.\n");
		return;
	}
	// A splitter at the very end of the entry means the translation side is empty.
	if (split + 4 == e.size()) {
		log.push_back(line + "missing right side translation.\n");
		return;
	}
	// Key and value are unescaped before every comparison, and the table is keyed by the unescaped
	// text.
	const std::string key = str_unescape(e.substr(0, split));
	const std::string value = str_unescape(e.substr(split + 4));
	if (sorted_placeholders(key) != sorted_placeholders(value))
		log.push_back(line + "has incorrect translated parameters.\n");
	// The UTF-8 check runs on the raw entry, before unescaping, and does not drop it.
	if (!translate_valid_utf8(e))
		log.push_back(line + "contains invalid UTF8 characters.\n");
	const label_parts k = split_label(key), v = split_label(value);
	// Each label part the English key has must also be present in the translation; a translation
	// may have parts the key lacks.
	if ((!k.text.empty() && v.text.empty()) || (!k.tip.empty() && v.tip.empty()) ||
	    (!k.extra.empty() && v.extra.empty()))
		log.push_back(line + "does not have its help tips correctly formatted.\n");
	if (leading_spaces(key) != leading_spaces(value))
		log.push_back(line + "does not have the same leading spaces.\n");
	if (trailing_spaces(key) != trailing_spaces(value))
		log.push_back(line + "does not have the same trailing spaces.\n");
	// A repeated key keeps its first translation, and the log line shows the pair that was kept.
	const auto it = table.find(key);
	if (it != table.end()) {
		log.push_back(line + "is a second translation of " + it->first + "====" + it->second + "\n");
		return;
	}
	table.emplace(key, value);
}

// After blanks: keyword followed by a space or tab. pos moves past the keyword when it matches.
bool starts_with_keyword(const std::string& line, size_t& pos, const char* keyword)
{
	const std::string k = keyword;
	// The keyword must be followed by at least one more character, so a bare "STRING" ending the
	// line does not match.
	if (line.compare(pos, k.size(), k) != 0 || pos + k.size() >= line.size())
		return false;
	const char after = line[pos + k.size()];
	if (after != ' ' && after != '\t')
		return false;
	pos += k.size();
	return true;
}

}  // namespace

bool translate_valid_utf8(const std::string& text)
{
	// A byte below 0x80 stands alone. Lead bytes 0xC0..0xDF, 0xE0..0xEF and 0xF0..0xF7 need 1, 2
	// and 3 continuation bytes in 0x80..0xBF. Any other lead byte fails.
	for (size_t i = 0; i < text.size();) {
		const unsigned char c = static_cast<unsigned char>(text[i]);
		size_t more = 0;
		if (c < 0x80)
			more = 0;
		else if (c >= 0xC0 && c <= 0xDF)
			more = 1;
		else if (c >= 0xE0 && c <= 0xEF)
			more = 2;
		else if (c >= 0xF0 && c <= 0xF7)
			more = 3;
		else
			return false;
		if (i + more >= text.size())
			return false;  // cut short by the end
		for (size_t k = 1; k <= more; ++k) {
			const unsigned char d = static_cast<unsigned char>(text[i + k]);
			if (d < 0x80 || d > 0xBF)
				return false;
		}
		i += more + 1;
	}
	return true;
}

translate_file_text translate_read_file(xmap_class& file, const std::string& file_name, int plural_rule)
{
	translate_file_text out;
	const int versions[] = {k_version, 0};
	// check_file gets the accepted versions, ended by 0, and must return 900. A file that is not
	// open is reported with the same message.
	if (!file.is_open() || file.check_file(xmap_kind_text, versions, "TRANSLATION", nullptr) != k_version) {
		out.log_lines.push_back("Translation file " + file_name + " is not version 900 or has a bad header.\n");
		return out;
	}
	out.header_ok = true;
	// Entries are read from wherever the header check left the read position, through to the end
	// of the data.
	const std::string rest(file.data() + file.tell(), file.size() - file.tell());
	size_t start = 0;
	while (start < rest.size()) {
		// CR and LF each end a line, so a CRLF pair yields an empty line, which the keyword test
		// then skips.
		size_t end = rest.find_first_of("\r\n", start);
		if (end == std::string::npos)
			end = rest.size();
		const std::string line = rest.substr(start, end - start);
		start = end + 1;
		size_t pos = 0;
		while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
			++pos;
		translate_table_t* table = nullptr;
		if (starts_with_keyword(line, pos, "STRING"))
			table = &out.main_table;
		else if (starts_with_keyword(line, pos, "GENITIVE"))
			table = &out.genitive_table;
		else
			continue;
		// pos + 1 skips exactly the one space or tab after the keyword; any further blanks stay
		// part of the key.
		read_entry(line.substr(pos + 1), *table, out.log_lines);
	}
	// Only rule 2 asks for this; a genitive key missing from the main table is warned about but
	// kept.
	if (plural_rule == 2)
		for (const auto& g : out.genitive_table)
			if (!out.main_table.count(g.first))
				out.log_lines.push_back("WARNING: language file line " + g.first + "====" + g.second +
				                        " is provided in genitive but not plural case.\n");
	return out;
}
