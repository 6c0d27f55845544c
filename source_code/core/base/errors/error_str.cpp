/*
 * Turns an error code into a sentence for the user. error_str splits the code into a domain and a
 * value, then searches that domain's table in order. It falls back to "Error domain:value" when
 * nothing matches or the text is empty. The curl domain has no table here: its text comes from a
 * function registered through error_str_set_curl_text and kept in an atomic pointer, so it can be
 * set and read from different threads without a data race. A reserved range of installer codes
 * becomes a sentence naming an archive compression method. error_str_file adds a file name to the
 * sentence, but only for codes whose sentence is about one file.
 */
#include "core/base/errors/err_code.h"
#include "core/base/errors/error_str_curl.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// One row of a lookup table: a value within one domain and its sentence. Tables are searched from
// the top, so if a value appears twice the first row wins.
struct err_text {
	int code;
	const char* text;
};

// Installer-domain sentences, searched by find_text. error_str handles codes in the
// compression-method range before it looks here, so a row with such a value would never be
// reached.
const err_text ins_texts[] = {
    {20001, "Unable to open a .zip file. It may be missing or damaged"},
    {20002, "Unable to read from a .zip file (short-read error). It may be missing or damaged"},
    {20003, "Unable to create a .zip file"},
    {20004, "Unable to write to a .zip file. It may be missing or damaged"},
    {20005, "Skyvane cannot compress a .zip file because its source file resource fork is more than 2 GB. The source "
            "file is probably damaged"},
    {20006, "Skyvane could not open a file to read from it"},
    {20007, "Unable to connect to the network due to an internal reconnect error"},
    {20008, "Unable to connect to the network due to a bad state error"},
    {20009, "Could not allocate a connection to the network"},
    {20010, "Could not write the incoming file to disk"},
    {20011, "Could not find the server over the network"},
    {20012, "Part of the downloaded .zip file is corrupted. The resource fork header is bad"},
    {20016, "The downloaded file has corrupt contents"},
    {ins_err_install_busy, "Another installer is updating this copy of Skyvane"},
    // Refusals of what a mirror sent.
    {ins_err_path_outside, "The release lists a file outside the installation folder"},
    {ins_err_entry_outside, "A downloaded archive holds a file whose name leads outside its folder"},
    {ins_err_link_outside, "The release makes a link that would lead outside its folder"},
    {ins_err_through_link,
     "A folder on the way to a file is a symbolic link, and the installer never writes through one"},
    {ins_err_zip_encrypted, "An archive from the server holds an encrypted file, which the installer cannot read"},
    {ins_err_zip_member_missing, "An archive from the server does not hold the file it should"},
    // Answers of a mirror that cannot be used.
    {ins_err_answer_header, "The server's answer has a header line too long to be a real one"},
    {ins_err_no_ranges, "The server would not send a part of the file as asked"},
    {ins_err_answer_encoded, "The server sent the file in an encoding the installer did not ask for"},
    {ins_err_answer_too_long, "The server's answer is far longer than the release says the file is"},
};

// Archive entries in a compression method the installer cannot read: the code carries the method.
constexpr int k_method_last = ins_err_zip_method_base + 0xFFFF;

// Builds the sentence for an unreadable compression method from its number, adding a name in
// parentheses for the numbers listed. For example, method 14 gives "...compression method 14
// (LZMA), which...". Method 7 gives "...compression method 7, which...", because all three
// optional parts are empty strings.
std::string method_text(int method)
{
	const char* name = nullptr;
	switch (method) {
	case 1: name = "shrink"; break;
	case 6: name = "implode"; break;
	case 9: name = "deflate64"; break;
	case 12: name = "bzip2"; break;
	case 14: name = "LZMA"; break;
	case 93: name = "Zstandard"; break;
	case 95: name = "xz"; break;
	case 98: name = "PPMd"; break;
	case 99: name = "AES encryption"; break;
	default: break;
	}
	// 160 bytes hold the fixed text, any int and the longest name with room to spare. snprintf
	// cuts the text short rather than writing past the buffer.
	char buf[160];
	std::snprintf(buf, sizeof buf,
	              "An archive from the server uses compression method %d%s%s%s, which the installer cannot read",
	              method, name ? " (" : "", name ? name : "", name ? ")" : "");
	// The char array is turned into a std::string up to its terminating zero.
	return buf;
}

