/*
 * Translates interface strings through file-level tables. translate_set_tables installs a main
 * table, a genitive table and the plural rule, and translate_clear_tables returns to passing keys
 * through unchanged. UTL_translate_plural picks the singular, plural or genitive plural by rule,
 * and the UTL_string_sub family fills numbered placeholders of the form "%n:...%". Debug mode
 * masks text to show layout, and dump mode writes each missing key once to a file as a "STRING"
 * line.
 */
#include "core/shell/text/translate.h"

#include "core/base/files/str_helpers.h"

#include <climits>
#include <cstdio>
#include <unordered_set>

namespace {

translate_table_t s_main;
translate_table_t s_genitive;
bool s_has_translation = false;
// Rule 0 gives the singular for n below 2, rule 2 adds the genitive plural for 2-4 endings, and
// any other value gives the singular only for exactly 1.
int s_plural_rule = 1;
bool s_debug = false;

bool s_dump = false;
std::string s_dump_path;
FILE* s_dump_file = nullptr;
bool s_dump_opened = false;  // one attempt per process: a file that cannot be opened stays silent
// Keys already written to the dump; cleared whenever the tables change, so the misses of each
// table are written afresh.
std::unordered_set<std::string> s_logged;

// What a placeholder's number reads as: leading spaces and a sign, then digits up to the first
// non-digit (like atoi, but without overflow).
long read_number(const std::string& s, size_t at)
{
	// Digits stop accumulating once n reaches INT_MAX; "12:x%" reads 12 and " -3" reads -3.
	size_t i = at;
	while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
		++i;
	bool neg = false;
	if (i < s.size() && (s[i] == '+' || s[i] == '-'))
		neg = s[i++] == '-';
	long n = 0;
	for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
		if (n < INT_MAX)
			n = n * 10 + (s[i] - '0');
	return neg ? -n : n;
}

// Finds the placeholder opened by the "%" at p: q is its closing "%". False when none can close.
bool placeholder_at(const std::string& s, size_t p, size_t& q)
{
	// A placeholder runs from '%' through the first ':' after it to the next '%', as in
	// "%1:file%"; without such a colon and a closing '%', the caller's scan ends.
	const size_t colon = s.find(':', p + 1);
	if (colon == std::string::npos)
		return false;
	q = s.find('%', colon + 1);
	return q != std::string::npos;
}

void dump_untranslated(const std::string& key)
{
	// The key is marked as logged before the file is opened, so it is never retried even when no
	// file can be written.
	if (!s_dump || s_dump_path.empty() || !s_logged.insert(key).second)
		return;
	if (!s_dump_opened) {
		s_dump_opened = true;
		s_dump_file = std::fopen(s_dump_path.c_str(), "w");
	}
	if (!s_dump_file)
		return;
	// Key and translation are both written as the escaped key.
	const std::string e = str_escape(key);
	std::fprintf(s_dump_file, "STRING %s====%s\n", e.c_str(), e.c_str());
	std::fflush(s_dump_file);
}

// Replaces every byte with 'X' except placeholder punctuation, spaces and the byte right after
// each '%', so "Copy %1:name%" gives "XXXX %1:XXXX%".
std::string debug_form(const std::string& key)
{
	std::string out = key;
	for (size_t i = 0; i < key.size(); ++i) {
		const char c = key[i];
		const bool keep = c == '%' || c == '-' || c == ':' || c == '|' || c == '{' || c == '}' || c == ' ' ||
		                  (i > 0 && key[i - 1] == '%');
		if (!keep)
			out[i] = 'X';
	}
	return out;
}

}  // namespace

std::string UTL_translate_string(const std::string& key, int table)
{
	if (s_debug)
		return debug_form(key);
	if (!s_has_translation)
		return key;
	// Any table value other than translate_table_genitive selects the main table.
	const translate_table_t& t = table == translate_table_genitive ? s_genitive : s_main;
	const auto it = t.find(key);
	if (it != t.end())
		return it->second;
	dump_untranslated(key);
	return key;
}

