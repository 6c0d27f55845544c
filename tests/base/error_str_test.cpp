/*
 * Checks how error codes become user texts: err_make packs a domain and a signed value, and
 * error_str reads that domain's table or falls back to "Error d:v". Parameterized suites cover
 * each domain's present and missing texts, the refusal sentences and when error_str_file appends a
 * path, the HTTP library text hook, and err_from_errno's mapping of host errno values to a
 * reference numbering. A last test makes real system calls fail and checks their texts.
 */
#include "core/base/errors/err_code.h"
#include "core/base/errors/error_str_curl.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// One code and the exact text error_str must give for it. A code with no entry in its domain's
// table expects "Error domain:value".
struct text_case {
	err_code_t code;
	const char* text;
};

// Prints a failing instance by its packed code in hex; GoogleTest finds this PrintTo in the
// parameter's namespace.
void PrintTo(const text_case& c, std::ostream* os) { *os << std::hex << "0x" << c.code; }

class error_text : public ::testing::TestWithParam<text_case> {};

TEST_P(error_text, matches_its_table) { EXPECT_EQ(error_str(GetParam().code), GetParam().text); }

// The raw codes show the layout: the domain sits in the top four bits and a signed 28-bit value in
// the rest. 0xF8000000 has domain 15 and low part 0x8000000, the 28-bit sign bit, so it reads
// -134217728. 0x5FFFFF99 holds -103, which has a zip text, while +103 has none. 0x194 is 404. Code
// 0 gives empty text.
INSTANTIATE_TEST_SUITE_P(
    cases, error_text,
    ::testing::Values(
        text_case{0, ""},
        // Installer codes, with the gap 20013..20015 that has no texts.
        text_case{err_make(7, 20001), "Unable to open a .zip file. It may be missing or damaged"},
        text_case{err_make(7, 20005), "Skyvane cannot compress a .zip file because its source file resource fork is "
                                      "more than 2 GB. The source file is probably damaged"},
        text_case{err_make(7, 20012), "Part of the downloaded .zip file is corrupted. The resource fork header is bad"},
        text_case{err_make(7, 20013), "Error 7:20013"}, text_case{err_make(7, 20015), "Error 7:20015"},
        text_case{err_make(7, 20016), "The downloaded file has corrupt contents"},
        text_case{err_make(7, 20000), "Error 7:20000"},
        // 7-Zip, including the low 28 bits of the COM results.
        text_case{err_make(6, 1), "7-Zip data error"}, text_case{err_make(6, 2), "Error 6:2"},
        text_case{err_make(6, 0x7000E), "7-Zip is out of memory"}, text_case{err_make(6, 0x4005), "7-Zip failure"},
        text_case{(0x80070057u & 0x0FFFFFFFu) | 0x60000000u, "7-Zip internal invalid argument"},
        // Zip: negative codes in 28-bit two's complement.
        text_case{0x5FFFFF99u, "Bad zip file"}, text_case{err_make(5, -100), "End of zip archive"},
        text_case{err_make(5, -105), "zip CRC error"}, text_case{err_make(5, -101), "Error 5:-101"},
        text_case{err_make(5, 103), "Error 5:103"},
        // errno, reference numbering.
        text_case{err_make(4, 1),
                  "Operation not permitted. Perhaps you do not have access to a directory or file system"},
        text_case{err_make(4, 28), "No space left on device. Perhaps your hard drive is full"},
        text_case{err_make(4, 30), "The destination file system is read-only"},
        text_case{err_make(4, 35), "Resource temporarily unavailable"},
        text_case{err_make(4, 92), "Wide character encoding error"}, text_case{err_make(4, 15), "Error 4:15"},
        text_case{err_make(4, 26), "Error 4:26"}, text_case{err_cancelled, "Error 4:89"},
        text_case{err_make(4, 12345), "Error 4:12345"},
        // Classic file-system results.
        text_case{err_make(3, -1), "Queue element not found during deletion"},
        text_case{err_make(3, -43), "File not found"}, text_case{err_make(3, -57), "Not a Macintosh disk"},
        text_case{err_make(3, -5000), "You have insufficient privileges for this operation"},
        text_case{err_make(3, -55), "Error 3:-55"}, text_case{err_make(3, 43), "Error 3:43"},
        // No texts: HTTP status, unknown reader results, curl without its registered texts, unknown domains.
        text_case{0x20000194u, "Error 2:404"}, text_case{err_make(2, 500), "Error 2:500"},
        text_case{err_make(8, 1), "Error 8:1"}, text_case{err_make(8, 17), "Error 8:17"},
        // Releases refused for their signature.
        text_case{err_make(8, 14), "The server list or file list is not signed by the vendor"},
        text_case{err_make(8, 15),
                  "The server list or file list is not signed, and this computer requires signed releases"},
        text_case{err_make(8, 16),
                  "The server list names an older release than one this computer has already accepted"},
        text_case{err_make(1, 7), "Error 1:7"}, text_case{err_make(0, 5), "Error 0:5"},
        text_case{0xF8000000u, "Error 15:-134217728"}));

