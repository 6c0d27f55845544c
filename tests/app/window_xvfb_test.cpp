// The real program in its window under Xvfb with Mesa's software renderer: the menu it shows on
// a fresh machine and with registered installations (read back by OCR and by pixel), and Ctrl-Q
// quitting with status 0 after writing the preference file. Screenshots stay in
// build/test_shots/ for a person to look at.
#include "language_files.h"
#include "window_rig.h"

namespace {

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

// With the licence ticked, Cancel Installation asks first; Escape answers "stay": the licence
// screen is back with its box still ticked and the program still runs.
TEST_F(installer_window, CancelInstallationAfterTickingTheLicenceAsksAndEscapeStays)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("cancel_ask_menu", {"Install a Free Demo of Skyvane"}, &text)) << text;
	xdo(std::string("mousemove --window W") + k_demo_row + "click 1");
	const std::string away = "mousemove 1270 1010";
	xdo(away);
	ASSERT_TRUE(screen_shows("cancel_ask_unticked", {"End User License Agreement", "agree to the terms of the EULA"},
	                         &text))
	    << text;
	int x = 0, y = 0;
	ASSERT_TRUE(locate("cancel_ask_unticked", "EULA", &x, &y)) << "no label of the agreement box";
	click(x, y);
	xdo(away);
	ASSERT_TRUE(shot_settles("cancel_ask_ticked", "cancel_ask_unticked", false)) << "the box did not tick";
	// The box and its label, in both shots, the way a person sees them.
	const std::string box = std::to_string(x + 20 - 230) + "x20+230+" + std::to_string(y - 10);
	auto crop = [&](const std::string& shot) {
		run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + shot + ".png") + " -crop " + box +
		          " +repage " + shell_quote(window_shots_dir() + shot + "_box.png"));
		return shot + "_box";
	};
	ASSERT_GT(differing_pixels(crop("cancel_ask_ticked"), crop("cancel_ask_unticked")), 0)
	    << "the box looks the same ticked and unticked";

	xdo(std::string("mousemove --window W") + k_cancel + "click 1");
	xdo(away);
	ASSERT_TRUE(screen_shows("cancel_ask_question",
	                         {"CANCEL INSTALLATION?", "choices you have made", "quit the installer"}, &text))
	    << text << "\nlog:\n" << log();
	EXPECT_EQ(text.find("CANCEL INSTALLATION IN PROGRESS?"), std::string::npos) << text;

	xdo("key --window W Escape");
	ASSERT_TRUE(wait_until(
	    [&] {
		    text = shoot("cancel_ask_stayed");
		    return text.find("End User License Agreement") != std::string::npos &&
		           text.find("CANCEL INSTALLATION?") == std::string::npos;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)))
	    << text;
	EXPECT_EQ(differing_pixels(crop("cancel_ask_stayed"), crop("cancel_ask_ticked")), 0) << "the box lost its tick";
	EXPECT_EQ(wait_for_exit(std::chrono::milliseconds(500)), -1) << "Escape quit the program";
	EXPECT_EQ(quit_with_ctrl_q(), 0);
	// The log is complete once the program has ended.
	const std::string l = log();
	const size_t asked = l.find("\tCANCEL INSTALLATION?");
	ASSERT_NE(asked, std::string::npos) << l;
	EXPECT_NE(l.find("User decided to continue.", asked), std::string::npos) << l;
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
const char* const k_deutsch = " 316 272 ";
const char* const k_proxy_field = " 508 369 ";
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
	const auto clicked = std::chrono::steady_clock::now();
	xdo(std::string("mousemove --window W") + k_gear + "click 1");
	std::string first;
	auto first_taken = clicked;
	ASSERT_TRUE(wait_until(
	    [&] {
		    shoot("settings_fading");
		    first_taken = std::chrono::steady_clock::now();
		    first = pixel("settings_fading", 630, 445);
		    return first != before;
	    },
	    std::chrono::seconds(20), std::chrono::milliseconds(10)));
	// The fade lasts a quarter of a second from the click: only a shot finished within it must
	// catch the popup part way. On a loaded machine (a sanitizer build) none may be that quick.
	const bool shot_within_fade = first_taken - clicked < std::chrono::milliseconds(250);
	ASSERT_TRUE(screen_shows("settings_open", {"INSTALLER SETTINGS", "Operating system to download", "English",
	                                           "Deutsch", "Network proxy host", "Done"},
	                         &text))
	    << text;
	const std::string shown = pixel("settings_open", 630, 445);
	EXPECT_GT(blue(first), blue(before)) << first << " after " << before;
	if (shot_within_fade)
		EXPECT_LT(blue(first), blue(shown)) << "no fade: " << first << " then " << shown;
	else
		EXPECT_LE(blue(first), blue(shown)) << first << " then " << shown;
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
	EXPECT_TRUE(region_shows("settings_proxy_typed", 338, 359, 340, 20, true, "proxy.example", &text)) << text;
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
	const std::string prefs = slurp_file(dir_ / "config/Skyvane Installer.prf");
	EXPECT_NE(prefs.find("_proxy_host proxy.example"), std::string::npos) << prefs;
	EXPECT_NE(prefs.find("_lang 2"), std::string::npos) << prefs;

	// After a restart the window is in German and the popup shows the choices again.
	start();
	ASSERT_TRUE(screen_shows("settings_restart_menu",
	                         readable("German.txt", {"Install a Free Demo of Skyvane", "What would you like to install?"},
	                                  {"Skyvane"}),
	                         &text))
	    << text;
	EXPECT_EQ(text.find("Install a Free Demo"), std::string::npos) << text;
	xdo(std::string("mousemove --window W") + k_gear + "click 1");
	const std::vector<std::string> settings_title = readable("German.txt", {"INSTALLER SETTINGS"}, {});
	ASSERT_FALSE(settings_title.empty());
	EXPECT_TRUE(screen_shows("settings_after_restart", settings_title, &text)) << text;
	EXPECT_TRUE(region_shows("settings_after_restart", 338, 359, 340, 20, true, "proxy.example", &text)) << text;
	xdo("key --window W Escape");
	EXPECT_TRUE(wait_until(
	    [&] { return shoot("settings_escaped").find(settings_title[0]) == std::string::npos; },
	    std::chrono::seconds(20), std::chrono::milliseconds(200)));

	// Preferences that cannot be written (a folder stands where the file goes; the tests run as
	// root, whom file modes do not stop): the save alert at quitting, and Return dismisses it.
	std::filesystem::remove(dir_ / "config/Skyvane Installer.prf");
	std::filesystem::create_directories(dir_ / "config/Skyvane Installer.prf");
	run_shell(env() + "xdotool key --window " + window_ + " ctrl+q");
	EXPECT_TRUE(screen_shows("settings_save_alert", readable("German.txt", {"BE ADVISED"}, {"could not be saved"}), &text))
	    << text;
	xdo("key --window W Return");
	EXPECT_EQ(wait_for_exit(), 0);
}

// Made smaller than its content needs, the window grows back to that minimum.
// Opened centred on the 1280 x 1024 screen that holds the pointer (at its middle on a new
// server); it keeps the smallest size its content needs.
TEST_F(installer_window, WindowOpensCentredAndKeepsTheMinimumSizeOfItsContent)
{
	start();
	std::string text;
	ASSERT_TRUE(screen_shows("min_size_menu", {"Cancel Installation"}, &text)) << text;
	const auto [x, y] = window_position();
	EXPECT_NEAR(x, (1280 - 800) / 2, 2);
	EXPECT_NEAR(y, (1024 - 600) / 2, 2);
	xdo("windowsize W 400 300");
	int width = 0;
	EXPECT_TRUE(wait_until([&] { return (width = window_width()) > 600; }, std::chrono::seconds(20),
	                       std::chrono::milliseconds(100)))
	    << width;
	EXPECT_TRUE(screen_shows("min_size_grown", {"Cancel Installation", "Back"}, &text)) << text;
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

}  // namespace