std::string UTL_translate_plural(int n, const std::string& singular, const std::string& plural)
{
	switch (s_plural_rule) {
	case 0: return UTL_translate_string(n < 2 ? singular : plural);
	case 2: {
		// The doubled modulo keeps the remainders in 0..9 and 0..99 when n is negative.
		const int m10 = ((n % 10) + 10) % 10;
		const int m100 = ((n % 100) + 100) % 100;
		// 1, 21, 101 take the singular in Russian, 11 does not.
		if (n == 1 || (m10 == 1 && m100 != 11))
			return UTL_translate_string(singular);
		// Endings 2-4 outside 10..20 use the genitive table, but only when it holds the plural
		// key: n = 23 goes genitive, n = 13 and n = 5 use the main plural.
		if (m10 >= 2 && m10 <= 4 && !(m100 >= 10 && m100 <= 20) && s_has_translation && !s_debug &&
		    s_genitive.count(plural))
			return UTL_translate_string(plural, translate_table_genitive);
		return UTL_translate_string(plural);
	}
	default: return UTL_translate_string(n == 1 ? singular : plural);
	}
}

std::string UTL_string_sub_x(const std::string& templ, int count, const std::string* replacements)
{
	std::string s = templ;
	size_t pos = 0;
	for (;;) {
		const size_t p = s.find('%', pos);
		size_t q = 0;
		if (p == std::string::npos || !placeholder_at(s, p, q))
			return s;
		// Numbers outside 1..count stay as they are and the scan resumes one past their '%', so
		// "%3:x%" with two replacements stays literal.
		const long n = read_number(s, p + 1);
		if (n < 1 || n > count) {
			pos = p + 1;
			continue;
		}
		const std::string& r = replacements[n - 1];
		// The whole "%n:...%" is replaced, and scanning resumes after the inserted text, so
		// placeholders inside a replacement are never expanded.
		s.replace(p, q - p + 1, r);
		pos = p + r.size();
	}
}

std::string UTL_string_sub(const std::string& templ, const std::string& r1) { return UTL_string_sub_x(templ, 1, &r1); }

std::string UTL_string_sub(const std::string& templ, const std::string& r1, const std::string& r2)
{
	const std::string r[] = {r1, r2};
	return UTL_string_sub_x(templ, 2, r);
}

std::string UTL_string_sub(const std::string& templ, const std::string& r1, const std::string& r2,
                           const std::string& r3)
{
	const std::string r[] = {r1, r2, r3};
	return UTL_string_sub_x(templ, 3, r);
}

std::string UTL_string_sub(const std::string& templ, const std::string& r1, const std::string& r2,
                           const std::string& r3, const std::string& r4)
{
	const std::string r[] = {r1, r2, r3, r4};
	return UTL_string_sub_x(templ, 4, r);
}

std::string UTL_string_sub(const std::string& templ, const std::string& r1, const std::string& r2,
                           const std::string& r3, const std::string& r4, const std::string& r5, const std::string& r6)
{
	const std::string r[] = {r1, r2, r3, r4, r5, r6};
	return UTL_string_sub_x(templ, 6, r);
}

// Appends every placeholder number of 1 or more in order of appearance, without clearing numbers
// and with no upper bound; duplicates are kept.
void UTL_string_check(const std::string& text, std::vector<int>& numbers)
{
	size_t pos = 0;
	for (;;) {
		const size_t p = text.find('%', pos);
		size_t q = 0;
		if (p == std::string::npos || !placeholder_at(text, p, q))
			return;
		const long n = read_number(text, p + 1);
		if (n < 1) {
			pos = p + 1;
			continue;
		}
		numbers.push_back(static_cast<int>(n));
		pos = q + 1;
	}
}

// The tables are taken by value and moved in, so temporaries pass without a copy.
void translate_set_tables(translate_table_t main_table, translate_table_t genitive_table, int plural_rule)
{
	s_main = std::move(main_table);
	s_genitive = std::move(genitive_table);
	s_plural_rule = plural_rule;
	s_has_translation = true;
	s_logged.clear();
}

void translate_clear_tables()
{
	s_main.clear();
	s_genitive.clear();
	s_logged.clear();
	s_has_translation = false;
	// Clearing also restores the default rule 1.
	s_plural_rule = 1;
}

bool translate_has_translation() { return s_has_translation; }
int translate_plural_rule() { return s_plural_rule; }
void translate_set_plural_rule(int rule) { s_plural_rule = rule; }
void translate_set_debug(bool on) { s_debug = on; }
bool translate_debug() { return s_debug; }

// A new path closes any open dump file and allows one fresh open attempt; the same path only turns
// dumping on or off and keeps the file.
void translate_set_dump(bool on, const std::string& file_path)
{
	s_dump = on;
	if (file_path != s_dump_path) {
		if (s_dump_file)
			std::fclose(s_dump_file);
		s_dump_file = nullptr;
		s_dump_opened = false;
		s_dump_path = file_path;
	}
}

