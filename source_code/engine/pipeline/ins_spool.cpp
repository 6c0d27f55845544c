/*
 * Implements the spool file: open_partial creates or reopens a download's partial file and takes
 * its current size as the start of the body, while open_existing opens a file read-only to be read
 * in place. Both hand their descriptor and size to made(), which fills the private fields. append
 * writes at offset size_, start_over empties the file, and read_at serves the decompressor's block
 * reads. The destructor removes an owned file unless keep() was called, then closes it.
 */
#include "engine/pipeline/ins_spool.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/files/fd_holder.h"
#include "core/base/files/safe_write.h"

std::atomic<uint64_t> ins_spool_threshold{ins_spool_default_threshold};

namespace {

// Each read or write moves at most one gigabyte per call, which stays below the kernel's per-call
// transfer limit.
constexpr size_t k_io_chunk = size_t(1) << 30;

// Folder and leaf of a path that names a file.
void split(const std::string& path, std::string& folder, std::string& leaf)
{
	const size_t slash = path.rfind('/');
	// With a slash the folder keeps it: "d/x.part" gives folder "d/" and leaf "x.part". Without a
	// slash the folder is ".".
	folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
	leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ins_spool_folder(const std::string& dest) { return dest + ".skyvane-downloads/"; }

std::string ins_spool_name(const std::string& release, const std::string& key)
{
	std::string r = release;
	// A slash in the release name would otherwise make a subfolder. For example, "a/b" with key
	// "k" gives "a_b-k.part".
	std::replace(r.begin(), r.end(), '/', '_');
	return r + "-" + key + ".part";
}

std::unique_ptr<ins_spool> ins_spool::made(const std::string& path, int fd, uint64_t size, bool owned)
{
	std::unique_ptr<ins_spool> s(new ins_spool);
	s->path_ = path;
	s->fd_ = fd;
	s->size_ = size;
	s->owned_ = owned;
	return s;
}

err_code_t ins_spool::open_partial(const std::string& path, std::unique_ptr<ins_spool>& out)
{
	std::string folder, leaf;
	split(path, folder, leaf);
	// Only the last folder is made. EEXIST is accepted so a later try reuses the folder.
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return err_from_errno(errno);
	// Never through a link: the folder sits inside an installation anyone may have touched.
	fd_holder dir(safe_open_nofollow(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY));
	if (dir.fd < 0)
		return err_from_errno(errno);
	// O_NONBLOCK: a planted FIFO must not hang the reader; regular files ignore it.
	const int fd = safe_open_nofollow(dir.fd, leaf.c_str(), O_RDWR | O_CREAT | O_NONBLOCK, 0600);
	if (fd < 0)
		return err_from_errno(errno);
	struct stat st;
	// A failed fstat yields its errno, and anything but a regular file yields EINVAL. Either way
	// the descriptor is closed before returning.
	const int e = fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL);
	if (e) {
		close(fd);
		return err_from_errno(e);
	}
	// The size is what an earlier try left, so the next request asks only for the rest.
	out = made(path, fd, static_cast<uint64_t>(st.st_size), true);
	return 0;
}

err_code_t ins_spool::open_existing(const std::string& path, std::unique_ptr<ins_spool>& out)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return err_from_errno(errno);
	struct stat st;
	if (fstat(fd, &st) != 0) {
		const int e = errno;
		close(fd);
		return err_from_errno(e);
	}
	out = made(path, fd, static_cast<uint64_t>(st.st_size), false);
	return 0;
}

ins_spool::~ins_spool()
{
	if (owned_ && !keep_)
		unlink(path_.c_str());
	if (fd_ >= 0)
		close(fd_);
}

err_code_t ins_spool::append(const void* data, size_t size)
{
	return safe_write_all_at(fd_, data, size, size_, k_io_chunk);
}

err_code_t ins_spool::start_over()
{
	if (ftruncate(fd_, 0) != 0)
		return err_from_errno(errno);
	size_ = 0;
	return 0;
}

err_code_t ins_spool::read_at(uint64_t at, void* buf, size_t n, size_t& got) const
{
	got = 0;
	for (;;) {
		// There is a single pread, so got may be less than n and the caller loops. EINTR is
		// retried.
		const ssize_t r = pread(fd_, buf, std::min(n, k_io_chunk), static_cast<off_t>(at));
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0)
			return err_from_errno(errno);
		got = static_cast<size_t>(r);
		return 0;
	}
}
