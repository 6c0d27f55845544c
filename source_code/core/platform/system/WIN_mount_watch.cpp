/*
 * Watches a mountinfo file for new mounts. The constructor opens the file and keeps both its text
 * and the set of keys built from it. poll_new_mount asks the kernel without waiting whether the
 * file changed, reads it again, and compares the new keys with the old. A file that could not be
 * opened makes every poll return false.
 */
#include "core/platform/system/WIN_mount_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

// Each line gives its first five whitespace-separated fields joined by single spaces; lines with
// fewer fields are skipped, and identical keys fold into one in the set.
std::set<std::string> WIN_mountinfo_keys(const std::string& text)
{
	std::set<std::string> keys;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream fields(line);
		std::string f[5];
		bool whole = true;
		for (std::string& s : f)
			if (!(fields >> s))
				whole = false;
		if (!whole)
			continue;
		keys.insert(f[0] + ' ' + f[1] + ' ' + f[2] + ' ' + f[3] + ' ' + f[4]);
	}
	return keys;
}

WIN_mount_watch::WIN_mount_watch(const std::string& path)
{
	fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd_ >= 0) {
		table_ = read_all();
		mounts_ = WIN_mountinfo_keys(table_);
	}
}

WIN_mount_watch::~WIN_mount_watch()
{
	if (fd_ >= 0)
		::close(fd_);
}

std::string WIN_mount_watch::read_all()
{
	std::string text;
	// The file has to be read again from offset 0 on every call; a failed seek yields an empty
	// text.
	if (::lseek(fd_, 0, SEEK_SET) < 0)
		return text;
	char buf[8192];
	for (;;) {
		ssize_t n = ::read(fd_, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		text.append(buf, static_cast<size_t>(n));
	}
	return text;
}

bool WIN_mount_watch::poll_new_mount()
{
	if (fd_ < 0)
		return false;
	pollfd p{fd_, POLLPRI, 0};
	int r;
	do
		r = ::poll(&p, 1, 0);
	while (r < 0 && errno == EINTR);
	// No event, an error of poll, or an event without POLLPRI or POLLERR reports no new mount and
	// leaves the file unread.
	if (r <= 0 || !(p.revents & (POLLPRI | POLLERR)))
		return false;
	// Reading the table again is what clears the kernel's change flag.
	std::string table = read_all();
	std::set<std::string> now = WIN_mountinfo_keys(table);
	// The kernel saw a change, yet the table reads as before: something went and came back.
	bool added = table == table_;
	// Any key absent from the previous set counts as a new mount; keys that vanished alone do not.
	for (const std::string& m : now)
		if (!mounts_.count(m)) {
			added = true;
			break;
		}
	mounts_ = std::move(now);
	table_ = std::move(table);
	return added;
}
