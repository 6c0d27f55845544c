// The preference file: typed values through scan_class, the header check, overrides from the
// command line and the Installer's own file.
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/lang_setting.h"
#include "core/shell/settings/pref_class.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/rate_limit_setting.h"
#include "core/shell/settings/scan_class.h"
#include "core/shell/settings/stg.h"
#include "support/cmdline_args.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps CR and NUL bytes exactly as stored, so the comparisons below see the file byte
// for byte.
std::string read_text(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

// Truncating replaces whatever an earlier step left, so each case starts from exactly the given
// bytes. Binary mode stops CRLF or NUL content from being translated on the way out.
void write_text(const std::string& path, const std::string& text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << text;
}

// Each file scan_class writes starts with these two lines. The read cases show that only this
// exact version line is accepted: files with "9 version", "11 version" or "100 version" give no
// keys at all.
const char* const k_header = "I\n10 version\n";

class prefs_test : public ::testing::Test {
protected:
	// Each test gets a fresh scratch folder, and the command line is cleared so a --pref override
	// from one test cannot reach the next.
	void SetUp() override
	{
		dir_ = scratch_.folder();
		path_ = scratch_ / "Skyvane Installer.prf";
		cmdline.clear();
	}
	void TearDown() override { cmdline.clear(); }

	scratch_dir scratch_;
	std::string dir_, path_;
};

// Table for enum_io. The values need not be consecutive: mode 5 is written as "beta", and a value
// missing from the table, such as 9, writes no line.
const enum_pair_t k_modes[] = {{"alpha", 0}, {"beta", 5}, {"gamma", 7}};

// Every typed operation, in the order the round trip writes and reads them.
struct all_values {
	int count = 0;
	double ratio = 0;
	float scale = 0;
	int mode = 0;
	int unknown_mode = 0;
	int ints[3] = {};
	float floats[2] = {};
	std::vector<float> vec = std::vector<float>(2, 0.0f);
	int nested = 0;
	int keyed = 0;

	// The same calls serve writing and reading, since the scan_class's mode picks the direction.
	// The order of the calls is the order of the lines in the written file.
	void io(scan_class& s)
	{
		s.int_io(&count, "count");
		s.dob_io(&ratio, "ratio");
		s.flt_io(&scale, "scale");
		s.enum_io(&mode, k_modes, 3, "mode");
		s.enum_io(&unknown_mode, k_modes, 3, "mode2");
		// Arrays and vectors take one line per element, keyed name/index, so ints become arr/0,
		// arr/1 and arr/2.
		s.array_io(ints, 3, "arr");
		s.array_io(floats, 2, "farr");
		s.vector_io(vec, "vec");
		// Prefixes stack with slashes: after "win" and 3, key x is written as "win/3/x". One pop
		// leaves "win", so y becomes "win/y". The second pop balances the first push.
		s.push_prefix("win");
		s.push_prefix(3);
		s.int_io(&nested, "x");
		s.pop_prefix();
		s.int_io(&keyed, "y");
		s.pop_prefix();
	}
};

TEST_F(prefs_test, every_typed_io_round_trips)
{
	all_values w;
	w.count = -42;
	w.ratio = 0.25;
	w.scale = 1.5f;
	w.mode = 5;
	w.unknown_mode = 9;  // not in the table: no line
	w.ints[0] = 1, w.ints[1] = -2, w.ints[2] = 3;
	w.floats[0] = 0.5f, w.floats[1] = -1.25f;
	w.vec = {2.0f, 4.5f};
	w.nested = 7;
	w.keyed = 8;
	{
		// Closing this scope destroys the writer, and the check below depends on that to find
		// every line in the file.
		scan_class s(path_, scan_class::mode_write, false);
		w.io(s);
	}
	// Doubles and floats are written with six decimals, so 0.25 becomes 0.250000. The enum is
	// written by its name, not its number.
	EXPECT_EQ(read_text(path_), std::string(k_header) + "count -42\n"
	                                                    "ratio 0.250000\n"
	                                                    "scale 1.500000\n"
	                                                    "mode beta\n"
	                                                    "arr/0 1\narr/1 -2\narr/2 3\n"
	                                                    "farr/0 0.500000\nfarr/1 -1.250000\n"
	                                                    "vec/0 2.000000\nvec/1 4.500000\n"
	                                                    "win/3/x 7\n"
	                                                    "win/y 8\n");

	all_values r;
	// Preset to a value the file lacks, so the read can show that a missing key leaves its field
	// as it was.
	r.unknown_mode = 3;
	{
		scan_class s(path_, scan_class::mode_read, false);
		r.io(s);
	}
	EXPECT_EQ(r.count, -42);
	EXPECT_DOUBLE_EQ(r.ratio, 0.25);
	EXPECT_FLOAT_EQ(r.scale, 1.5f);
	EXPECT_EQ(r.mode, 5);
	EXPECT_EQ(r.unknown_mode, 3);  // no line: unchanged
	EXPECT_EQ(std::vector<int>(r.ints, r.ints + 3), std::vector<int>({1, -2, 3}));
	EXPECT_EQ(std::vector<float>(r.floats, r.floats + 2), std::vector<float>({0.5f, -1.25f}));
	EXPECT_EQ(r.vec, std::vector<float>({2.0f, 4.5f}));
	EXPECT_EQ(r.nested, 7);
	EXPECT_EQ(r.keyed, 8);
}

TEST_F(prefs_test, unsafe_line_is_written_and_skipped)
{
	{
		// With the third argument true, the writer puts an UNSAFE line right after the header. A
		// reader built with false does not return it as a key, yet the keys after it still read.
		scan_class s(path_, scan_class::mode_write, true);
		int v = 1;
		s.int_io(&v, "k");
	}
	EXPECT_EQ(read_text(path_), std::string(k_header) + "UNSAFE\nk 1\n");
	scan_class s(path_, scan_class::mode_read, false);
	std::string got;
	// fetch_or_get returns nonzero only when the key is found, and then puts the raw text after
	// the key into got.
	EXPECT_EQ(s.fetch_or_get("", got, "UNSAFE"), 0);
	EXPECT_EQ(s.fetch_or_get("", got, "k"), 1);
	EXPECT_EQ(got, "1");
}

TEST_F(prefs_test, typed_reads_of_odd_values)
{
	// One value that is not a number, one enum name missing from the table, a bare "v" line and
	// one indexed vector element.
	write_text(path_, std::string(k_header) + "n abc\nm bogus\nv 3\nv/0 9\n");
	scan_class s(path_, scan_class::mode_read, false);
	int n = 5, m = 5;
	EXPECT_EQ(s.int_io(&n, "n"), 1);
	EXPECT_EQ(n, 0);  // not a number reads as 0
	EXPECT_EQ(s.enum_io(&m, k_modes, 3, "m"), 0);
	EXPECT_EQ(m, 5);  // unknown name leaves it
	std::vector<float> vec(3, -1.0f);
	// Only indexed keys fill the vector; the bare "v 3" line is not taken as a length. So the
	// three elements remain, only v/0 is read, and the call returns 1.
	EXPECT_EQ(s.vector_io(vec, "v"), 1);
	EXPECT_EQ(vec, std::vector<float>({9.0f, -1.0f, -1.0f}));  // length kept, missing elements left
	int absent = 4;
	EXPECT_EQ(s.int_io(&absent, "absent"), 0);
	EXPECT_EQ(absent, 4);
}

// One file's text, the key to ask for, and whether it should be found and with what value.
struct read_case {
	const char* name;
	std::string file;  // empty: no file at all
	const char* key;
	bool found;
	std::string value;
};

class prefs_read : public prefs_test, public ::testing::WithParamInterface<read_case> {};

TEST_P(prefs_read, header_and_lines)
{
	const read_case& c = GetParam();
	// An empty string means no file is created, which shows that a missing file reads as having no
	// keys.
	if (!c.file.empty())
		write_text(path_, c.file);
	scan_class s(path_, scan_class::mode_read, false);
	// Sentinel: when the key is missing, fetch_or_get must leave got untouched.
	std::string got = "untouched";
	EXPECT_EQ(s.fetch_or_get("", got, c.key) != 0, c.found);
	EXPECT_EQ(got, c.found ? c.value : std::string("untouched"));
}

// The cases pin down the reader: a wrong first line or version drops every key, and the last of
// two equal keys wins. AUTO_UPDATE is never returned. Blank lines and indentation are skipped.
// Exactly one blank separates key from value, so further blanks and trailing blanks stay in the
// value. CRLF endings and NUL bytes still read.
INSTANTIATE_TEST_SUITE_P(
    files, prefs_read,
    ::testing::Values(
        read_case{"plain", std::string(k_header) + "_x 5\n", "_x", true, "5"},
        read_case{"utf8_mark", "\xEF\xBB\xBF" + std::string(k_header) + "_x 5\n", "_x", true, "5"},
        read_case{"first_line_A_no_final_newline", "A\n10 version\n_x 5", "_x", true, "5"},
        read_case{"wrong_version_ignored", "I\n11 version\n_x 5\n", "_x", false, ""},
        read_case{"version_with_more_digits", "I\n100 version\n_x 5\n", "_x", false, ""},
        read_case{"bad_first_line", "X\n10 version\n_x 5\n", "_x", false, ""},
        read_case{"no_file", "", "_x", false, ""},
        read_case{"key_twice_last_wins", std::string(k_header) + "_x 1\n_y 0\n_x 2\n", "_x", true, "2"},
        read_case{"auto_update_skipped", std::string(k_header) + "AUTO_UPDATE 1\n", "AUTO_UPDATE", false, ""},
        read_case{"blank_lines_and_indent", std::string(k_header) + "\n\n  \t_x 4\n", "_x", true, "4"},
        read_case{"blanks_inside_and_after_value_kept", std::string(k_header) + "_s a b  \n", "_s", true, "a b  "},
        read_case{"one_separating_blank", std::string(k_header) + "_s  two\n", "_s", true, " two"},
        read_case{"key_without_value", std::string(k_header) + "_s\n_x 1\n", "_s", true, ""},
        read_case{"crlf_lines", std::string("I\r\n10 version\r\n_x 5\r\n_y 6\r\n"), "_y", true, "6"},
        read_case{"nul_bytes", std::string(k_header) + std::string("\0\0_x 7\n", 7), "_x", true, "7"}),
    [](const ::testing::TestParamInfo<read_case>& p) { return std::string(p.param.name); });

TEST_F(prefs_test, command_line_overrides_by_bare_key)
{
	write_text(path_, std::string(k_header) + "_get_beta 0\nwin/k 1\n");
	// A --pref:key=value override matches the bare key with no prefix, so --pref:k=9 also sets the
	// win/k value below.
	set_cmdline({"--pref:_get_beta=1", "--pref:k=9"});
	scan_class s(path_, scan_class::mode_read, false);
	int beta = 0, k = 0;
	EXPECT_EQ(s.int_io(&beta, "_get_beta"), 1);
	EXPECT_EQ(beta, 1);
	s.push_prefix("win");
	EXPECT_EQ(s.int_io(&k, "k"), 1);
	EXPECT_EQ(k, 9);

	// Overrides hold even when the file is not readable at all.
	write_text(path_, "I\n9 version\n_get_beta 0\n");
	// int_io returns 1 here from the override alone, because the header check rejects every line
	// of this file.
	scan_class bad(path_, scan_class::mode_read, false);
	beta = 0;
	EXPECT_EQ(bad.int_io(&beta, "_get_beta"), 1);
	EXPECT_EQ(beta, 1);
}

TEST_F(prefs_test, other_modes_change_nothing)
{
	write_text(path_, std::string(k_header) + "k 3\n");
	// Mode 2 is neither read nor write: fetch_or_get still returns 1 but leaves got alone, int_io
	// leaves v alone, and the file is not rewritten.
	scan_class s(path_, 2, false);
	std::string got = "same";
	EXPECT_EQ(s.fetch_or_get("v", got, "k"), 1);
	EXPECT_EQ(got, "same");
	int v = 5;
	s.int_io(&v, "k");
	EXPECT_EQ(v, 5);
	EXPECT_EQ(read_text(path_), std::string(k_header) + "k 3\n");
}

// The Installer's own file through IO_set, with the globals it touches saved and restored.
class installer_prefs : public prefs_test {
protected:
	// The preference path is pointed at the scratch file, and the settings IO_set touches are
	// saved for TearDown. The hook counts how often translations are set up again.
	void SetUp() override
	{
		prefs_test::SetUp();
		pref_set_file_path(path_);
		saved_stg_ = stg;
		saved_lang_ = UTL_get_lang_index();
		UTL_get_proxy_host(saved_proxy_);
		setups_ = 0;
		UTL_set_translate_setup_hook([] { ++setups_; });
	}
	// The max rate is reset to 0 rather than restored, since SetUp does not save it.
	void TearDown() override
	{
		UTL_set_translate_setup_hook(nullptr);
		pref_set_file_path("");
		stg = saved_stg_;
		UTL_set_lang_index(saved_lang_);
		UTL_set_proxy_host(saved_proxy_);
		UTL_set_max_rate_kbs(0);
		prefs_test::TearDown();
	}
	static std::string proxy()
	{
		std::string p;
		UTL_get_proxy_host(p);
		return p;
	}

	stg_record saved_stg_{};
	int saved_lang_ = 0;
	std::string saved_proxy_;
	// Static because the hook is a lambda without captures, and such a lambda can only reach
	// static data.
	static int setups_;
};
int installer_prefs::setups_ = 0;

TEST_F(installer_prefs, write_then_read_restores_every_key)
{
	UTL_set_lang_index(2);
	stg.get_beta = 1;
	stg.require_signature = 1;
	stg.signed_final_version = 1142;
	UTL_set_proxy_host("proxy.example:3128");
	UTL_set_max_rate_kbs(500);
	// IO_set with 1 writes and with 0 reads. The keys come out in this fixed order: _lang,
	// _get_beta, _require_signature, _signed_final_version, _proxy_host, _max_rate.
	pref_class::IO_set(pref_type_installer, 1);
	EXPECT_EQ(read_text(path_), std::string(k_header) +
	                                "_lang 2\n_get_beta 1\n_require_signature 1\n_signed_final_version 1142\n"
	                                "_proxy_host proxy.example:3128\n_max_rate 500\n");

	UTL_set_lang_index(0);
	stg.get_beta = 0;
	stg.require_signature = 0;
	stg.signed_final_version = 0;
	UTL_set_proxy_host("");
	UTL_set_max_rate_kbs(0);
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(UTL_get_lang_index(), 2);
	EXPECT_EQ(UTL_get_max_rate_kbs(), 500);
	EXPECT_EQ(setups_, 1);  // the language changed: translations set up again
	EXPECT_EQ(stg.get_beta, 1);
	EXPECT_EQ(stg.require_signature, 1);
	EXPECT_EQ(stg.signed_final_version, 1142);
	EXPECT_EQ(proxy(), "proxy.example:3128");

	// The hook fires only when a read changes the language index. The language is already 2, so
	// this read does not call it.
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(setups_, 1);  // same language again: nothing to set up
}

TEST_F(installer_prefs, empty_proxy_writes_no_line_and_reading_keeps_the_host)
{
	UTL_set_max_rate_kbs(0);
	UTL_set_lang_index(0);
	stg.get_beta = 0;
	stg.require_signature = 0;
	stg.signed_final_version = 0;
	UTL_set_proxy_host("");
	// An empty proxy host and a max rate of 0 both write no line, so only the four other keys
	// follow the header.
	pref_class::IO_set(pref_type_installer, 1);
	EXPECT_EQ(read_text(path_),
	          std::string(k_header) + "_lang 0\n_get_beta 0\n_require_signature 0\n_signed_final_version 0\n");

	UTL_set_proxy_host("kept.example");
	// With no _proxy_host line in the file, reading keeps the host that was already set.
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(proxy(), "kept.example");
}

TEST_F(installer_prefs, wrong_version_keeps_every_default)
{
	// The version line does not match, so none of these lines is applied and no translation setup
	// runs.
	write_text(path_, "I\n11 version\n_lang 3\n_get_beta 1\n_proxy_host p.example\n");
	UTL_set_lang_index(0);
	stg.get_beta = 0;
	UTL_set_proxy_host("");
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(UTL_get_lang_index(), 0);
	EXPECT_EQ(stg.get_beta, 0);
	EXPECT_EQ(proxy(), "");
	EXPECT_EQ(setups_, 0);
}

TEST_F(installer_prefs, pref_option_turns_beta_on_whatever_the_file_says)
{
	write_text(path_, std::string(k_header) + "_get_beta 0\n");
	set_cmdline({"--pref:_get_beta=1"});
	stg.get_beta = 0;
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(stg.get_beta, 1);
}

TEST_F(installer_prefs, missing_folder_is_created_on_write)
{
	// The sub folder does not exist yet. The write must create it, and the read that follows
	// proves the file landed there.
	std::string nested = dir_ + "/sub/Skyvane Installer.prf";
	pref_set_file_path(nested);
	stg.get_beta = 1;
	pref_class::IO_set(pref_type_installer, 1);
	stg.get_beta = 0;
	pref_class::IO_set(pref_type_installer, 0);
	EXPECT_EQ(stg.get_beta, 1);
}

}  // namespace
