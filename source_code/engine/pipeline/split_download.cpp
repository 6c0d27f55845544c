/*
 * Lays out, names, recognises and joins the pieces of a split download. split_ranges derives the
 * layout from the size alone. Piece files are the partial file's path plus "@" and the piece's
 * start. join renames the first piece onto the partial file and appends the others with in-kernel
 * copies, checking every piece that has a fixed end.
 */
#include "engine/pipeline/split_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/base/files/fd_holder.h"
#include "core/base/errors/err_code.h"

std::atomic<uint64_t> split_above_bytes{k_split_default_above};

std::vector<split_range> split_ranges(uint64_t bytes)
{
	const uint64_t above = split_above_bytes.load();
	if (above == 0 || bytes < above)
		return {};
	// The max with 1 keeps the division below from dividing by zero when above is under 4.
	const uint64_t least = std::max<uint64_t>(above / 4, 1);
	const uint64_t n = std::clamp<uint64_t>(bytes / least, 2, k_split_most_pieces);
	// With the default 16 MiB split size and 40 MiB of bytes: least is 4 MiB, n is clamp(10, 2, 8)
	// = 8 and each is 5 MiB, so the last piece starts at 35 MiB.
	const uint64_t each = bytes / n;
	std::vector<split_range> out;
	for (uint64_t i = 0; i < n; ++i)
		out.push_back({i * each, i + 1 < n ? static_cast<int64_t>((i + 1) * each - 1) : -1});
	return out;
}

std::string split_piece_path(const std::string& partial, uint64_t from)
{
	return partial + "@" + std::to_string(from);
}

bool split_is_piece_of(const std::string& name, const std::string& partial)
{
	if (name.size() <= partial.size() + 1 || name.compare(0, partial.size(), partial) != 0 || name[partial.size()] != '@')
		return false;
	// "x.part@123" matches. "x.part@" fails the size test, and "x.part@12a" fails the digit test.
	return name.find_first_not_of("0123456789", partial.size() + 1) == std::string::npos;
}

namespace {

err_code_t append_file(int to, const std::string& from_path, uint64_t& length)
{
	fd_holder from(open(from_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
	struct stat st;
	if (from.fd < 0 || fstat(from.fd, &st) != 0)
		return err_from_errno(errno);
	length = static_cast<uint64_t>(st.st_size);
	for (uint64_t left = length; left > 0;) {
		// In the kernel, without the bytes passing through here.
		const ssize_t n = copy_file_range(from.fd, nullptr, to, nullptr, left, 0);
		if (n < 0 && errno == EINTR)
			continue;
		// A result of 0 before everything is copied means the source shrank, which is reported as
		// EIO.
		if (n <= 0)
			return err_from_errno(n < 0 ? errno : EIO);
		left -= static_cast<uint64_t>(n);
	}
	return 0;
}

}  // namespace

err_code_t split_join::join() const
{
	const std::string first = split_piece_path(partial, 0);
	struct stat st;
	// lstat is used so that a link in place of the first piece is refused instead of followed.
	if (lstat(first.c_str(), &st) != 0)
		return err_from_errno(errno);
	if (!S_ISREG(st.st_mode))
		return err_from_errno(EINVAL);
	if (ranges[0].to >= 0 && static_cast<uint64_t>(st.st_size) != static_cast<uint64_t>(ranges[0].to) + 1)
		return err_make(err_dom_ins, ins_err_no_ranges);
	if (rename(first.c_str(), partial.c_str()) != 0)
		return err_from_errno(errno);
	err_code_t e = 0;
	{
		// Not O_APPEND: the kernel's copy refuses such a file; the offset starts at the end instead.
		fd_holder out(open(partial.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
		if (out.fd < 0 || lseek(out.fd, 0, SEEK_END) < 0)
			e = err_from_errno(errno);
		for (size_t i = 1; i < ranges.size() && !e; ++i) {
			const split_range& r = ranges[i];
			uint64_t length = 0;
			e = append_file(out.fd, split_piece_path(partial, r.from), length);
			// Only the last, open-ended piece goes without a length check.
			if (!e && r.to >= 0 && length != static_cast<uint64_t>(r.to) - r.from + 1)
				e = err_make(err_dom_ins, ins_err_no_ranges);
		}
	}
	// A join that failed half way is no start of the file for anyone to resume from.
	if (e)
		unlink(partial.c_str());
	// The piece files are removed on success and on failure alike.
	remove_pieces();
	return e;
}

void split_join::remove_pieces() const
{
	for (const split_range& r : ranges)
		unlink(split_piece_path(partial, r.from).c_str());
}
