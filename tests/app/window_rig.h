#pragma once
// The real program in its window under a private Xvfb with Mesa's software renderer, driven with
// xdotool and read back by screenshots, OCR and pixels. Screenshots stay in build/test_shots/ for
// a person to look at.
//
// By hand without the tools the tests skip; with CI=true in the environment (CI sets it) a
// missing tool fails them, so a CI machine cannot pass by skipping.
//
//   TEST_F(installer_window, X) { start(); ASSERT_TRUE(screen_shows("shot", {"Welcome"}, &text)) << text; }
//   class walk : public installer_window { ... lookup_host = "127.0.0.1:" + port; ... };
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/process_runner.h"
#include "support/scratch_dir.h"
#include "support/wait_until.h"

// Menu rows in the 800 x 600 window, in window coordinates; the steps' own controls move with
// their texts and are found by the words beside them.
constexpr int k_menu_row_1[2] = {430, 204};  // first row of the brand-new menu
constexpr int k_menu_row_2[2] = {492, 239};  // second
constexpr int k_update_row[2] = {430, 228};  // "Update Skyvane", third row of the existing-installation menu

inline const std::string& window_shots_dir()
{
	static const std::string dir = std::string(SKY_BINARY_DIR) + "/test_shots/";
	return dir;
}

inline bool window_tool_present(const char* tool)
{
	return run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

// The tools the window tests need that are not on this machine ("" when all are).
inline std::string window_tools_missing()
{
	std::string missing;
	for (const char* t : {"Xvfb", "xdotool", "tesseract", "import"})
		if (!window_tool_present(t))
			missing += std::string(missing.empty() ? "" : ", ") + t;
	return missing;
}

inline bool running_in_ci()
{
	const char* ci = std::getenv("CI");
	return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

inline std::string slurp_file(const std::string& path)
{
	std::ifstream in(path);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One private X server for the test.
class xvfb {
public:
	explicit xvfb(const std::string& dir, const std::string& screen = "1280x1024x24")
	{
		const std::string fd_file = dir + "xvfb_display";
		std::filesystem::remove(fd_file);
		const std::string cmd = "Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp -noreset 3>" +
		                        shell_quote(fd_file) + " >/dev/null 2>&1 & echo $!";
		std::string out;
		run_shell(cmd, &out);
		pid_ = std::atoi(out.c_str());
		if (wait_until([&] { return slurp_file(fd_file).find('\n') != std::string::npos; }, std::chrono::seconds(20),
		               std::chrono::milliseconds(20)))
			display_ = ":" + slurp_file(fd_file).substr(0, slurp_file(fd_file).find('\n'));
	}
	~xvfb()
	{
		if (pid_ > 0)
			kill(pid_, SIGTERM);
	}
	const std::string& display() const { return display_; }

private:
	int pid_ = 0;
	std::string display_;
};

class installer_window : public ::testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = window_tools_missing();
		if (!missing.empty()) {
			if (running_in_ci())
				FAIL() << "CI=true and missing: " << missing << " (scripts/install_deps.sh)";
			GTEST_SKIP() << "missing " << missing << ": Xvfb, xdotool, tesseract and ImageMagick are needed "
			             << "(scripts/install_deps.sh)";
		}
		x_.reset(new xvfb(dir_.path(), screen));
		ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
		dir_.mkdirs("config");
		dir_.mkdirs("desktop");
		dir_.mkdirs("tmp");
		std::filesystem::create_directories(window_shots_dir());
	}

	void TearDown() override { stop(); }

	// Kills the program if it still runs.
	void stop()
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
			pid_ = 0;
		}
	}

	// The program in the window, with HOME, its configuration and its desktop in the scratch
	// folder; its lookup and analytics servers are lookup_host and analytics_host, extra_args
	// follow, and extra_env is set last (an empty value unsets).
	void start(const std::vector<std::string>& extra_args = {})
	{
		pid_ = fork();
		ASSERT_GE(pid_, 0);
		if (pid_ == 0) {
			setenv("DISPLAY", x_->display().c_str(), 1);
			setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
			setenv("HOME", dir_.folder().c_str(), 1);
			setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
			setenv("XDG_DESKTOP_DIR", (dir_ / "desktop").c_str(), 1);
			setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
			// English unless a test asks for a language: the locale of whoever runs the tests does not count.
			setenv("LANG", "C.UTF-8", 1);
			for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
				unsetenv(v);
			for (const auto& [name, value] : extra_env)
				if (value.empty())
					unsetenv(name.c_str());
				else
					setenv(name.c_str(), value.c_str(), 1);
			const std::string exe = std::string(SKY_BINARY_DIR) + "/skyvane-installer";
			std::vector<std::string> args = {exe, "--lookup_host=" + lookup_host, "--analytics_host=" + analytics_host,
			                                 "--log_path=" + (dir_ / "log.txt")};
			args.insert(args.end(), extra_args.begin(), extra_args.end());
			std::vector<char*> argv;
			for (std::string& a : args)
				argv.push_back(a.data());
			argv.push_back(nullptr);
			execv(exe.c_str(), argv.data());
			_exit(127);
		}
		std::string out;
		ASSERT_TRUE(wait_until(
		    [&] {
			out.clear();
			return run_shell(env() + "xdotool search --pid " + std::to_string(pid_) + " 2>/dev/null", &out) == 0 &&
			       !out.empty();
		    },
		    std::chrono::seconds(30), std::chrono::milliseconds(100)))
		    << "no window appeared";
		window_ = out.substr(0, out.find('\n'));
	}

	std::string env() const { return "DISPLAY=" + x_->display() + " "; }
	std::string log() const { return slurp_file(dir_ / "log.txt"); }

	// A screenshot of the window and the text tesseract reads in it (scaled up and made black on white for the small type).
	std::string shoot(const std::string& name)
	{
		const std::string png = window_shots_dir() + name + ".png";
		run_shell(env() + "import -window " + window_ + " " + shell_quote(png) + " 2>/dev/null");
		const std::string big = dir_ / (name + "_big.png");
		run_shell("/usr/bin/convert " + shell_quote(png) + " -resize 300% -colorspace Gray -negate -threshold 45% " +
		          shell_quote(big));
		std::string text;
		run_shell("tesseract " + shell_quote(big) + " - 2>/dev/null", &text);
		return text;
	}

	// The text tesseract reads in a part of a shot (x, y from the top left), for dark text on a
	// light ground (a help tip, an edit field) as well as light on dark.
	std::string read_region(const std::string& name, int x, int y, int w, int h, bool dark_on_light)
	{
		const std::string big = dir_ / (name + "_region.png");
		run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + name + ".png") + " -crop " + std::to_string(w) +
		          "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
		          " +repage -resize 400% -colorspace Gray " + (dark_on_light ? "-threshold 80% " : "-negate -threshold 50% ") +
		          shell_quote(big));
		std::string text;
		run_shell("tesseract " + shell_quote(big) + (h < 30 ? " - --psm 7" : " - --psm 6") + " 2>/dev/null", &text);
		return text;
	}

	// Waits until a part of the screen reads as the phrase.
	bool region_shows(const std::string& name, int x, int y, int w, int h, bool dark_on_light, const std::string& phrase,
	                  std::string* text, std::chrono::milliseconds bound = std::chrono::seconds(40))
	{
		return wait_until(
		    [&] {
			shoot(name);
			*text = read_region(name, x, y, w, h, dark_on_light);
			return text->find(phrase) != std::string::npos;
		    },
		    bound, std::chrono::milliseconds(200));
	}

	// Waits until every phrase is on the screen; the text last read is kept for the message.
	bool screen_shows(const std::string& name, const std::vector<std::string>& phrases, std::string* text,
	                  std::chrono::milliseconds bound = std::chrono::seconds(40))
	{
		return wait_until(
		    [&] {
			*text = shoot(name);
			for (const std::string& p : phrases)
				if (text->find(p) == std::string::npos)
					return false;
			return true;
		    },
		    bound, std::chrono::milliseconds(200));
	}

	// Where OCR reads a word holding part in a fresh shot: the word's centre in window coordinates.
	// Screens whose layout follows their texts are pressed where their words are.
	bool locate(const std::string& name, const std::string& part, int* x, int* y)
	{
		shoot(name);
		std::string tsv;
		run_shell("tesseract " + shell_quote(dir_ / (name + "_big.png")) + " - tsv 2>/dev/null", &tsv);
		std::istringstream lines(tsv);
		std::string line;
		while (std::getline(lines, line)) {
			std::vector<std::string> cols;
			std::istringstream fields(line);
			for (std::string f; std::getline(fields, f, '\t');)
				cols.push_back(f);
			// level page block par line word left top width height conf text; the shot is read at 3 x.
			if (cols.size() < 12 || cols[11].find(part) == std::string::npos)
				continue;
			*x = (std::atoi(cols[6].c_str()) + std::atoi(cols[8].c_str()) / 2) / 3;
			*y = (std::atoi(cols[7].c_str()) + std::atoi(cols[9].c_str()) / 2) / 3;
			return true;
		}
		return false;
	}

	// The colour of one pixel of the last shot, as "r,g,b".
	std::string pixel(const std::string& name, int x, int y)
	{
		std::string out;
		const std::string at = std::to_string(x) + "," + std::to_string(y);
		run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + name + ".png") + " -format '%[fx:int(255*p{" +
		              at + "}.r)],%[fx:int(255*p{" + at + "}.g)],%[fx:int(255*p{" + at + "}.b)]' info:",
		          &out);
		return out;
	}

	// xdotool with the given arguments; "W" stands for the window.
	void xdo(const std::string& args)
	{
		std::string a = args;
		for (size_t at = a.find(" W "); at != std::string::npos; at = a.find(" W ", at))
			a.replace(at, 3, " " + window_ + " ");
		run_shell(env() + "xdotool " + a);
	}

	// A click at window coordinates x, y.
	void click(int x, int y)
	{
		xdo("mousemove --window W " + std::to_string(x) + " " + std::to_string(y) + " click 1");
	}

	// A click into the edit field at x, y, its text erased, then text typed.
	void type_into(int x, int y, const std::string& text)
	{
		click(x, y);
		xdo("key --window W End");
		xdo("key --window W --delay 15 --repeat 120 BackSpace");
		xdo("type --delay 30 " + shell_quote(text));
	}

	// Pixels that differ between two shots (-1 when they cannot be compared).
	long differing_pixels(const std::string& a, const std::string& b)
	{
		std::string out;
		run_shell("compare -metric AE " + shell_quote(window_shots_dir() + a + ".png") + " " +
		              shell_quote(window_shots_dir() + b + ".png") + " null: 2>&1",
		          &out);
		return out.empty() ? -1 : std::atol(out.c_str());
	}

	// Waits until a fresh shot differs from (or matches) an earlier one.
	bool shot_settles(const std::string& name, const std::string& other, bool same)
	{
		return wait_until(
		    [&] {
			shoot(name);
			const long d = differing_pixels(name, other);
			return d >= 0 && (same ? d == 0 : d > 0);
		    },
		    std::chrono::seconds(20), std::chrono::milliseconds(200));
	}

	// Waits for the program to end; its exit status, or -1 when it did not end in time.
	int wait_for_exit(std::chrono::milliseconds bound = std::chrono::seconds(30))
	{
		int status = -1;
		const bool ended = wait_until(
		    [&] {
			int st = 0;
			if (waitpid(pid_, &st, WNOHANG) != pid_)
				return false;
			status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
			return true;
		    },
		    bound, std::chrono::milliseconds(20));
		if (ended)
			pid_ = 0;
		return ended ? status : -1;
	}

	// Ctrl-Q, then the exit status.
	// The window's width as the X server has it; -1 when it cannot be read.
	int window_width()
	{
		std::string geometry;
		run_shell(env() + "xdotool getwindowgeometry " + window_, &geometry);
		const size_t at = geometry.find("Geometry: ");
		return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + 10);
	}

	// The window's width and height as the X server has them; {-1, -1} when they cannot be read.
	std::pair<int, int> window_size()
	{
		std::string geometry;
		run_shell(env() + "xdotool getwindowgeometry " + window_, &geometry);
		int w = -1, h = -1;
		const size_t at = geometry.find("Geometry: ");
		if (at != std::string::npos)
			std::sscanf(geometry.c_str() + at + 10, "%dx%d", &w, &h);
		return {w, h};
	}

	// The window's top left on the screen as the X server has it; {-1, -1} when it cannot be read.
	std::pair<int, int> window_position()
	{
		std::string geometry;
		run_shell(env() + "xdotool getwindowgeometry " + window_, &geometry);
		int x = -1, y = -1;
		const size_t at = geometry.find("Position: ");
		if (at != std::string::npos)
			std::sscanf(geometry.c_str() + at + 10, "%d,%d", &x, &y);
		return {x, y};
	}

	int quit_with_ctrl_q()
	{
		run_shell(env() + "xdotool key --window " + window_ + " ctrl+q");
		return wait_for_exit();
	}

	std::string screen = "1280x1024x24";  // the private X server's screen, read when the test sets up
	scratch_dir dir_;
	std::unique_ptr<xvfb> x_;
	pid_t pid_ = 0;
	std::string window_;
	std::string lookup_host = "127.0.0.1:9";     // nobody listens on the discard port
	std::string analytics_host = "127.0.0.1:9";
	std::map<std::string, std::string> extra_env;
};
