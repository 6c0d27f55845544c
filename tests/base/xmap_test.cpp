// The mapped reader: the header check of the text type, token readers, partial mappings.
#include "core/base/files/paths.h"
#include "core/base/files/xmap_class.h"
#include "core/shell/shell/alert.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Each test gets its own folder from scratch_. file writes in binary mode, so the mapped bytes
// match the text exactly, with no newline translation.
class xmap_test : public ::testing::Test {
protected:
	void SetUp() override { dir_ = scratch_.folder(); }

	std::string file(const std::string& text, const std::string& name = "f.txt")
	{
		std::string p = dir_ + "/" + name;
		// The unnamed ofstream is destroyed at the end of this statement, which closes the file
		// before the path is returned and mapped.
		std::ofstream(p, std::ios::binary) << text;
		return p;
	}

	scratch_dir scratch_;
	std::string dir_;
};

// versions lists the accepted version numbers, with unused slots left 0. expected is what
// check_file should return, 0 meaning refused. rest is the remainder of the version line and is
// compared only when the file is accepted.
struct header_case {
	const char* name;
	std::string text;
	int versions[3];
	const char* keyword;
	int expected;
	std::string rest;
};

class xmap_header : public xmap_test, public ::testing::WithParamInterface<header_case> {};

TEST_P(xmap_header, check_file_text)
{
	const header_case& c = GetParam();
	xmap_class m(file(c.text));
	ASSERT_TRUE(m.is_open());
	// The "unset" marker shows whether check_file wrote rest. In mark_then_A_keyword_at_end, rest
	// must come back empty, not untouched.
	std::string rest = "unset";
	EXPECT_EQ(m.check_file(xmap_kind_text, c.versions, c.keyword, &rest), c.expected);
	if (c.expected) {
		EXPECT_EQ(rest, c.rest);
	}
}

const std::string bom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    headers, xmap_header,
    ::testing::Values(
        header_case{"prefs", "I\n10 version\n", {10, 0, 0}, nullptr, 10, "version"},
        header_case{"keyword_next_line", "A\n1100 Version\nSERVERS\n", {1100, 0, 0}, "SERVERS", 1100, "Version"},
        header_case{"mark_then_A_keyword_at_end", bom + "A\n1100\nINSTALLER", {1100, 0, 0}, "INSTALLER", 1100, ""},
        header_case{"mark_only", bom, {10, 0, 0}, nullptr, 0, ""},
        header_case{"older_version_rejected", "I\n1000\nDVD\n", {1100, 0, 0}, "DVD", 0, ""},
        header_case{"older_version_listed", "I\n1000\nDVD\n", {1000, 1100, 0}, "DVD", 1000, ""},
        header_case{"keyword_must_end", "I\n1100\nSERVERSX\n", {1100, 0, 0}, "SERVERS", 0, ""},
        header_case{"keyword_then_blank", "I\n1100\n  SERVERS list\n", {1100, 0, 0}, "SERVERS", 1100, ""},
        header_case{"bad_first_byte", "X\n10 version\n", {10, 0, 0}, nullptr, 0, ""},
        header_case{"empty_file", "", {10, 0, 0}, nullptr, 0, ""},
        header_case{
            "blank_lines_and_trailing_blanks", "I rest\n\n\n  10 version  \n", {10, 0, 0}, nullptr, 10, "version  "}),
    [](const ::testing::TestParamInfo<header_case>& p) { return std::string(p.param.name); });