// Results of the server-list and manifest readers as the network step reports them.
const err_text read_texts[] = {
    {3, "The downloaded server list or file list could not be opened"},
    {5, "The server's file list is in a newer format than this installer can read"},
    {9, "The release lists a file outside the installation folder, or with a path the installer does not accept"},
    {10, "The server's answer is far larger than any release file list, so it was not read"},
    {11, "The release's file list gives a file a size or a scenery area that cannot be right"},
    {12, "The server's answer was not a release file list. Perhaps a network login page (as in a hotel or an airport) "
         "came in its place"},
    {13, "The server's file list is in an older format that this installer cannot read"},
    {14, "The server list or file list is not signed by the vendor"},
    {15, "The server list or file list is not signed, and this computer requires signed releases"},
    {16, "The server list names an older release than one this computer has already accepted"},
};

// 7-Zip result numbers, looked up by the value part of a 7z-domain code.
const err_text sevenzip_texts[] = {
    {1, "7-Zip data error"},
    {3, "7-Zip CRC error"},
    {6, "7-Zip archive error"},
    {0x7000E, "7-Zip is out of memory"},
    {0x4001, "7-Zip unimplemented operation"},
    {0x4005, "7-Zip failure"},
    {0x70057, "7-Zip internal invalid argument"},
};

// Values 20001 and 20002 also appear in ins_texts with other wording. The domain picks the table,
// so the same value can read differently.
const err_text zip_texts[] = {
    {-100, "End of zip archive"},
    {-102, "zlib Param error"},
    {-103, "Bad zip file"},
    {-104, "zlib internal error"},
    {-105, "zip CRC error"},
    {20001, "Unable to open a .zip file: it is not a zip archive. It may be damaged, or a network login page came in "
            "its place"},
    {20002, "Unable to read from a .zip file (short-read error). It may be missing or damaged"},
};

// Reference errno numbering.
const err_text errno_texts[] = {
    {1, "Operation not permitted. Perhaps you do not have access to a directory or file system"},
    {2, "No such file or directory"},
    {3, "No such process"},
    {4, "Interrupted system call"},
    {5, "Input/output error"},
    {6, "Device not configured"},
    {7, "Argument list too long"},
    {8, "Exec format error"},
    {9, "Bad file descriptor"},
    {10, "No child processes"},
    {11, "Resource deadlock avoided"},
    {12, "Out of memory"},
    {13, "Permission denied. Perhaps you do not have access to a directory or file system"},
    {14, "Bad address"},
    {16, "Device busy"},
    {17, "File exists"},
    {18, "Cross-device link"},
    {19, "Operation not supported by device"},
    {20, "Not a directory"},
    {21, "Is a directory"},
    {22, "Invalid argument"},
    {23, "Too many open files in system"},
    {24, "Too many open files"},
    {25, "Inappropriate ioctl for device"},
    {27, "File too large"},
    {28, "No space left on device. Perhaps your hard drive is full"},
    {29, "Illegal seek"},
    {30, "The destination file system is read-only"},
    {31, "Too many links"},
    {32, "Broken pipe"},
    {33, "Numerical argument out of domain"},
    {34, "Result too large"},
    {35, "Resource temporarily unavailable"},
    {62, "Too many levels of symbolic links, or a link where the installer never follows one"},
    {63, "File name too long"},
    {66, "Directory not empty"},
    {77, "No locks available"},
    {78, "Function not implemented"},
    {92, "Wide character encoding error"},
};

