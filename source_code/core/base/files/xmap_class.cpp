/*
 * Maps a byte range of a file read-only and walks it with a cursor to parse the program's text and
 * binary formats. The constructor resolves the path and maps the range, widened down to the
 * granularity set by set_granularity. It then sets begin_, end_ and cur_; every reader moves cur_
 * only inside [begin_, end_). check_file rewinds to the start, judges the header and leaves the
 * cursor past it for the format's own reading. close unmaps and runs from the destructor;
 * afterwards every reader sees an empty range.
 */
#include "core/base/files/xmap_class.h"

#include "core/base/files/paths.h"
#include "core/base/files/resource_path.h"
#include "core/base/files/str_helpers.h"
#include "core/base/thread/THREAD_alert.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by all instances; 0 passes offsets to mmap unchanged.
size_t s_granularity = 0;

const char* const k_support_email = "support@skyvane.example";

}  // namespace

void xmap_class::set_granularity(int granularity)
{
	// Zero or negative values turn widening off.
	s_granularity = granularity > 0 ? static_cast<size_t>(granularity) : 0;
}

xmap_class::xmap_class(const std::string& path, size_t offset, size_t length) : path_(path)
{
	// Only relative paths are resolved; a non-resource path holding ':' or '\' raises a fatal
	// alert and leaves the reader closed.
	if (!is_path_full(path_)) {
		if (!is_resource_path(path_) && contains_a_bad_dir_char(path_)) {
			RADAVI_alert("Skyvane received a bad directory character. Skyvane only uses '/'!",
			             "The path in question is:", path_, "", alert_mode_fatal);
			return;
		}
		set_path_to_full(path_);
	}
	int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		// A missing file is silent, other open errors are printed; either way is_open() stays
		// false.
		if (errno != ENOENT)
			std::printf("Mem file error.  Err=%d, file=%s\n", errno, path_.c_str());
		return;
	}
	struct stat st;
	// Only regular files are mapped, since a folder or device has no usable size.
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		::close(fd);
		return;
	}
	size_t file_size = static_cast<size_t>(st.st_size);
	if (offset > file_size) {
		std::printf("Warning: remaining file space is %zu and offset is %zu for file %s\n", file_size, offset,
		            path_.c_str());
		::close(fd);
		return;
	}
	// Bytes past the end of the file cannot be touched through a mapping: clamp the request.
	size_t avail = file_size - offset;
	// Example: a 100-byte file with offset 40 and length 0 or 500 gives length 60.
	if (length == 0 || length > avail)
		length = avail;
	if (length == 0) {
		::close(fd);
		open_ = true;  // an empty file or an empty tail: open, nothing to read
		return;
	}
	// The mapping starts lead bytes before offset and begin_ skips them: with granularity 4096 and
	// offset 5000, mmap starts at 4096 and lead is 904.
	size_t lead = s_granularity ? offset % s_granularity : 0;
	void* m = mmap(nullptr, length + lead, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset - lead));
	// Saved before close, which may overwrite errno.
	int map_errno = errno;
	::close(fd);
	if (m == MAP_FAILED) {
		std::printf("Mem file error.  Err=%d, file=%s\n", map_errno, path_.c_str());
		return;
	}
	map_ = m;
	map_len_ = length + lead;
	begin_ = static_cast<const unsigned char*>(m) + lead;
	end_ = begin_ + length;
	cur_ = begin_;
	open_ = true;
}

xmap_class::~xmap_class() { close(); }

void xmap_class::close()
{
	if (map_)
		munmap(map_, map_len_);
	map_ = nullptr;
	map_len_ = 0;
	begin_ = end_ = cur_ = nullptr;
	open_ = false;
}

void xmap_class::skip_blanks()
{
	while (cur_ < end_ && is_blank(*cur_))
		++cur_;
}

void xmap_class::skip_eol_and_blanks()
{
	while (cur_ < end_ && is_token_end(*cur_))
		++cur_;
}

// Matches byte by byte; a mismatch or running into the end restores the cursor. Without
// any_token_end a blank must follow, so "END" matches in "END x" but not in "ENDS" or "END" at a
// line end.
bool xmap_class::scan_keyword(const char* keyword, bool any_token_end)
{
	skip_blanks();
	const unsigned char* start = cur_;
	const unsigned char* p = cur_;
	for (const char* k = keyword; *k; ++k, ++p) {
		if (p >= end_ || *p != static_cast<unsigned char>(*k)) {
			cur_ = start;
			return false;
		}
	}
	bool ended = any_token_end ? (p >= end_ || is_token_end(*p)) : (p < end_ && is_blank(*p));
	cur_ = ended ? p : start;
	return ended;
}

int xmap_class::scan_int()
{
	skip_blanks();
	bool negative = false;
	if (cur_ < end_ && *cur_ == '-') {
		negative = true;
		++cur_;
	}
	if (cur_ < end_ && *cur_ == '+')
		++cur_;
	// Unsigned arithmetic wraps with defined results: "-12" folds to 12, then 0u - 12 casts back
	// to -12.
	uint32_t value = 0;
	while (cur_ < end_ && !is_token_end(*cur_)) {
		value = value * 10u + static_cast<uint32_t>(static_cast<int>(*cur_) - '0');
		++cur_;
	}
	if (negative)
		value = 0u - value;
	return static_cast<int32_t>(value);
}