// Every refusal of what a mirror sent reads as a sentence of its own, never as "Error d:n" or as
// an unrelated system text.
struct refusal_case {
	err_code_t code;
	const char* text;
	// Whether the text concerns one file, so that error_str_file appends the given path to it.
	bool names_file;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << std::hex << "0x" << c.code; }

class refusal_text : public ::testing::TestWithParam<refusal_case> {};

TEST_P(refusal_text, has_its_own_sentence_and_names_the_file_it_concerns)
{
	// error_str_file equals error_str when the path is empty or the code does not name a file;
	// otherwise it adds ": " and the path.
	const refusal_case& c = GetParam();
	EXPECT_EQ(error_str(c.code), c.text);
	EXPECT_EQ(error_str_file(c.code, ""), c.text);
	EXPECT_EQ(error_str_file(c.code, "/inst/Resources/q"),
	          std::string(c.text) + (c.names_file ? ": /inst/Resources/q" : ""));
}

// Installer refusals use named ins_err_ values in domain 7, and errno-based ones go through
// err_from_errno, so their texts come from the reference numbering. EACCES has its own sentence
// but is not a file refusal, so no path is appended to it.
INSTANTIATE_TEST_SUITE_P(
    cases, refusal_text,
    ::testing::Values(
        refusal_case{err_make(7, ins_err_path_outside), "The release lists a file outside the installation folder",
                     true},
        refusal_case{err_make(7, ins_err_entry_outside),
                     "A downloaded archive holds a file whose name leads outside its folder", true},
        refusal_case{err_make(7, ins_err_link_outside), "The release makes a link that would lead outside its folder",
                     true},
        refusal_case{err_make(7, ins_err_through_link),
                     "A folder on the way to a file is a symbolic link, and the installer never writes through one",
                     true},
        refusal_case{err_make(7, ins_err_install_busy), "Another installer is updating this copy of Skyvane", true},
        refusal_case{err_make(8, 3), "The downloaded server list or file list could not be opened", false},
        refusal_case{err_make(8, 5), "The server's file list is in a newer format than this installer can read", false},
        refusal_case{
            err_make(8, 9),
            "The release lists a file outside the installation folder, or with a path the installer does not accept",
            true},
        refusal_case{err_make(8, 10),
                     "The server's answer is far larger than any release file list, so it was not read", false},
        refusal_case{err_make(8, 11),
                     "The release's file list gives a file a size or a scenery area that cannot be right", false},
        refusal_case{err_make(8, 12),
                     "The server's answer was not a release file list. Perhaps a network login page (as in a hotel or "
                     "an airport) came in its place",
                     false},
        refusal_case{err_make(8, 13), "The server's file list is in an older format that this installer cannot read",
                     false},
        refusal_case{0x50004E21u,
                     "Unable to open a .zip file: it is not a zip archive. It may be damaged, or a network login page "
                     "came in its place",
                     false},
        refusal_case{0x50004E22u, "Unable to read from a .zip file (short-read error). It may be missing or damaged",
                     false},
        refusal_case{err_make(7, ins_err_corrupt), "The downloaded file has corrupt contents", false},
        refusal_case{err_from_errno(ELOOP),
                     "Too many levels of symbolic links, or a link where the installer never follows one", true},
        refusal_case{err_from_errno(ENAMETOOLONG), "File name too long", true},
        refusal_case{err_from_errno(EACCES),
                     "Permission denied. Perhaps you do not have access to a directory or file system", false}));

// Gives a text for 7, an empty text for 8 and none for anything else, so both ways a description
// can be absent are covered.
const char* fake_curl_text(int code) { return code == 7 ? "Couldn't connect to server" : code == 8 ? "" : nullptr; }

TEST(error_text_curl, uses_the_registered_description_and_falls_back_without_one)
{
	error_str_set_curl_text(fake_curl_text);
	EXPECT_EQ(error_str(err_make(1, 7)), "Couldn't connect to server");
	EXPECT_EQ(error_str(err_make(1, 8)), "Error 1:8");
	EXPECT_EQ(error_str(err_make(1, 99)), "Error 1:99");
	EXPECT_EQ(error_str(err_make(2, 7)), "Error 2:7") << "only domain 1 asks the HTTP library";
	// The hook is shared by the whole process. Clearing it restores the plain fallback that the
	// domain-1 case in error_text expects.
	error_str_set_curl_text(nullptr);
	EXPECT_EQ(error_str(err_make(1, 7)), "Error 1:7");
}

