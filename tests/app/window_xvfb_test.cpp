// The real program in its window under Xvfb with Mesa's software renderer: the menu it shows on
// a fresh machine and with registered installations (read back by OCR and by pixel), and Ctrl-Q
// quitting with status 0 after writing the preference file. Screenshots stay in
// build/test_shots/ for a person to look at.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/scratch_dir.h"
#include "support/wait_until.h"

namespace {

const std::string k_shots = std::string(SKY_BINARY_DIR) + "/test_shots/";

bool have(const char* tool) { return run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

std::string slurp(const std::string& path)
{
	std::ifstream in(path);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One private X server for the test.
class xvfb {
public:
	explicit xvfb(const std::string& dir)
	{
		const std::string fd_file = dir + "xvfb_display";
		const std::string cmd = "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>" + shell_quote(fd_file) +
		                        " >/dev/null 2>&1 & echo $!";
		std::string out;
		run_shell(cmd, &out);
		pid_ = std::atoi(out.c_str());
		if (wait_until([&] { return slurp(fd_file).find('\n') != std::string::npos; }, std::chrono::seconds(20),
		               std::chrono::milliseconds(20)))
			display_ = ":" + slurp(fd_file).substr(0, slurp(fd_file).find('\n'));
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
		if (!have("Xvfb") || !have("xdotool") || !have("tesseract") || !have("import"))
			GTEST_SKIP() << "Xvfb, xdotool, tesseract and ImageMagick are needed (scripts/install_deps.sh)";
		x_.reset(new xvfb(dir_.path()));
		ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
		dir_.mkdirs("config");
		dir_.mkdirs("desktop");
		std::filesystem::create_directories(k_shots);
	}

	void TearDown() override
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
	}

	void start()
	{
		pid_ = fork();
		ASSERT_GE(pid_, 0);
		if (pid_ == 0) {
			setenv("DISPLAY", x_->display().c_str(), 1);
			setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
			setenv("HOME", dir_.folder().c_str(), 1);
			setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
			setenv("XDG_DESKTOP_DIR", (dir_ / "desktop").c_str(), 1);
			setenv("LANG", "C.UTF-8", 1);
			const std::string exe = std::string(SKY_BINARY_DIR) + "/skyvane-installer";
			const std::string log = "--log_path=" + (dir_ / "log.txt");
			execl(exe.c_str(), exe.c_str(), "--lookup_host=127.0.0.1:9", "--analytics_host=127.0.0.1:9", log.c_str(),
			      static_cast<char*>(nullptr));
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

	// A screenshot of the window and the text tesseract reads in it (scaled up and made black on white for the small type).
	std::string shoot(const std::string& name)
	{
		const std::string png = k_shots + name + ".png";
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
		run_shell("/usr/bin/convert " + shell_quote(k_shots + name + ".png") + " -crop " + std::to_string(w) + "x" +
		          std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y) +
		          " +repage -resize 400% -colorspace Gray " + (dark_on_light ? "-threshold 80% " : "-negate -threshold 50% ") +
		          shell_quote(big));
		std::string text;
		run_shell("tesseract " + shell_quote(big) + (h < 30 ? " - --psm 7" : " - --psm 6") + " 2>/dev/null", &text);
		return text;
	}

	// Waits until a part of the screen reads as the phrase.
	bool region_shows(const std::string& name, int x, int y, int w, int h, bool dark_on_light, const std::string& phrase,
	                  std::string* text)
	{
		return wait_until(
		    [&] {
			shoot(name);
			*text = read_region(name, x, y, w, h, dark_on_light);
			return text->find(phrase) != std::string::npos;
		    },
		    std::chrono::seconds(40), std::chrono::milliseconds(200));
	}

	// Waits until every phrase is on the screen; the text last read is kept for the message.
	bool screen_shows(const std::string& name, const std::vector<std::string>& phrases, std::string* text)
	{
		return wait_until(
		    [&] {
			*text = shoot(name);
			for (const std::string& p : phrases)
				if (text->find(p) == std::string::npos)
					return false;
			return true;
		    },
		    std::chrono::seconds(40), std::chrono::milliseconds(200));
	}

	// The colour of one pixel of the last shot, as "r,g,b".
	std::string pixel(const std::string& name, int x, int y)
	{
		std::string out;
		run_shell("/usr/bin/convert " + shell_quote(k_shots + name + ".png") + " -format '%[fx:int(255*p{" +
		              std::to_string(x) + "," + std::to_string(y) + "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
		              std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
		              "}.b)]' info:",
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

	// Pixels that differ between two shots (-1 when they cannot be compared).
	long differing_pixels(const std::string& a, const std::string& b)
	{
		std::string out;
		run_shell("compare -metric AE " + shell_quote(k_shots + a + ".png") + " " + shell_quote(k_shots + b + ".png") +
		              " null: 2>&1",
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
	int wait_for_exit()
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
		    std::chrono::seconds(30), std::chrono::milliseconds(20));
		if (ended)
			pid_ = 0;
		return ended ? status : -1;
	}

	// Ctrl-Q, then the exit status.
	int quit_with_ctrl_q()
	{
		run_shell(env() + "xdotool key --window " + window_ + " ctrl+q");
		return wait_for_exit();
	}

	scratch_dir dir_;
	std::unique_ptr<xvfb> x_;
	pid_t pid_ = 0;
	std::string window_;
};

TEST_F(installer_window, FreshMachineShowsTheBrandNewMenuAndCtrlQQuitsWritingPreferences)
{
	start();
	std::string text;
	EXPECT_TRUE(screen_shows("brand_new_menu",
	                         {"Skyvane 11 Installer", "Welcome to Skyvane 11", "What would you like to install?",
	                          "Install a Free Demo of Skyvane", "Install an Skyvane Product Purchase",
	                          "Cancel Installation", "Welcome"},
	                         &text))
	    << text;
	// The window face (colour 62) fills the content area, and the step list's highlighted row
	// (colour 61) sits at the upper left.
	EXPECT_EQ(pixel("brand_new_menu", 400, 580), "38,50,64");
	EXPECT_EQ(pixel("brand_new_menu", 30, 100), "20,28,38");

	EXPECT_EQ(quit_with_ctrl_q(), 0);
	EXPECT_TRUE(std::filesystem::exists(dir_ / "config/Skyvane Installer.prf"));
}

TEST_F(installer_window, MenuRowPressOpensItsFlowAndEscapeGoesBack)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("menu_before_click", {"Install a Free Demo of Skyvane"}, &text)) << text;
	// The first menu row of the 800 x 600 window.
	run_shell(env() + "xdotool mousemove --window " + window_ + " 430 204 click 1");
	EXPECT_TRUE(
	    screen_shows("demo_licence", {"End User License Agreement", "License", "Check Servers", "Finish"}, &text))
	    << text;
	run_shell(env() + "xdotool key --window " + window_ + " Escape");
	EXPECT_TRUE(screen_shows("menu_after_escape", {"What would you like to install?"}, &text)) << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

// Window coordinates of the brand-new menu in the 800 x 600 window.
const char* const k_demo_row = " 430 204 ";
const char* const k_full_row = " 492 239 ";
const char* const k_cancel = " 132 568 ";

TEST_F(installer_window, PressLeavingARowTabRingsAndTheFullInstallStepList)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("walk_start", {"Install a Free Demo of Skyvane", "Cancel Installation"}, &text)) << text;
	// The pointer stays out of the window between actions, so no hover look changes the shots.
	const std::string away = "mousemove 1270 1010";
	xdo(away);
	shoot("walk_menu");

	// A press on the demo row that leaves it before the release does nothing.
	xdo(std::string("mousemove --window W") + k_demo_row + "mousedown 1");
	xdo("mousemove --window W 430 330");
	xdo("mousemove --window W 430 420 mouseup 1");
	xdo(away);
	// Nothing should happen, so there is no event to wait for: give a wrongly started flow a
	// second to show.
	usleep(1000 * 1000);
	text = shoot("walk_left_row");
	EXPECT_EQ(differing_pixels("walk_left_row", "walk_menu"), 0) << "the press that left the row changed the window";
	EXPECT_NE(text.find("What would you like to install?"), std::string::npos) << text;

	// Tab draws a ring on the first control, Tab again moves it, Shift-Tab brings it back.
	xdo("key --window W Tab");
	ASSERT_TRUE(shot_settles("walk_tab_1", "walk_left_row", false));
	xdo("key --window W Tab");
	ASSERT_TRUE(shot_settles("walk_tab_2", "walk_tab_1", false));
	xdo("key --window W shift+Tab");
	EXPECT_TRUE(shot_settles("walk_shift_tab", "walk_tab_1", true))
	    << "Shift-Tab did not return the ring to the first control";

	// The full-install row opens its flow, and its step list shows on the left.
	xdo(std::string("mousemove --window W") + k_full_row + "click 1");
	EXPECT_TRUE(screen_shows("walk_full_install", {"Check Servers", "Pick Destination", "License", "Finish"}, &text))
	    << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

TEST_F(installer_window, CancelInstallationOnTheMenuQuits)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("cancel_menu", {"Cancel Installation"}, &text)) << text;
	xdo(std::string("mousemove --window W") + k_cancel + "click 1");
	EXPECT_EQ(wait_for_exit(), 0);
}

TEST_F(installer_window, RegisteredInstallationsShowTheExistingInstallationMenu)
{
	dir_.mkdirs("one/Skyvane 11");
	dir_.mkdirs("two/Skyvane 11");
	dir_.write("config/skyvane_install_11.txt", (dir_ / "one/Skyvane 11/") + "\n" + (dir_ / "two/Skyvane 11/") + "\n");
	start();
	std::string text;
	EXPECT_TRUE(
	    screen_shows("existing_menu",
	                 {"Skyvane 11 Installer/Updater", "You already have Skyvane 11 installed", "Run Skyvane Now",
	                  "Add or Remove Scenery", "Update Skyvane", "Install a Second Copy of Skyvane"},
	                 &text))
	    << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

// Window coordinates of the settings pieces in the 800 x 600 window (the popup is 600 x 350,
// centred).
const char* const k_gear = " 770 31 ";
const char* const k_os_dropdown = " 570 178 ";
const char* const k_macos_item = " 500 229 ";
const char* const k_deutsch = " 316 288 ";
const char* const k_proxy_field = " 508 401 ";
const char* const k_done = " 630 445 ";

// Blue of "r,g,b" text.
int blue(const std::string& rgb) { return std::atoi(rgb.substr(rgb.rfind(',') + 1).c_str()); }

TEST_F(installer_window, GearOpensTheSettingsWhoseChoicesLastAcrossARestart)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("settings_menu", {"Install a Free Demo of Skyvane"}, &text)) << text;

