/*
 * Creates the per-user temporary folder, per-process folders inside a base, and new files inside a
 * folder. temp_folder_make builds "<base>/…-<uid>", and uses it only after an opened-descriptor
 * check shows it is private. Otherwise it makes a unique sibling with mkdtemp. temp_folder_path
 * runs that once per process, trying $TMPDIR first and then /tmp. temp_folder_of_process keeps a
 * mutex-guarded list of base/folder pairs tagged with the pid that made them; the first use
 * registers an exit handler that deletes them, and a forked child starts a fresh list.
 */
#include "core/base/files/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/base/files/file_ops.h"
#include "core/base/files/safe_write.h"
#include "core/base/log/log.h"

namespace {

// A real folder (opened without following a link), owned by uid and closed to everyone else.
bool is_private_folder(const std::string& path, uid_t uid)
{
	// O_NOFOLLOW makes the open fail on a symbolic link, and fstat on the open descriptor checks
	// the object actually opened rather than whatever the path names a moment later.
	int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return false;
	struct stat st;
	// All group and other bits must be clear and the owner needs read, write and search: 0700
	// passes, 0750 and 0500 fail.
	bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0 &&
	          (st.st_mode & 0700) == 0700;
	close(fd);
	return ok;
}

struct process_folders {
	std::mutex lock;
	std::vector<std::pair<std::string, std::string>> made;  // base, its folder
	// Pid owning the list; 0 until first use, which is also what limits atexit registration to one
	// call.
	pid_t maker = 0;
};

process_folders& folders_of_process()
{
	static process_folders f;
	return f;
}

void remove_process_folders()
{
	process_folders& f = folders_of_process();
	std::lock_guard<std::mutex> g(f.lock);
	// A forked child that exits leaves its parent's folders alone.
	if (getpid() != f.maker)
		return;
	// Each folder is deleted with its contents; clearing the list makes a second call do nothing.
	for (const auto& [base, folder] : f.made)
		recursive_delete_folder(folder);
	f.made.clear();
}

}  // namespace

std::string temp_folder_of_process(const std::string& base_in)
{
	if (base_in.empty())
		return std::string();
	// Normalised so that "/tmp" and "/tmp/" find the same entry.
	const std::string base = base_in.back() == '/' ? base_in : base_in + "/";
	process_folders& f = folders_of_process();
	std::lock_guard<std::mutex> g(f.lock);
	if (f.maker != getpid()) {
		// First use in this process (a forked child starts its own list).
		if (f.maker == 0)
			std::atexit(remove_process_folders);
		f.maker = getpid();
		f.made.clear();
	}
	// One folder per distinct base for the life of the process, found by linear search.
	for (const auto& [b, folder] : f.made)
		if (b == base)
			return folder;
	// mkdtemp replaces the six X's and creates the folder with mode 0700; it needs a writable
	// NUL-terminated buffer, hence the vector copy.
	std::string templ = base + "run-" + std::to_string(getpid()) + "-XXXXXX";
	std::vector<char> buf(templ.begin(), templ.end());
	buf.push_back('\0');
	if (!mkdtemp(buf.data())) {
		skyvane_log_write(log_error, "SYS", "No folder of this run could be made in %s: %s", base.c_str(),
		                  error_str(err_from_errno(errno)).c_str());
		return std::string();
	}
	// Stored with a trailing slash so callers can append file names directly.
	f.made.emplace_back(base, std::string(buf.data()) + "/");
	return f.made.back().second;
}

err_code_t temp_folder_make(const std::string& base_in, uid_t uid, std::string& out)
{
	out.clear();
	// An empty or relative base falls back to /tmp, then trailing slashes are trimmed:
	// "/var/tmp//" becomes "/var/tmp", and "/" becomes empty so the name does not start with "//".
	std::string base = base_in.empty() || base_in[0] != '/' ? std::string("/tmp") : base_in;
	while (base.size() > 1 && base.back() == '/')
		base.pop_back();
	if (base == "/")
		base.clear();
	std::string name = base + "/skyvane-installer-" + std::to_string(uid);

	// mkdir's mode is masked by the umask, so chmod sets 0700 outright; EEXIST goes on to the
	// privacy check instead of failing.
	if (mkdir(name.c_str(), 0700) == 0) {
		chmod(name.c_str(), 0700);  // whatever the umask left
	} else if (errno != EEXIST) {
		return err_from_errno(errno);
	}
	if (is_private_folder(name, uid)) {
		out = name + "/";
		return 0;
	}
	// Someone else's, a link, or open to others: never used. A fresh one of our own instead.
	skyvane_log_write(log_warn, "SYS", "The temporary folder %s is not private; using a new one.", name.c_str());
	// The fallback is a unique sibling "<name>-XXXXXX", made 0700 by mkdtemp.
	std::string templ = name + "-XXXXXX";
	std::vector<char> buf(templ.begin(), templ.end());
	buf.push_back('\0');
	if (!mkdtemp(buf.data()))
		return err_from_errno(errno);
	out = std::string(buf.data()) + "/";
	return 0;
}

std::string temp_folder_path()
{
	static std::once_flag once;
	static std::string folder;
	// Runs once even with concurrent callers; every later call returns the same string, empty when
	// both attempts failed.
	std::call_once(once, [] {
		const char* env = getenv("TMPDIR");
		err_code_t err = temp_folder_make(env ? env : "", getuid(), folder);
		if (err && env && env[0] == '/')  // a $TMPDIR that cannot be used: the system's own
			err = temp_folder_make("/tmp", getuid(), folder);
		if (err)
			skyvane_log_write(log_error, "SYS", "No temporary folder could be made: %s", error_str(err).c_str());
	});
	return folder;
}

err_code_t temp_folder_create_file(const std::string& folder, const std::string& name, int& fd)
{
	std::string path = folder;
	if (!path.empty() && path.back() != '/')
		path += '/';
	path += name;
	// O_CREAT with O_EXCL fails with EEXIST when the name already exists, so an existing file is
	// never reused; errno is mapped when fd is negative.
	fd = safe_open_nofollow(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
	return fd < 0 ? err_from_errno(errno) : 0;
}
