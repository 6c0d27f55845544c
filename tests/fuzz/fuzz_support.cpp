/*
 * Backs the shared harness support. The fatal-alert seam records the first line of an alert and
 * throws fuzz_fatal_alert, so that fuzz_until_fatal can unwind to the harness; standard alerts are
 * dropped. A broken promise aborts under SKY_FUZZING and is otherwise queued for
 * fuzz_take_failures. Inputs that must be files are written into one per-process scratch folder,
 * made on first use and emptied at normal exit. fuzz_mem_map points the mapped-file reader
 * straight at the bytes of the input.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/shell/shell/alert.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/base/log/log.h"

namespace {

std::vector<std::string> g_fatal;
std::vector<std::string> g_failures;

void on_fatal(const std::string lines[4], RADAVI_alert_mode_t, const std::string&)
{
	g_fatal.push_back(lines[0]);
	throw fuzz_fatal_alert();
}

void on_standard(const std::string&) {}

// Expects folder to end with '/', since names are appended to it directly. All names are read and
// the directory closed before anything is removed.
void remove_below(const std::string& folder)
{
	DIR* d = opendir(folder.c_str());
	if (!d)
		return;
	std::vector<std::string> names;
	while (dirent* e = readdir(d)) {
		const std::string n = e->d_name;
		if (n != "." && n != "..")
			names.push_back(n);
	}
	closedir(d);
	for (const std::string& n : names) {
		const std::string p = folder + n;
		struct stat st;
		// An entry that is gone or cannot be stat'ed is skipped. lstat does not follow links, so a
		// link to a folder is unlinked rather than entered.
		if (lstat(p.c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode)) {
			remove_below(p + "/");
			rmdir(p.c_str());
		} else {
			unlink(p.c_str());
		}
	}
}

}  // namespace

void fuzz_begin()
{
	alert_install_shell();  // a libFuzzer target has no main of ours
	alert_set_fatal(on_fatal);
	alert_set_standard(on_standard);
	alert_set_gui(nullptr);
	g_fatal.clear();
}

void fuzz_release_seams()
{
	alert_set_fatal(nullptr);
	alert_set_standard(nullptr);
}

const std::vector<std::string>& fuzz_fatal_alerts() { return g_fatal; }

void fuzz_fail(const char* what, const char* file, int line)
{
	char text[512];
	std::snprintf(text, sizeof text, "%s:%d: %s", file, line, what);
#ifdef SKY_FUZZING
	std::fprintf(stderr, "broken promise: %s\n", text);
	std::abort();
#else
	g_failures.push_back(text);
#endif
}

std::vector<std::string> fuzz_take_failures()
{
	std::vector<std::string> out;
	// The swap hands the list over and leaves it empty for the next input.
	out.swap(g_failures);
	return out;
}

const std::string& fuzz_scratch()
{
	static const std::string folder = [] {
		const char* tmp = std::getenv("TMPDIR");
		std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skyvane-fuzz-XXXXXX";
		std::vector<char> buf(pattern.begin(), pattern.end());
		buf.push_back('\0');
		if (!mkdtemp(buf.data())) {
			std::perror("mkdtemp");
			std::abort();
		}
		const std::string made = std::string(buf.data()) + "/";
		// The folder goes when the process ends normally; a crash leaves it for a look.
		static struct cleaner {
			std::string path;
			~cleaner()
			{
				remove_below(path);
				rmdir(path.c_str());
			}
		} c{made};
		return made;
	}();
	return folder;
}

std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size)
{
	const std::string path = fuzz_scratch() + name;
	// O_NOFOLLOW refuses a link at the path, and O_TRUNC makes a reused name start empty.
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0) {
		std::perror(path.c_str());
		std::abort();
	}
	for (size_t done = 0; done < size;) {
		// Loops because write may take fewer bytes than asked; a zero or negative return aborts.
		const ssize_t w = write(fd, data + done, size - done);
		if (w <= 0) {
			std::perror(path.c_str());
			std::abort();
		}
		done += static_cast<size_t>(w);
	}
	close(fd);
	return path;
}

// Adds the trailing '/' that remove_below appends names to.
void fuzz_empty_folder(const std::string& folder) { remove_below(folder.back() == '/' ? folder : folder + "/"); }

// Passes an empty name to xmap_class and sets the range pointers to the input's own bytes.
fuzz_mem_map::fuzz_mem_map(const uint8_t* data, size_t size) : xmap_class(std::string())
{
	begin_ = cur_ = data;
	end_ = data + size;
}