// host is this platform's errno value, and reference is the number it maps to, which may differ
// from host.
struct errno_case {
	int host;
	const char* name;
	int reference;
	const char* text;
};

void PrintTo(const errno_case& c, std::ostream* os) { *os << c.name; }

class errno_translation : public ::testing::TestWithParam<errno_case> {};

TEST_P(errno_translation, maps_by_name_and_reads_the_reference_text)
{
	const errno_case& c = GetParam();
	// errno_to_reference gives the number, and err_from_errno packs it into domain 4. EBADFD is 77
	// on Linux, the number ENOLCK has with its own text, so it becomes 1077. ECHRNG is 44, which
	// has no such text, so it keeps 44.
	EXPECT_EQ(errno_to_reference(c.host), c.reference);
	err_code_t code = err_from_errno(c.host);
	EXPECT_EQ(code, err_make(err_dom_errno, c.reference));
	EXPECT_EQ(error_str(code), c.text);
}

// #name turns the constant into text, so a failing instance prints as ENOENT, for example, rather
// than as a number.
#define EC(name, ref, text)                                                                                            \
	errno_case { name, #name, ref, text }
// EAGAIN and EWOULDBLOCK may be the same value on the host; either way, both map to 35.
INSTANTIATE_TEST_SUITE_P(
    cases, errno_translation,
    ::testing::Values(EC(ECANCELED, 89, "Error 4:89"), EC(ENOTEMPTY, 66, "Directory not empty"),
                      EC(ENAMETOOLONG, 63, "File name too long"), EC(EAGAIN, 35, "Resource temporarily unavailable"),
                      EC(EWOULDBLOCK, 35, "Resource temporarily unavailable"),
                      EC(EDEADLK, 11, "Resource deadlock avoided"), EC(ENOLCK, 77, "No locks available"),
                      EC(ENOSYS, 78, "Function not implemented"), EC(EILSEQ, 92, "Wide character encoding error"),
                      EC(ENOENT, 2, "No such file or directory"),
                      EC(EACCES, 13, "Permission denied. Perhaps you do not have access to a directory or file system"),
                      EC(ENOSPC, 28, "No space left on device. Perhaps your hard drive is full"),
                      EC(EBUSY, 16, "Device busy"), EC(ENXIO, 6, "Device not configured"),
                      EC(ELOOP, 62,
                         "Too many levels of symbolic links, or a link where the installer never follows one"),
                      EC(ETIMEDOUT, 60, "Error 4:60"), EC(ECONNREFUSED, 61, "Error 4:61"), EC(EDQUOT, 69, "Error 4:69"),
                      EC(EOPNOTSUPP, 45, "Error 4:45"), EC(EOVERFLOW, 84, "Error 4:84"),
                      // Linux-only names keep their number, unless that number has a text of its own
                      // in the reference numbering.
                      EC(ENOMEDIUM, ENOMEDIUM, "Error 4:123"), EC(ECHRNG, ECHRNG, "Error 4:44"),
                      EC(EBADFD, EBADFD + 1000, "Error 4:1077"), EC(EREMCHG, EREMCHG + 1000, "Error 4:1078")));
#undef EC

TEST(errno_translation_calls, cancelled_code_and_no_errno_still_fail)
{
	// 0x40000059 is domain 4 with value 89, the reference number of ECANCELED, which has no text
	// and reads "Error 4:89".
	EXPECT_EQ(err_from_errno(ECANCELED), 0x40000059u);
	EXPECT_EQ(err_from_errno(ECANCELED), err_cancelled);
	EXPECT_NE(err_from_errno(0), 0u) << "a failure with errno 0 must not read as success";
}

TEST(errno_translation_calls, real_system_call_failures_read_as_reference_texts)
{
	// A folder holding one file, so rmdir on it fails because the folder is not empty.
	scratch_dir scratch;
	const std::string dir = scratch.folder();
	std::FILE* f = std::fopen((dir + "/inside").c_str(), "w");
	ASSERT_NE(f, nullptr);
	std::fclose(f);

	int rc = rmdir(dir.c_str());
	// errno is saved at once, before the assertion macros can make calls that change it.
	int err = errno;
	ASSERT_NE(rc, 0);
	EXPECT_EQ(error_str(err_from_errno(err)), "Directory not empty");

	// One 300-character name component is longer than the 255-byte name limit of common file
	// systems, so open fails with ENAMETOOLONG, whose reference number is 63.
	std::string long_name = dir + "/" + std::string(300, 'n');
	rc = open(long_name.c_str(), O_RDONLY);
	err = errno;
	ASSERT_LT(rc, 0);
	EXPECT_EQ(err_from_errno(err), err_make(4, 63));
	EXPECT_EQ(error_str(err_from_errno(err)), "File name too long");
}

}  // namespace
