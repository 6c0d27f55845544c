// Helper programs: opening URLs, launching an application, the folder chooser. Stand-in
// programs on a private PATH play xdg-open, zenity and kdialog.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/platform/system/WIN_launch_app.h"
#include "core/platform/system/WIN_pick_folder.h"
#include "core/platform/system/WIN_spawn.h"
#include "core/platform/window/WIN_app.h"
#include "support/scratch_dir.h"
#include "support/state_guard.h"
#include "support/wait_until.h"

namespace {

// Each test gets a scratch folder whose bin subfolder is set as the whole PATH, so the only helper
// programs found are the shell scripts a test writes with script(); a helper the test did not
// write is simply absent.
class HelperPrograms : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = scratch.folder();
		bin = dir + "/bin";
		ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
		env.set("PATH", bin);
	}
	// The shebang names /bin/sh by absolute path, so the script runs although PATH holds only bin;
	// mode 0755 lets it be found and started as a program.
	void script(const std::string& name, const std::string& body)
	{
		const std::string path = bin + "/" + name;
		std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
		chmod(path.c_str(), 0755);
	}
	// Reads a whole file into a string; a file that cannot be opened gives an empty string.
	std::string slurp(const std::string& path)
	{
		std::ifstream in(path);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}
	bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
	scratch_dir scratch;
	env_guard env;
	std::string dir, bin;
};

TEST_F(HelperPrograms, OpenUrlPassesTheUrlAsOneArgument)
{
	script("xdg-open", "printf '%s|' \"$@\" > '" + dir + "/args'; exit 0");
	testing::internal::CaptureStdout();
	EXPECT_TRUE(WIN_open_url_and_wait("http://127.0.0.1/a b;$(x)"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(slurp(dir + "/args"), "http://127.0.0.1/a b;$(x)|");
}

TEST_F(HelperPrograms, OpenUrlReportsFailures)
{
	struct c {
		const char* name;
		const char* handler;  // script body, or null for no handler
		const char* url;
	};
	// The last two handlers write a file named ran, so its absence after the loop shows that an
	// option-like or empty URL is refused before any handler starts.
	const c cases[] = {
	    {"handler_fails", "exit 4", "http://127.0.0.1/x"},
	    {"no_handler", nullptr, "http://127.0.0.1/x"},
	    {"option_like_url", "touch_never=1; printf x > '%DIR%/ran'", "--help"},
	    {"empty_url", "printf x > '%DIR%/ran'", ""},
	};
	for (const c& k : cases) {
		// Removing the previous case's handler first is what leaves the no_handler case without
		// any xdg-open.
		unlink((bin + "/xdg-open").c_str());
		if (k.handler) {
			std::string body = k.handler;
			// Only the first %DIR% is replaced; 5 is the length of that marker.
			size_t at = body.find("%DIR%");
			if (at != std::string::npos)
				body.replace(at, 5, dir);
			script("xdg-open", body);
		}
		testing::internal::CaptureStdout();
		EXPECT_FALSE(WIN_open_url_and_wait(k.url)) << k.name;
		// Every failure, whether refused, missing or a non-zero exit, is expected to print the
		// same line with the URL in quotes on standard output.
		EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("URL-Open '") + k.url + "' failed.\n") << k.name;
	}
	EXPECT_FALSE(exists(dir + "/ran"));
}

// Reads what a launched program writes into a FIFO, waiting at most 10 seconds for it.
std::string read_fifo(const std::string& path)
{
	// O_NONBLOCK lets the open return before any writer has the FIFO open.
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
	if (fd < 0)
		return "open failed";
	std::string out;
	bool writer_seen = false;
	for (;;) {
		pollfd p{fd, POLLIN, 0};
		// Each wait is at most 10000 ms; a timeout ends the read with whatever arrived, so a
		// silent program gives an empty or partial string rather than a hang.
		if (poll(&p, 1, 10000) <= 0)
			break;
		char buf[512];
		ssize_t n = read(fd, buf, sizeof buf);
		if (n > 0) {
			out.append(buf, n);
			writer_seen = true;
		} else if (n == 0 && writer_seen) {
			break;
		}
	}
	close(fd);
	return out;
}

TEST_F(HelperPrograms, LaunchedApplicationRunsInASessionOfItsOwn)
{
	const std::string fifo = dir + "/out";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string app = dir + "/Skyvane.app";
	// A descriptor of ours without close-on-exec, such as the log file's.
	const int leaky = open((dir + "/log").c_str(), O_WRONLY | O_CREAT, 0600);
	// The descriptor must be above 2 so that the script's /proc/$$/fd check tests this descriptor
	// and not a standard stream.
	ASSERT_GE(leaky, 3);
	// The script takes its session id from the sixth field of /proc/$$/stat; equal to its own pid
	// means it leads a new session. Its report goes into the FIFO.
	std::ofstream(app) << "#!/bin/sh\n"
	                   << "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
	                   << "{ printf '%s|' \"$@\"; [ \"$sid\" = \"$$\" ] && echo leader=yes || echo leader=no;"
	                   << " [ -e /proc/$$/fd/" << leaky << " ] && echo fd=inherited || echo fd=closed; } > '" << fifo
	                   << "'\n";
	chmod(app.c_str(), 0755);

	// The null ends the argument list; the expected output keeps the space of the second argument
	// inside one argument.
	const char* args[] = {"-path", "/tmp/a folder/", nullptr};
	ASSERT_TRUE(WIN_launch_app(app.c_str(), args));
	// The child reports on its own descriptor table, so closing ours after the launch does not
	// change what it sees.
	close(leaky);
	const std::string got = read_fifo(fifo);
	EXPECT_EQ(got, "-path|/tmp/a folder/|leader=yes\nfd=closed\n");
}

TEST_F(HelperPrograms, LaunchFailuresGoToStandardError)
{
	const std::string not_exec = dir + "/plain";
	std::ofstream(not_exec) << "data";
	// A missing file, a file without the execute bit and an empty path; the first two are matched
	// against the system's error texts for ENOENT and EACCES.
	const std::pair<std::string, std::string> cases[] = {
	    {dir + "/missing.app", "No such file"}, {not_exec, "Permission denied"}, {"", "no path"}};
	for (const auto& [path, text] : cases) {
		testing::internal::CaptureStderr();
		EXPECT_FALSE(WIN_launch_app(path.c_str(), nullptr)) << path;
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find(text), std::string::npos) << err;
	}
}