float xmap_class::scan_real()
{
	skip_blanks();
	double sign = 1.0, value = 0.0, divisor = 1.0;
	bool fraction = false;
	// A sign may appear anywhere and the last one wins: "3.25" gives value 325 and divisor 100, so
	// 3.25.
	while (cur_ < end_ && !is_token_end(*cur_)) {
		const int c = *cur_++;
		if (c == '+')
			sign = 1.0;
		else if (c == '-')
			sign = -1.0;
		else if (c == '.')
			fraction = true;
		else {
			value = value * 10.0 + (c - '0');
			if (fraction)
				divisor *= 10.0;
		}
	}
	return static_cast<float>(value / divisor * sign);
}

void xmap_class::TXT_str_scan_to_eoln(std::string* out)
{
	// Ends past the line terminator and any blank lines and blanks after it.
	const unsigned char* start = cur_;
	while (cur_ < end_ && !is_eol(*cur_))
		++cur_;
	if (out)
		out->assign(reinterpret_cast<const char*>(start), static_cast<size_t>(cur_ - start));
	skip_eol_and_blanks();
}

void xmap_class::TXT_str_scan_eoln(std::string* out)
{
	skip_blanks();
	TXT_str_scan_to_eoln(out);
}

void xmap_class::TXT_str_scan_space(std::string* out)
{
	skip_blanks();
	const unsigned char* start = cur_;
	while (cur_ < end_ && !is_token_end(*cur_))
		++cur_;
	if (out)
		out->assign(reinterpret_cast<const char*>(start), static_cast<size_t>(cur_ - start));
}

void xmap_class::skip_line() { TXT_str_scan_eoln(nullptr); }

int xmap_class::BIN_chr_scan()
{
	// The cursor does not move at the end, so every further call alerts again and returns 0.
	if (cur_ >= end_) {
		RADAVI_alert("Trying to scan beyond the end of the file!",
		             std::string("Please report this to Skyvane technical support at ") + k_support_email + ".",
		             "Be sure to include the file you were trying to read.", "", alert_mode_warning);
		return 0;
	}
	return *cur_++;
}

int xmap_class::check_file(int kind, const int* versions, const char* keyword, std::string* rest_of_version_line,
                           xmap_header* why)
{
	xmap_header unused;
	xmap_header& verdict = why ? *why : unused;
	verdict = xmap_header_not_ours;
	if (kind != xmap_kind_text && kind != xmap_kind_binary) {
		RADAVI_alert("Bad check_file type!", path_, "", "", alert_mode_warning);
		return 0;
	}
	// An empty or unopened reader is not ours.
	if (begin_ == end_)
		return 0;
	cur_ = begin_;
	int newest = 0;
	// Walks the whole 0-terminated list each call so newest becomes the largest accepted version,
	// which the newer/older verdict needs; a null list accepts nothing.
	auto accepted = [versions, &newest](int v) {
		bool found = false;
		for (const int* p = versions; p && *p; ++p) {
			newest = std::max(newest, *p);
			found = found || *p == v;
		}
		return found;
	};

	if (kind == xmap_kind_binary) {
		// Binary header: a tag byte 'i' or 'a', then a 4-byte little-endian version, so 'i' 03 00
		// 00 00 gives 3.
		if (size() < 5 || (*cur_ != 'i' && *cur_ != 'a'))
			return 0;
		uint32_t v = static_cast<uint32_t>(cur_[1]) | static_cast<uint32_t>(cur_[2]) << 8 |
		             static_cast<uint32_t>(cur_[3]) << 16 | static_cast<uint32_t>(cur_[4]) << 24;
		cur_ += 5;
		int version = static_cast<int32_t>(v);
		if (!accepted(version))
			return 0;
		verdict = xmap_header_ok;
		return version;
	}

	// Skips a UTF-8 byte-order mark. A file of only the mark keeps cur_ on 0xEF and fails the
	// letter check.
	if (size() > 3 && cur_[0] == 0xEF && cur_[1] == 0xBB && cur_[2] == 0xBF)
		cur_ += 3;
	if (cur_ >= end_ || (*cur_ != 'A' && *cur_ != 'I'))
		return 0;
	// Records whether the first line is the letter alone; this never affects acceptance, only
	// whether a failure can be called newer or older.
	bool letter_alone = true;
	for (const unsigned char* p = cur_ + 1; p < end_ && !is_eol(*p); ++p)
		letter_alone = letter_alone && is_blank(*p);
	skip_line();
	const unsigned char* number = cur_;
	const int version = scan_int();
	// The folding number reader takes any bytes; a header written by us has only digits there,
	// and few enough not to wrap.
	bool plain_number = cur_ > number && cur_ - number <= 9;
	for (const unsigned char* p = number; p < cur_; ++p)
		plain_number = plain_number && *p >= '0' && *p <= '9';
	// Whatever follows the number goes to rest_of_version_line, and the cursor moves to the next
	// non-blank line, where the keyword is expected.
	TXT_str_scan_eoln(rest_of_version_line);
	const bool keyword_found = !keyword || scan_keyword(keyword, true);
	if (accepted(version) && keyword_found) {
		// Past the keyword's line, so the caller starts on the body.
		if (keyword)
			skip_line();
		verdict = xmap_header_ok;
		return version;
	}
	// accepted has already run in the test above, so newest is set: with versions {3,4,0}, a
	// well-formed 5 is newer and a 2 is older.
	if (letter_alone && plain_number && keyword_found)
		verdict = version > newest ? xmap_header_newer : xmap_header_older;
	return 0;
}
