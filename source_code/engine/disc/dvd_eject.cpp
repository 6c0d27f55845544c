/*
 * Finds the mounted file system that holds a path and refuses it when any of its mount points is a
 * system folder. Otherwise it unmounts each of that device's mount points, newest first, then
 * ejects the /dev node. The work runs on a detached thread that is waited on for at most 10
 * seconds. Unmount and eject failures are only printed and logged through report. eject_dvd
 * returns 0 once a holder was found, whatever happened after.
 */
#include "engine/disc/dvd_locate.h"

#include "engine/disc/mounted_volumes.h"
#include "core/base/log/log.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::chrono::seconds k_eject_bound(10);

// The match falls on a component boundary: "/media/a/x" is under "/media/a", but "/media/ab" is
// not. The root holds everything.
bool under(const std::string& mount_point, const std::string& path)
{
	if (mount_point == "/")
		return true;
	return path.compare(0, mount_point.size(), mount_point) == 0 &&
	       (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// The system's own folders, and the kernel's: never a disc.
bool is_system_mount(const std::string& m)
{
	static const char* const k_exact[] = {"/", "/bin", "/boot", "/etc", "/run", "/sbin", "/usr", "/Applications"};
	for (const char* e : k_exact)
		if (m == e)
			return true;
	// Any single-component path starting with "/lib" counts, such as "/lib" or "/lib64".
	// "/lib/modules" does not, because it has a second slash.
	if (m.compare(0, 4, "/lib") == 0 && m.find('/', 1) == std::string::npos)
		return true;
	static const char* const k_trees[] = {"/dev", "/proc", "/sys"};
	for (const char* t : k_trees)
		if (under(t, m))
			return true;
	return false;
}

std::string real_path(const std::string& path)
{
	char buf[PATH_MAX];
	// When realpath fails, the path is matched as given.
	if (!realpath(path.c_str(), buf))
		return path;
	return buf;
}

void report(const char* what, const std::string& subject, int err)
{
	const std::string why = error_str(err_from_errno(err));
	std::printf("%s\n%s: %s\n", what, subject.c_str(), why.c_str());
	std::fflush(stdout);
	skyvane_log_write(log_warn, "INS", "%s %s: %s", what, subject.c_str(), why.c_str());
}

void unmount_and_eject(const std::vector<std::string>& mount_points, const std::string& device)
{
	for (const std::string& m : mount_points) {
		if (umount2(m.c_str(), 0) != 0) {
			report("Unmount failed.", m, errno);
			// After the first failed unmount, the remaining points stay mounted and no eject is
			// tried.
			return;
		}
	}
	// A file system without a device (tmpfs, a network share) has nothing to eject.
	if (device.compare(0, 5, "/dev/") != 0)
		return;
	const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	// errno still holds the failing call's error here: open's when fd < 0, ioctl's otherwise.
	if (fd < 0 || ioctl(fd, CDROMEJECT, 0) != 0)
		report("Eject failed.", device, errno);
	if (fd >= 0)
		close(fd);
}

}  // namespace

bool dvd_run_bounded(std::function<void()> job, std::chrono::milliseconds bound)
{
	struct state {
		std::mutex m;
		std::condition_variable cv;
		bool done = false;
	};
	// Shared ownership keeps the mutex and flag alive for the detached thread after a timed-out
	// wait has returned.
	auto s = std::make_shared<state>();
	try {
		std::thread([s, job = std::move(job)] {
			job();
			std::lock_guard<std::mutex> g(s->m);
			s->done = true;
			s->cv.notify_all();
		}).detach();
	} catch (const std::system_error&) {
		skyvane_log_write(log_error, "INS", "No thread for a disc operation");
		return false;
	}
	std::unique_lock<std::mutex> lk(s->m);
	// The predicate covers a job that finished before the wait began, as well as spurious wakeups.
	// The result is false only on time-out.
	return s->cv.wait_for(lk, bound, [&] { return s->done; });
}

err_code_t eject_dvd(const std::string& path)
{
	struct stat st;
	// st.st_dev is what the first pass below matches against each volume's major:minor.
	if (stat(path.c_str(), &st) != 0)
		return err_from_errno(errno);
	std::vector<mounted_volume> volumes;
	if (!mounted_volumes_list(volumes))
		return err_from_errno(ENOENT);

	// The file system holding path: the deepest mount point above it on its device; of equal
	// ones the later is on top. Without a device match (a file system whose files report another
	// device number), the deepest mount point above it.
	const std::string where = real_path(path);
	const mounted_volume* holder = nullptr;
	// Pass 1 runs only when pass 0 found nothing, and it drops the device test. The >= lets the
	// later of two equal-length mount points win. For /media/X/f with "/" and "/media/X" on that
	// device, "/media/X" is chosen as the longer.
	for (int pass = 0; pass < 2 && !holder; ++pass)
		for (const mounted_volume& v : volumes)
			if ((pass == 1 || makedev(v.dev_major, v.dev_minor) == st.st_dev) && under(v.mount_path, where) &&
			    (!holder || v.mount_path.size() >= holder->mount_path.size()))
				holder = &v;
	if (!holder)
		return err_from_errno(ENODEV);

	// The whole file system goes, wherever else it is mounted too; the last mounted first.
	std::vector<std::string> points;
	// Walking the kernel's list backwards unmounts stacked mounts top first.
	for (auto it = volumes.rbegin(); it != volumes.rend(); ++it)
		if (it->dev_major == holder->dev_major && it->dev_minor == holder->dev_minor)
			points.push_back(it->mount_path);
	for (const std::string& m : points) {
		// One system folder among the points refuses the whole eject before anything is unmounted.
		if (is_system_mount(m)) {
			skyvane_log_write(log_error, "INS", "Not ejecting %s: it holds the system folder %s", path.c_str(),
			                  m.c_str());
			return err_from_errno(EPERM);
		}
	}
	const std::string device = holder->source;
	skyvane_log_write(log_info, "INS", "Ejecting %s (%s)", holder->mount_path.c_str(), device.c_str());
	// A job that outlives the bound keeps running; only a warning is logged, and the result is
	// still 0.
	if (!dvd_run_bounded([points, device] { unmount_and_eject(points, device); },
	                     std::chrono::duration_cast<std::chrono::milliseconds>(k_eject_bound)))
		skyvane_log_write(log_warn, "INS", "Eject of %s still busy after %d seconds", device.c_str(),
		                  static_cast<int>(k_eject_bound.count()));
	return 0;
}
