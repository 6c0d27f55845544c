/*
 * Runs zenity, or kdialog when zenity is missing, as a child process to choose one folder. start
 * builds the command line, spawns the chooser with its standard output piped back and
 * non-blocking, and holds the window's input. poll gathers the output and checks without waiting
 * whether the child has ended. end closes the pipe, releases the input hold, and keeps the output
 * as the answer only when it is an existing absolute folder. WIN_pick_folder does the same thing
 * in a blocking loop.
 */
#include "core/platform/system/WIN_pick_folder.h"
#include "core/platform/system/WIN_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/window/WIN_app.h"
#include "core/base/log/log.h"

namespace {

std::vector<std::string> chooser_command(const std::string& exe, bool is_zenity, const std::string& title,
                                         const std::string& start)
{
	std::vector<std::string> argv{exe};
	if (is_zenity) {
		argv.push_back("--file-selection");
		argv.push_back("--directory");
		if (!title.empty())
			argv.push_back("--title=" + title);
		if (!start.empty())
			argv.push_back("--filename=" + (start.back() == '/' ? start : start + "/"));
	} else {
		if (!title.empty()) {
			argv.push_back("--title");
			argv.push_back(title);
		}
		argv.push_back("--getexistingdirectory");
		// kdialog requires a start argument, so "." stands in for none.
		argv.push_back(start.empty() ? std::string(".") : start);
	}
	return argv;
}

}  // namespace

const char* WIN_folder_chooser_name()
{
	if (!WIN_find_in_path("zenity").empty())
		return "zenity";
	return WIN_find_in_path("kdialog").empty() ? nullptr : "kdialog";
}

WIN_folder_chooser::~WIN_folder_chooser()
{
	// A chooser still running is terminated, reaped in the background, and ended as cancelled so
	// the input hold is released.
	if (pid_ > 0) {
		kill(pid_, SIGTERM);
		WIN_reap_in_background(pid_);
		end(-1);
	}
}

bool WIN_folder_chooser::start(const char* title, const char* initial_folder)
{
	// A second start while the chooser runs changes nothing and reports success.
	if (pid_ > 0)
		return true;
	answer_.clear();
	out_.clear();
	std::string exe = WIN_find_in_path("zenity");
	const bool is_zenity = !exe.empty();
	if (!is_zenity)
		exe = WIN_find_in_path("kdialog");
	if (exe.empty()) {
		skyvane_log_write(log_warn, "GUI", "No folder chooser (zenity or kdialog) is installed");
		return false;
	}
	// An initial folder that is not an absolute path or a local file URL becomes empty, so the
	// chooser opens without a start folder.
	const std::string start = initial_folder ? WIN_url_to_local_path(initial_folder) : std::string();
	int err = 0;
	WIN_spawn_options opt;
	opt.stdout_pipe = &out_fd_;
	pid_ = WIN_spawn(exe, chooser_command(exe, is_zenity, title ? title : "", start), opt, &err);
	if (pid_ < 0) {
		skyvane_log_write(log_error, "GUI", "Could not start %s: %s", exe.c_str(), strerror(err));
		return false;
	}
	// Non-blocking so poll can drain whatever is there and return instead of waiting for the
	// child.
	fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
	// Paired with the WIN_hold_input(false) in end, which runs on every way a started chooser
	// finishes.
	WIN_hold_input(true);
	return true;
}

bool WIN_folder_chooser::poll()
{
	if (pid_ <= 0)
		return false;
	char buf[4096];
	// Reading stops when the pipe has nothing more or once more than 64 KiB has been collected.
	for (ssize_t n; (n = read(out_fd_, buf, sizeof buf)) > 0 && out_.size() <= 65536;)
		out_.append(buf, static_cast<size_t>(n));  // no folder path is longer
	int status = 0;
	const pid_t r = waitpid(pid_, &status, WNOHANG);
	// Still running, or interrupted: try again next frame. Any other waitpid failure ends the
	// chooser as cancelled.
	if (r == 0 || (r < 0 && errno == EINTR))
		return false;
	// What it wrote just before it ended.
	for (ssize_t n; (n = read(out_fd_, buf, sizeof buf)) > 0 && out_.size() <= 65536;)
		out_.append(buf, static_cast<size_t>(n));
	// Only a normal exit passes its status on; a signal or a failed wait gives -1, which end
	// treats as cancelled.
	end(r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
	return true;
}

void WIN_folder_chooser::end(int status)
{
	pid_ = -1;
	if (out_fd_ >= 0)
		close(out_fd_);
	out_fd_ = -1;
	WIN_hold_input(false);
	answer_.clear();
	// Any status other than 0 leaves the answer empty; zenity and kdialog both exit non-zero when
	// cancelled.
	if (status != 0)
		return;  // cancelled
	std::string a = out_;
	while (!a.empty() && (a.back() == '\n' || a.back() == '\r'))
		a.pop_back();
	struct stat st;
	// The answer must be one absolute line that names an existing directory; e.g. "/data/x\n"
	// passes after trimming if /data/x is a folder.
	if (a.empty() || a[0] != '/' || a.find('\n') != std::string::npos || stat(a.c_str(), &st) != 0 ||
	    !S_ISDIR(st.st_mode))
		return;
	answer_ = a;
}

char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial_folder)
{
	WIN_folder_chooser chooser;
	if (!chooser.start(title, initial_folder))
		return nullptr;
	// Polls every 10 ms until the chooser has ended.
	while (!chooser.poll())
		usleep(10000);
	// strdup allocates with malloc, so the caller frees the result with free.
	return chooser.answer().empty() ? nullptr : strdup(chooser.answer().c_str());
}