TEST_F(xmap_test, token_readers)
{
	// The first scan_keyword skips the leading blanks. TXT_str_scan_eoln then skips the blanks
	// after the word and stops before the newline, keeping the trailing blank. Without the second
	// argument, a keyword directly followed by the line end is refused and the position is
	// restored.
	xmap_class m(file("  BETA  11.50r2 \nBETA\n-12 +7 -+3 1a\tword next\nSERVER"));
	ASSERT_TRUE(m.is_open());
	EXPECT_TRUE(m.scan_keyword("BETA"));
	std::string s;
	m.TXT_str_scan_eoln(&s);
	EXPECT_EQ(s, "11.50r2 ");
	EXPECT_FALSE(m.scan_keyword("BETA"));  // followed by the line end
	EXPECT_EQ(m.peek(), 'B');              // put back at the word
	EXPECT_TRUE(m.scan_keyword("BETA", true));
	m.skip_line();
	// Only the sign nearest the digits counts: "-+3" reads as -3. scan_int leaves the following
	// tab in place, and TXT_str_scan_space skips it before reading "word".
	EXPECT_EQ(m.scan_int(), -12);
	EXPECT_EQ(m.scan_int(), 7);
	EXPECT_EQ(m.scan_int(), -3);
	EXPECT_EQ(m.scan_int(), 59);  // non-digits fold in as digits: 1*10 + ('a' - '0')
	m.TXT_str_scan_space(&s);
	EXPECT_EQ(s, "word");
	EXPECT_EQ(m.peek(), ' ');
	m.skip_line();
	// SERVERS does not match the shorter SERVER at the end of the data. Nothing is consumed, so
	// SERVER still matches.
	EXPECT_FALSE(m.scan_keyword("SERVERS", true));
	EXPECT_TRUE(m.scan_keyword("SERVER", true));  // ended by the end of the data
	EXPECT_TRUE(m.at_end());
	m.TXT_str_scan_eoln(&s);
	EXPECT_EQ(s, "");
}

TEST_F(xmap_test, scan_past_the_end_alerts_and_returns_zero)
{
	// shown is static so the capture-free lambda can reach it. The two in-range reads leave it
	// empty, and only the third read past "ab" sets it.
	static std::string shown;
	shown.clear();
	alert_set_standard([](const std::string& text) { shown = text; });
	xmap_class m(file("ab"));
	EXPECT_EQ(m.BIN_chr_scan(), 'a');
	EXPECT_EQ(m.BIN_chr_scan(), 'b');
	EXPECT_EQ(shown, "");
	EXPECT_EQ(m.BIN_chr_scan(), 0);
	EXPECT_NE(shown.find("Trying to scan beyond the end of the file!"), std::string::npos);
	alert_set_standard(nullptr);
}

// The data is 10000 bytes cycling a to z. With the granularity set to the page size, none of the
// offsets below is a page multiple, yet data() must begin exactly at each asked offset.
TEST_F(xmap_test, mapping_from_an_offset)
{
	std::string text;
	for (int i = 0; i < 10000; ++i)
		text += static_cast<char>('a' + i % 26);
	std::string p = file(text);
	xmap_class::set_granularity(static_cast<int>(sysconf(_SC_PAGESIZE)));

	xmap_class part(p, 5000, 10);
	ASSERT_TRUE(part.is_open());
	EXPECT_EQ(std::string(part.data(), part.size()), text.substr(5000, 10));

	// A length of 0 maps from the offset to the end of the file: here the last 10 bytes.
	xmap_class tail(p, 9990, 0);  // to the end
	EXPECT_EQ(std::string(tail.data(), tail.size()), text.substr(9990));

	// 9995 + 100 would run 95 bytes past the 10000-byte file, so only the last 5 bytes are mapped.
	xmap_class clamped(p, 9995, 100);  // never past the end of the file
	EXPECT_EQ(std::string(clamped.data(), clamped.size()), text.substr(9995));

	xmap_class beyond(p, 20000, 0);
	EXPECT_FALSE(beyond.is_open());

	xmap_class::set_granularity(0);
}

TEST_F(xmap_test, missing_file_relative_path_and_close)
{
	xmap_class missing(dir_ + "/none.txt");
	EXPECT_FALSE(missing.is_open());
	// The versions list ends in 0. A reader that failed to open still answers check_file with 0
	// rather than reading anything.
	const int versions[] = {10, 0};
	EXPECT_EQ(missing.check_file(xmap_kind_text, versions, nullptr, nullptr), 0);

	file("I\n10\n", "rel.txt");
	std::string saved = files_get_app_base_folder();
	files_set_app_base_folder(dir_ + "/");
	xmap_class rel("rel.txt");
	// The base folder is restored right after construction and before the ASSERT, so a failed
	// assertion cannot leave it pointing at the scratch folder.
	files_set_app_base_folder(saved);
	ASSERT_TRUE(rel.is_open());
	// "I\n10\n" is 5 bytes. After close, both is_open and size report nothing mapped.
	EXPECT_EQ(rel.size(), 5u);
	rel.close();
	EXPECT_FALSE(rel.is_open());
	EXPECT_EQ(rel.size(), 0u);
}

}  // namespace
