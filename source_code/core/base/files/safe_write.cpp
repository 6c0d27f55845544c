/*
 * Holds the low-level write helpers. safe_write_file chains them: it makes the path full and opens
 * the folder with O_PATH, creates an exclusive temporary beside the target, writes all bytes, sets
 * the permission bits, then fsyncs and renames in commit. If any step fails, the safe_temp_file
 * destructor unlinks the temporary, so the target keeps its old content. safe_open_folder_below
 * and safe_open_nofollow let writers reach a name below a root without following links.
 */
#include "core/base/files/safe_write.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/files/paths.h"

namespace {

constexpr int k_temp_tries = 16;
const char k_temp_mark[] = ".skytmp-";

bool all_digits(const std::string& s, size_t from, size_t to)
{
	// An empty range is not a number, so ".x.skytmp-12-" is rejected.
	if (from >= to)
		return false;
	for (size_t i = from; i < to; ++i)
		if (s[i] < '0' || s[i] > '9')
			return false;
	return true;
}

// Hands the bytes to put(piece, n), chunk at most at a time, until all are taken; put returns
// what write() would.
template <class Put>
err_code_t write_in_pieces(const void* data, size_t size, size_t chunk, Put put)
{
	const char* p = static_cast<const char*>(data);
	// A chunk of 0 means the default piece size.
	if (chunk == 0)
		chunk = safe_write_chunk;
	while (size > 0) {
		const ssize_t w = put(p, std::min(size, chunk));
		if (w < 0 && errno == EINTR)
			continue;
		if (w < 0)
			return err_from_errno(errno);
		// A write that takes nothing would otherwise loop forever; it is reported as EIO.
		if (w == 0)
			return err_from_errno(EIO);
		p += w;
		size -= static_cast<size_t>(w);
	}
	return 0;
}

}  // namespace

err_code_t safe_write_all(int fd, const void* data, size_t size, size_t chunk)
{
	return write_in_pieces(data, size, chunk, [fd](const char* p, size_t n) { return ::write(fd, p, n); });
}

err_code_t safe_write_all_at(int fd, const void* data, size_t size, uint64_t& offset, size_t chunk)
{
	return write_in_pieces(data, size, chunk, [fd, &offset](const char* p, size_t n) {
		const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
		// The offset moves inside the call, so bytes written before a later failure are already
		// counted.
		if (w > 0)
			offset += static_cast<uint64_t>(w);
		return w;
	});
}

int safe_open_nofollow(int dir_fd, const char* name, int flags, mode_t mode)
{
	int fd;
	do
		fd = openat(dir_fd, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
	while (fd < 0 && errno == EINTR);
	return fd;
}

err_code_t safe_open_folder_below(int root_fd, const std::string& rel, int open_how, fd_holder& parent,
                                  std::string& leaf, std::string* link_at)
{
	std::string path = rel;
	if (!path.empty() && path.back() == '/')
		path.pop_back();
	// Works on a duplicate so the moves of `cur` below never close the caller's root_fd. For
	// "leaf" with no "/", the parent is this duplicate.
	fd_holder cur(fcntl(root_fd, F_DUPFD_CLOEXEC, 0));
	if (cur.fd < 0)
		return err_from_errno(errno);
	size_t start = 0;
	for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
		const std::string comp = path.substr(start, slash - start);
		fd_holder next(safe_open_nofollow(cur.fd, comp.c_str(), open_how | O_DIRECTORY));
		if (next.fd < 0) {
			// errno is saved before fstatat, which may overwrite it. A link is told apart only to
			// report it and where it sits.
			const int e = errno;
			struct stat st;
			if (fstatat(cur.fd, comp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
				if (link_at)
					*link_at = path.substr(0, slash);
				return err_make(err_dom_ins, ins_err_through_link);
			}
			return err_from_errno(e);
		}
		cur = std::move(next);
	}
	// For "a/b/leaf" the loop opened "a" then "b"; leaf is "leaf". parent and leaf are set only on
	// success.
	leaf = path.substr(start);
	parent = std::move(cur);
	return 0;
}

std::string safe_temp_name(const std::string& leaf)
{
	static std::atomic<unsigned> counter{0};
	// Leaf "cfg", pid 123 and counter 0 give ".cfg.skytmp-123-0". The pid separates processes and
	// the atomic counter separates threads and calls.
	static const std::string pid = std::to_string(getpid());
	// Cut long names so the temporary one still fits in a file name.
	return "." + leaf.substr(0, 200) + k_temp_mark + pid + "-" + std::to_string(counter++);
}

bool safe_is_temp_name(const std::string& name)
{
	const size_t mark = name.rfind(k_temp_mark);
	if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2)
		return false;
	// sizeof counts the NUL, hence the - 1. mark >= 2 requires at least one leaf character after
	// the leading ".".
	const size_t from = mark + sizeof(k_temp_mark) - 1;
	const size_t dash = name.find('-', from);
	return dash != std::string::npos && all_digits(name, from, dash) && all_digits(name, dash + 1, name.size());
}

safe_temp_file::~safe_temp_file()
{
	// tmp_ is non-empty only while an uncommitted temporary exists.
	if (parent_ >= 0 && !tmp_.empty())
		unlinkat(parent_, tmp_.c_str(), 0);
}

err_code_t safe_temp_file::create(int parent_fd, const std::string& leaf, mode_t mode)
{
	parent_ = parent_fd;
	leaf_ = leaf;
	for (int i = 0; i < k_temp_tries; ++i) {
		const std::string name = safe_temp_name(leaf);
		file_.fd = safe_open_nofollow(parent_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
		if (file_.fd >= 0) {
			tmp_ = name;
			return 0;
		}
		// EEXIST means the name is taken, so a fresh counter value is tried. Any other error ends
		// the attempt at once.
		if (errno != EEXIST)
			return err_from_errno(errno);
	}
	return err_from_errno(EEXIST);
}

err_code_t safe_temp_file::commit(bool sync)
{
	err_code_t e = 0;
	if (sync && fsync(file_.fd) != 0)
		e = err_from_errno(errno);
	// release() hands the descriptor over, so close() here is the only close. The rename runs only
	// if sync and close succeeded.
	if (close(file_.release()) != 0 && !e)
		e = err_from_errno(errno);
	if (!e && renameat(parent_, tmp_.c_str(), parent_, leaf_.c_str()) != 0)
		e = err_from_errno(errno);
	if (!e)
		tmp_.clear();  // in place: nothing left to remove
	return e;
}

err_code_t safe_write_file(const std::string& path_in, const void* data, size_t size, int mode)
{
	std::string path = path_in;
	set_path_to_full(path);
	const size_t slash = path.rfind('/');
	// A path without "/" or ending in "/" names no file to write.
	if (slash == std::string::npos || slash + 1 == path.size())
		return err_from_errno(EISDIR);
	const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
	fd_holder parent(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (parent.fd < 0)
		return err_from_errno(errno);
	const std::string leaf = path.substr(slash + 1);
	safe_temp_file f;
	if (err_code_t e = f.create(parent.fd, leaf, 0666))
		return e;
	err_code_t e = f.write(data, size);
	struct stat old;
	// A link or missing file at the name leaves mode at -1, so the new file keeps 0666 less the
	// umask from create.
	if (!e && mode < 0 && fstatat(parent.fd, leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
		mode = static_cast<int>(old.st_mode & 0777);
	// fchmod is not subject to the umask, so the requested or copied bits apply exactly.
	if (!e && mode >= 0 && fchmod(f.fd(), static_cast<mode_t>(mode) & 0777) != 0)
		e = err_from_errno(errno);
	return e ? e : f.commit(true);
}
