#include "engine/driver/install_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/files/fd_holder.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "core/base/log/log.h"
#include "engine/pipeline/ins_spool.h"

const char* const install_lock_file_name = "install.lock";

namespace {

struct held_lock {
	std::string dest;  // as the caller named it
	fd_holder folder;  // the download folder (O_PATH): the file is removed through it
	fd_holder file;    // holds the flock
};

std::mutex s_mutex;
std::unique_ptr<held_lock> s_held;  // null while none is held

// The download folder's name inside dest (ins_spool_folder gives it with dest and a "/").
std::string spool_leaf(const std::string& dest)
{
	std::string leaf = ins_spool_folder(dest).substr(dest.size());
	if (!leaf.empty() && leaf.back() == '/')
		leaf.pop_back();
	return leaf;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the lock file's name still leads to the file whose lock is held.
bool name_leads_to_held(const held_lock& h)
{
	struct stat by_name, by_fd;
	return fstatat(h.folder.fd, install_lock_file_name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
	       fstat(h.file.fd, &by_fd) == 0 && same_file(by_name, by_fd);
}

void release_locked()
{
	if (!s_held)
		return;
	held_lock& h = *s_held;
	// Removed while still locked: a run that opened the file meanwhile finds its name gone once
	// it has the lock, and starts again on a new file.
	if (name_leads_to_held(h))
		unlinkat(h.folder.fd, install_lock_file_name, 0);
	h.file = fd_holder();
	std::string dest = h.dest;
	set_path_to_full(dest);
	fd_holder top(open(dest.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (top.fd >= 0)
		unlinkat(top.fd, spool_leaf(h.dest).c_str(), AT_REMOVEDIR);  // only when empty
	skyvane_log_write(log_info, "INS", "Released the installation lock of %s", h.dest.c_str());
	s_held.reset();
}

// Why the folder cannot hold a lock: logged, and the run goes on without one.
err_code_t unlocked(const std::string& dest, const char* what, int err)
{
	skyvane_log_write(log_warn, "INS", "No installation lock for %s (%s: %s); going on without one", dest.c_str(), what,
	                  error_str(err_from_errno(err)).c_str());
	return 0;
}

err_code_t take_locked(const std::string& dest)
{
	std::string full = dest;
	set_path_to_full(full);
	const err_code_t made = make_folder(full);
	if (show_make_dir_err(made)) {
		skyvane_log_write(log_warn, "INS", "No installation lock for %s (making the folder: %s); going on without one",
		                  dest.c_str(), error_str(made).c_str());
		return 0;
	}
	// The installation folder may be a link (the user chose it); nothing below it is followed.
	fd_holder top(open(full.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (top.fd < 0)
		return unlocked(dest, "opening the folder", errno);
	const std::string leaf = spool_leaf(dest);
	if (mkdirat(top.fd, leaf.c_str(), 0700) != 0 && errno != EEXIST)
		return unlocked(dest, "making the download folder", errno);
	auto h = std::make_unique<held_lock>();
	h->dest = dest;
	h->folder = fd_holder(openat(top.fd, leaf.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (h->folder.fd < 0)
		return unlocked(dest, "opening the download folder", errno);

	// A holder that releases between our open and our flock has removed the name: try anew.
	for (int attempt = 0; attempt < 16; ++attempt) {
		// Read-write: a file system that emulates flock with record locks needs it. O_NONBLOCK:
		// a planted FIFO must not hang the open.
		h->file = fd_holder(
		    openat(h->folder.fd, install_lock_file_name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
		if (h->file.fd < 0)
			return unlocked(dest, "opening the lock file", errno);
		struct stat st;
		if (fstat(h->file.fd, &st) != 0)
			return unlocked(dest, "reading the lock file", errno);
		if (!S_ISREG(st.st_mode))
			return unlocked(dest, "the lock file is not a file", EINVAL);
		int r;
		while ((r = flock(h->file.fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
		}
		if (r != 0 && errno == EWOULDBLOCK) {
			skyvane_log_write(log_error, "INS", "Another installer is working on %s: this run leaves it alone",
			                  dest.c_str());
			return err_make(err_dom_ins, ins_err_install_busy);
		}
		if (r != 0)
			return unlocked(dest, "locking", errno);
		if (name_leads_to_held(*h)) {
			s_held = std::move(h);
			skyvane_log_write(log_info, "INS", "Took the installation lock of %s", dest.c_str());
			return 0;
		}
	}
	return unlocked(dest, "the lock file keeps being replaced", EAGAIN);
}

}  // namespace

err_code_t install_lock_take(const std::string& dest)
{
	std::lock_guard<std::mutex> guard(s_mutex);
	if (s_held && s_held->dest == dest) {
		if (name_leads_to_held(*s_held))
			return 0;
		// Its file was removed under it: another run could already have made its own.
		skyvane_log_write(log_warn, "INS", "The installation lock file of %s was removed; taking it again",
		                  dest.c_str());
		s_held.reset();
	}
	release_locked();
	if (dest.empty())
		return 0;
	return take_locked(dest);
}

void install_lock_release()
{
	std::lock_guard<std::mutex> guard(s_mutex);
	release_locked();
}

bool install_lock_held()
{
	std::lock_guard<std::mutex> guard(s_mutex);
	return s_held != nullptr;
}

std::string install_lock_folder()
{
	std::lock_guard<std::mutex> guard(s_mutex);
	return s_held ? s_held->dest : std::string();
}