TEST_F(HelperPrograms, FolderChooserAnswers)
{
	const std::string chosen = dir + "/Chosen Folder";
	ASSERT_EQ(mkdir(chosen.c_str(), 0755), 0);
	const std::string a_file = dir + "/file";
	std::ofstream(a_file) << "x";
	struct c {
		const char* name;
		std::string zenity, kdialog;  // script bodies; empty for not installed
		bool want;
	};
	const std::string record = "printf '%s|' \"$@\" > '" + dir + "/args'; ";
	// Only an existing absolute folder is accepted: a file, a missing folder, a relative path or a
	// cancel give null, and kdialog is tried when zenity is absent.
	const c cases[] = {
	    {"zenity_picks", record + "printf '%s\\n' '" + chosen + "'", "", true},
	    {"zenity_cancel", record + "exit 1", "", false},
	    {"zenity_not_a_folder", "printf '%s\\n' '" + a_file + "'", "", false},
	    {"zenity_missing_folder", "printf '%s\\n' '" + dir + "/gone'", "", false},
	    {"zenity_relative", "printf 'relative/path\\n'", "", false},
	    {"kdialog_when_no_zenity", "", record + "printf '%s\\n' '" + chosen + "'", true},
	    {"no_chooser", "", "", false},
	};
	for (const c& k : cases) {
		unlink((bin + "/zenity").c_str());
		unlink((bin + "/kdialog").c_str());
		if (!k.zenity.empty())
			script("zenity", k.zenity);
		if (!k.kdialog.empty())
			script("kdialog", k.kdialog);
		// The start location is a file URL with an escaped space; an answer, when there is one, is
		// released by the caller with free.
		char* got = WIN_pick_folder("Pick a folder", "Where shall it go?", "Choose",
		                            ("file://" + dir + "/Start%20Here").c_str());
		EXPECT_EQ(got != nullptr, k.want) << k.name;
		if (got) {
			EXPECT_EQ(std::string(got), chosen) << k.name;
		}
		free(got);
	}
}