// Texts for the classic domain, whose values are negative.
const err_text classic_texts[] = {
    {-1, "Queue element not found during deletion"},
    {-33, "Directory is full"},
    {-34, "The disk is full"},
    {-35, "No such volume"},
    {-36, "An internal I/O error occurred"},
    {-37, "Bad name"},
    {-38, "File not open"},
    {-39, "End of file"},
    {-40, "Position error"},
    {-41, "Memory is full"},
    {-42, "Too many files open"},
    {-43, "File not found"},
    {-44, "A disk is write-protected"},
    {-45, "File locked"},
    {-46, "Hard disk is locked"},
    {-47, "A file is in use by another application"},
    {-48, "Duplicate file name"},
    {-49, "File already open with write permissions by another application"},
    {-50, "Param err"},
    {-51, "refnum error"},
    {-52, "get file Position error"},
    {-53, "A needed volume is offline"},
    {-54, "Permissions error - perhaps you do not have access to a directory"},
    {-56, "No such drive"},
    {-57, "Not a Macintosh disk"},
    {-60, "Bad master directory block"},
    {-61, "Write permissions error - perhaps you do not have enough access to a directory"},
    {-108, "Out of memory (memory is full)"},
    {-120, "Directory not found"},
    {-5000, "You have insufficient privileges for this operation"},
};

// A linear search over a fixed array whose size N comes from the array type, so a table can grow
// without a count to keep up to date. It returns null when the code is absent, and error_str turns
// that into the numeric fallback.
template <size_t N>
const char* find_text(const err_text (&table)[N], int code)
{
	for (const err_text& e : table)
		if (e.code == code)
			return e.text;
	return nullptr;
}

// Null until the network layer registers a function. While it is null, curl-domain codes read as
// the numeric fallback.
std::atomic<const char* (*)(int)> g_curl_text{nullptr};

}  // namespace

// A later call replaces the earlier function. Passing null brings back the numeric fallback.
void error_str_set_curl_text(const char* (*fn)(int)) { g_curl_text.store(fn); }

std::string error_str(err_code_t code)
{
	// Code 0 means no error and gives an empty string, not "Error 0:0".
	if (code == 0)
		return std::string();
	int domain = err_domain(code);
	int value = err_value(code);
	const char* text = nullptr;
	switch (domain) {
	case err_dom_curl:
		// The registered function may return null or an empty string. Both fall through to the
		// numeric text below.
		if (auto fn = g_curl_text.load())
			text = fn(value);
		break;
	case err_dom_classic: text = find_text(classic_texts, value); break;
	case err_dom_errno: text = find_text(errno_texts, value); break;
	case err_dom_zip: text = find_text(zip_texts, value); break;
	case err_dom_7z: text = find_text(sevenzip_texts, value); break;
	case err_dom_ins:
		// The range is checked before the table. For example, a value of ins_err_zip_method_base +
		// 93 gives the Zstandard sentence.
		if (value >= ins_err_zip_method_base && value <= k_method_last)
			return method_text(value - ins_err_zip_method_base);
		text = find_text(ins_texts, value);
		break;
	case err_dom_read: text = find_text(read_texts, value); break;
	default: break;
	}
	// An empty text is treated the same as a missing one.
	if (text && *text)
		return text;
	// 32 bytes fit "Error ", two ints of up to 11 characters each, the colon and the terminating
	// zero.
	char buf[32];
	std::snprintf(buf, sizeof(buf), "Error %d:%d", domain, value);
	return buf;
}

// Adds ": " and the file name only when the name is not empty and the code equals one of the
// listed codes exactly; otherwise it returns error_str's text unchanged. For example, the ENOSPC
// code with file "/opt/sim/" gives "No space left on device. Perhaps your hard drive is full:
// /opt/sim/".
std::string error_str_file(err_code_t code, const std::string& file)
{
	// Only sentences about one file take its name; the others read as they are.
	const err_code_t about_a_file[] = {
	    err_make(err_dom_ins, ins_err_path_outside),
	    err_make(err_dom_ins, ins_err_entry_outside),
	    err_make(err_dom_ins, ins_err_link_outside),
	    err_make(err_dom_ins, ins_err_through_link),
	    err_make(err_dom_ins, ins_err_install_busy),  // the installation folder
	    err_make(err_dom_read, 9),
	    err_make(err_dom_errno, 62),  // ELOOP
	    err_make(err_dom_errno, 63),  // ENAMETOOLONG
	    err_make(err_dom_errno, 28),  // ENOSPC: where room must be made
	};
	std::string text = error_str(code);
	if (file.empty())
		return text;
	// The whole code is compared, so the same value in another domain does not get the name.
	for (err_code_t c : about_a_file)
		if (c == code)
			return text + ": " + file;
	return text;
}