	// Resting on the gear shows its tip.
	xdo(std::string("mousemove --window W") + k_gear);
	EXPECT_TRUE(region_shows("settings_gear_tip", 640, 54, 150, 16, true, "Open the installer options", &text)) << text;

	// The popup fades in: the first shot that differs where Done will be is between the window
	// face and the button's blue.
	const std::string before = pixel("settings_gear_tip", 630, 445);
	xdo(std::string("mousemove --window W") + k_gear + "click 1");
	std::string first;
	ASSERT_TRUE(wait_until(
	    [&] {
		    shoot("settings_fading");
		    first = pixel("settings_fading", 630, 445);
		    return first != before;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(10)));
	ASSERT_TRUE(screen_shows("settings_open", {"INSTALLER SETTINGS", "Operating system to download", "English",
	                                           "Deutsch", "Network proxy host", "Done"},
	                         &text))
	    << text;
	const std::string shown = pixel("settings_open", 630, 445);
	EXPECT_GT(blue(first), blue(before)) << first << " after " << before;
	EXPECT_LT(blue(first), blue(shown)) << "no fade: " << first << " then " << shown;
	EXPECT_EQ(text.find("Restart the installer"), std::string::npos) << text;

	// The drop-down lists the three systems; choosing one closes the list.
	xdo(std::string("mousemove --window W") + k_os_dropdown + "click 1");
	EXPECT_TRUE(region_shows("settings_os_list", 455, 192, 230, 75, false, "Windows", &text)) << text;
	EXPECT_NE(text.find("macOS"), std::string::npos) << text;
	EXPECT_NE(text.find("Linux"), std::string::npos) << text;
	xdo(std::string("mousemove --window W") + k_macos_item + "click 1");
	EXPECT_TRUE(wait_until(
	    [&] {
		    text = shoot("settings_os_chosen");
		    return text.find("macOS") != std::string::npos && text.find("Windows") == std::string::npos;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)))
	    << text;

	// Another language than the one in use: the restart notice.
	xdo(std::string("mousemove --window W") + k_deutsch + "click 1");
	EXPECT_TRUE(screen_shows("settings_restart_notice", {"Restart the installer to apply changes."}, &text)) << text;

	// A proxy host typed in, Done, Ctrl-Q: the preference file keeps it and the language.
	xdo(std::string("mousemove --window W") + k_proxy_field + "click 1");
	xdo("type --delay 30 proxy.example");
	EXPECT_TRUE(region_shows("settings_proxy_typed", 338, 391, 340, 20, true, "proxy.example", &text)) << text;
	xdo(std::string("mousemove --window W") + k_done + "click 1");
	EXPECT_TRUE(wait_until(
	    [&] {
		    text = shoot("settings_closed");
		    return text.find("INSTALLER SETTINGS") == std::string::npos &&
		           text.find("What would you like to install?") != std::string::npos;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)))
	    << text;
	ASSERT_EQ(quit_with_ctrl_q(), 0);
	const std::string prefs = slurp(dir_ / "config/Skyvane Installer.prf");
	EXPECT_NE(prefs.find("_proxy_host proxy.example"), std::string::npos) << prefs;
	EXPECT_NE(prefs.find("_lang 2"), std::string::npos) << prefs;

	// After a restart the popup shows them again.
	start();
	ASSERT_TRUE(screen_shows("settings_restart_menu", {"Install a Free Demo of Skyvane"}, &text)) << text;
	xdo(std::string("mousemove --window W") + k_gear + "click 1");
	EXPECT_TRUE(screen_shows("settings_after_restart", {"INSTALLER SETTINGS", "Restart the installer to apply changes."},
	                         &text))
	    << text;
	EXPECT_TRUE(region_shows("settings_after_restart", 338, 391, 340, 20, true, "proxy.example", &text)) << text;
	xdo("key --window W Escape");
	EXPECT_TRUE(wait_until(
	    [&] { return shoot("settings_escaped").find("INSTALLER SETTINGS") == std::string::npos; },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)));