// The chooser runs beside the window: starting it returns at once, the window's input is held
// while it is open, and its answer comes to a later poll. Closing the holder closes a chooser.
TEST_F(HelperPrograms, FolderChooserRunsWithoutBlocking)
{
	const std::string chosen = dir + "/Chosen Folder";
	ASSERT_EQ(mkdir(chosen.c_str(), 0755), 0);
	ASSERT_EQ(mkfifo((dir + "/go").c_str(), 0600), 0);
	// Answers only once the test says the person has chosen.
	script("zenity", "read line < '" + dir + "/go'; printf '%s\\n' '" + chosen + "'");
	{
		WIN_folder_chooser chooser;
		ASSERT_TRUE(chooser.start("Pick", nullptr));
		EXPECT_TRUE(chooser.running());
		EXPECT_TRUE(WIN_input_held());
		EXPECT_FALSE(chooser.poll());  // the person has not answered yet
		std::ofstream(dir + "/go") << "now\n";
		// Polls every 5 ms for up to 20 seconds until the chooser reports its answer.
		EXPECT_TRUE(wait_until([&] { return chooser.poll(); }, std::chrono::seconds(20), std::chrono::milliseconds(5)));
		EXPECT_EQ(chooser.answer(), chosen);
		EXPECT_FALSE(WIN_input_held());
		EXPECT_FALSE(chooser.poll());  // once
	}
	{
		// This chooser's script never gets its go line, so it is still open when open_one leaves
		// scope.
		WIN_folder_chooser open_one;
		ASSERT_TRUE(open_one.start("Pick", nullptr));
		EXPECT_TRUE(WIN_input_held());
	}
	EXPECT_FALSE(WIN_input_held()) << "a chooser closed with its holder lets the input go";
}

TEST_F(HelperPrograms, FolderChooserArguments)
{
	const std::string record = "printf '%s|' \"$@\" > '" + dir + "/args'; exit 1";
	script("zenity", record);
	EXPECT_EQ(WIN_pick_folder("Title", "m", "p", "file:///home/some%20one/"), nullptr);
	// Zenity gets the start folder as --filename with %20 decoded to a space; the message and
	// prompt strings are not passed.
	EXPECT_EQ(slurp(dir + "/args"), "--file-selection|--directory|--title=Title|--filename=/home/some one/|");
	unlink((bin + "/zenity").c_str());
	script("kdialog", record);
	EXPECT_EQ(WIN_pick_folder("Title", "m", "p", nullptr), nullptr);
	// Kdialog gets the title as a separate argument, and '.' as the start folder when none is
	// given.
	EXPECT_EQ(slurp(dir + "/args"), "--title|Title|--getexistingdirectory|.|");
}

TEST(UrlToLocalPath, Cases)
{
	// Only file URLs with an empty host or localhost, and paths already absolute, give a path;
	// escapes including %2F are decoded, one that decodes to NUL gives empty, and an incomplete
	// escape such as %2 is kept as it stands.
	const std::pair<const char*, const char*> cases[] = {
	    {"file:///home/user/", "/home/user/"},
	    {"file:///a%20b/c%2Fd", "/a b/c/d"},
	    {"file://localhost/tmp", "/tmp"},
	    {"/already/a/path", "/already/a/path"},
	    {"file://server/share", ""},
	    {"http://127.0.0.1/x", ""},
	    {"file:///bad%00nul", ""},
	    {"file:///trailing%2", "/trailing%2"},
	    {"relative/path", ""},
	};
	for (auto [url, path] : cases)
		EXPECT_EQ(WIN_url_to_local_path(url), path) << url;
}

}  // namespace