	// Preferences that cannot be written (a folder stands where the file goes; the tests run as
	// root, whom file modes do not stop): the save alert at quitting, and Return dismisses it.
	std::filesystem::remove(dir_ / "config/Skyvane Installer.prf");
	std::filesystem::create_directories(dir_ / "config/Skyvane Installer.prf");
	run_shell(env() + "xdotool key --window " + window_ + " ctrl+q");
	EXPECT_TRUE(screen_shows("settings_save_alert", {"BE ADVISED", "could not be saved"}, &text)) << text;
	xdo("key --window W Return");
	EXPECT_EQ(wait_for_exit(), 0);
}

// Made smaller than its content needs, the window grows back to that minimum.
TEST_F(installer_window, WindowKeepsTheMinimumSizeOfItsContent)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("min_size_menu", {"Cancel Installation"}, &text)) << text;
	xdo("windowsize W 400 300");
	std::string geometry;
	EXPECT_TRUE(wait_until(
	    [&] {
		    geometry.clear();
		    run_shell(env() + "xdotool getwindowgeometry " + window_, &geometry);
		    const size_t at = geometry.find("Geometry: ");
		    return at != std::string::npos && std::atoi(geometry.c_str() + at + 10) > 600;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(100)))
	    << geometry;
	EXPECT_TRUE(screen_shows("min_size_grown", {"Cancel Installation", "Back"}, &text)) << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

}  // namespace
