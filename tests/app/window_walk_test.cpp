// Whole flows walked in the window as a pilot would, against a loopback nginx serving the sample
// release: the full network install from the brand-new menu, the demo install, every mirror
// lacking the manifest until asked again, and the update choosing one of two installations.
// Screenshots of each screen stay in build/test_shots/walk_*.png.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "sample_release_rig.h"
#include "window_rig.h"

namespace {

namespace fs = std::filesystem;

const int k_field_x = 600;  // the location body's edit fields

class window_walk : public installer_window {
protected:
	void SetUp() override
	{
		installer_window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		rig = std::make_unique<sample_release_rig>();
		lookup_host = "127.0.0.1:" + rig->port;
	}

	void press(const int at[2]) { click(at[0], at[1]); }
	// A press on the word holding part, where OCR finds it.
	void press_word(const std::string& shot, const std::string& part, int dx = 0, int y_for_x = -1)
	{
		int x = 0, y = 0;
		ASSERT_TRUE(wait_until([&] { return locate(shot, part, &x, &y); }, std::chrono::seconds(30),
		                       std::chrono::milliseconds(300)))
		    << "no \"" << part << "\" in " << shot;
		click(y_for_x >= 0 ? y_for_x : x + dx, y);
		away();
	}
	// Continue sits at the lower right of a window that grows with its content.
	void press_continue()
	{
		std::string geometry;
		run_shell(env() + "xdotool getwindowgeometry " + window_, &geometry);
		int width = 800, height = 600;
		const size_t at = geometry.find("Geometry: ");
		if (at != std::string::npos && std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height) != 2)
			width = 800, height = 600;
		click(width - 104, height - 32);
		away();
	}
	void away() { xdo("mousemove 1270 1010"); }
	// Waits for the phrases (longer for an install); the failure names the shot.
	void expect_screen(const std::string& shot, const std::vector<std::string>& phrases,
	                   std::chrono::milliseconds bound = std::chrono::seconds(60))
	{
		std::string text;
		ASSERT_TRUE(screen_shows(shot, phrases, &text, bound)) << shot << ":\n" << text << "\nlog:\n" << log();
	}

	// The installed files of a sample product (1 or 2) that a Linux install of it must hold.
	std::vector<std::string> core_files(int version) const
	{
		std::vector<std::string> out;
		for (const std::string& rel : rig->product_files(version))
			if (rel.rfind("Global Scenery/", 0) != 0 && rel.find("/win_x64/") == std::string::npos &&
			    rel.find("/mac_x64/") == std::string::npos && fs::is_regular_file(rig->product(version) + rel))
				out.push_back(rel);
		return out;
	}
	// Every regular file of the product below folder has the product's bytes; a count of those compared.
	size_t expect_matches_product(const std::string& folder, int version)
	{
		size_t compared = 0;
		for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
			if (!it->is_regular_file())
				continue;
			const std::string rel = fs::relative(it->path(), folder).generic_string();
			if (!fs::exists(rig->product(version) + rel))
				continue;
			EXPECT_EQ(scratch_dir::read_file(it->path().string()), rig->product_bytes(version, rel)) << rel;
			++compared;
		}
		return compared;
	}

	// A screenshot without reading it (quicker than shoot()).
	void grab(const std::string& name)
	{
		run_shell(env() + "import -window " + window_ + " " + shell_quote(window_shots_dir() + name + ".png") +
		          " 2>/dev/null");
	}
	// Patches of pixels that differ between two shots, leaving out specks as small as an edit
	// field's blinking caret: each patch is a ring when only focus moved.
	int differing_patches(const std::string& a, const std::string& b)
	{
		std::string out;
		run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + a + ".png") + " " +
		              shell_quote(window_shots_dir() + b + ".png") +
		              " -compose difference -composite -colorspace gray -threshold 5% -define "
		              "connected-components:verbose=true -define connected-components:area-threshold=40 "
		              "-connected-components 8 null:",
		          &out);
		int patches = 0;
		for (size_t at = out.find("gray(255)"); at != std::string::npos; at = out.find("gray(255)", at + 1))
			++patches;
		return patches;
	}
	// Waits until a fresh grab differs from other by a patch (or by none).
	bool grab_settles(const std::string& name, const std::string& other, bool same)
	{
		return wait_until(
		    [&] {
			    grab(name);
			    return (differing_patches(name, other) == 0) == same;
		    },
		    std::chrono::seconds(20), std::chrono::milliseconds(100));
	}

	// Tab round the screen shown, from where no control has focus: each stop shows exactly one
	// ring (one patch differing from the screen without focus), Tab after the last stop shows
	// the first again, and Shift-Tab goes back one, to the last. The number of stops, or -1.
	int tab_round(const std::string& shot, int most = 12)
	{
		away();
		const std::string base = shot + "_tab0";
		if (!grab_settles(base, shot, true)) {
			ADD_FAILURE() << shot << " does not hold still";
			return -1;
		}
		std::vector<std::string> stops;
		for (int i = 1; i <= most + 1; ++i) {
			const std::string name = shot + "_tab" + std::to_string(i);
			xdo("key --window W Tab");
			if (!grab_settles(name, stops.empty() ? base : stops.back(), false)) {
				ADD_FAILURE() << name << ": Tab changed nothing (a stop without a ring)";
				return -1;
			}
			if (!stops.empty() && differing_patches(name, stops[0]) == 0) {
				xdo("key --window W shift+Tab");
				EXPECT_TRUE(grab_settles(name + "_back", stops.back(), true)) << "Shift-Tab after the wrap";
				return static_cast<int>(stops.size());
			}
			EXPECT_EQ(differing_patches(base, name), 1) << name << ": not exactly one ring";
			stops.push_back(name);
		}
		ADD_FAILURE() << shot << ": Tab never came back to the first stop";
		return -1;
	}

	std::unique_ptr<sample_release_rig> rig;
};

TEST_F(window_walk, FullNetworkInstallFromTheBrandNewMenu)
{
	start();
	expect_screen("walk_full_menu", {"Install an Skyvane Product Purchase"});
	press(k_menu_row_2);
	expect_screen("walk_full_location", {"Pick Install Destination", "Installation Name", "Change Destination"});
	dir_.mkdirs("games");
	int x = 0, name_y = 0, parent_y = 0;
	ASSERT_TRUE(locate("walk_full_location", "Name", &x, &name_y));
	type_into(k_field_x, name_y, "Sky Walk");
	expect_screen("walk_full_location_name", {"Sky Walk"});
	ASSERT_TRUE(locate("walk_full_location_name", "Into", &x, &parent_y));
	type_into(k_field_x, parent_y, dir_ / "games");
	expect_screen("walk_full_location_typed", {"Sky Walk", "games", "Free disk space"});
	press_continue();

	expect_screen("walk_full_licence", {"End User License Agreement", "agree to the terms of the EULA",
	                                    "Send diagnostic and usage data"});
	press_word("walk_full_licence", "EULA");
	press_continue();
	expect_screen("walk_full_scenery", {"Select Scenery", "Click on the world map", "enough free disk space"});
	press_continue();

	// The sample release installs from loopback within a second or two: no shot catches the progress
	// screen reliably, so the walk waits for the end (the progress area has window tests of its own).
	expect_screen("walk_full_done", {"Finished Installing Skyvane", "Installation was successful.", "Run Skyvane Now"},
	              std::chrono::seconds(180));
	// After a success neither Escape nor Back starts the purchase over: the screen stays.
	xdo("key --window W Escape");
	std::this_thread::sleep_for(std::chrono::seconds(1));  // frames enough to have acted on it
	expect_screen("walk_full_done_escape", {"Finished Installing Skyvane", "Run Skyvane Now"});

	const std::string dest = dir_ / "games/Sky Walk/";
	for (const std::string& rel : core_files(1))
		EXPECT_TRUE(fs::exists(dest + rel)) << rel;
	EXPECT_GT(expect_matches_product(dest, 1), core_files(1).size() - 1);
	EXPECT_EQ(slurp_file(dir_ / "config/skyvane_install_11.txt"), dest + "\n");
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

TEST_F(window_walk, DemoInstallToItsEnd)
{
	start();
	expect_screen("walk_demo_menu", {"Install a Free Demo of Skyvane"});
	press(k_menu_row_1);
	expect_screen("walk_demo_licence", {"End User License Agreement", "agree to the terms of the EULA"});
	press_word("walk_demo_licence", "EULA");
	press_continue();
	expect_screen("walk_demo_location", {"Pick Install Destination", "will appear on your desktop", "Free disk space"});
	press_continue();
	expect_screen("walk_demo_done", {"Finished Web Demo Install", "has finished installing at", "Fly Skyvane 11 Now"},
	              std::chrono::seconds(180));
	const std::string dest = dir_ / "desktop/Skyvane 11/";
	EXPECT_GT(expect_matches_product(dest, 2), 10u);
	EXPECT_EQ(slurp_file(dir_ / "config/skyvane_install_11.txt"), dest + "\n");
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

// No dead end when every mirror lacks the file list: the step says what failed, counts down to
// its next try, and goes on at once on "Try Again" once the mirrors have it; Back goes to the menu.
// The demo flow by the keys alone: on every screen Tab shows one ring at a time and comes round,
// the terms box scrolls by Page Down and Home, Space ticks the licence and Return goes on.
TEST_F(window_walk, DemoFlowByTheKeysShowsOneRingAtEachStop)
{
	start();
	away();
	expect_screen("keys_menu", {"Install a Free Demo of Skyvane"});
	// Two rows, Cancel Installation and the gear.
	EXPECT_EQ(tab_round("keys_menu"), 4);
	xdo("key --window W Tab");  // from the last stop to the first row
	xdo("key --window W space");
	expect_screen("keys_licence", {"End User License Agreement", "agree to the terms of the EULA"});
	// The box, the terms, the usage-data box, Learn More, Cancel Installation, Back.
	EXPECT_EQ(tab_round("keys_licence"), 6);

	// From the last stop past the box to the terms: Page Down moves the text under the ring, Home
	// brings the first shot back.
	xdo("key --window W Tab");
	xdo("key --window W Tab");
	ASSERT_TRUE(grab_settles("keys_terms", "keys_licence_tab2", true)) << "the second stop is not the terms";
	xdo("key --window W Next");
	ASSERT_TRUE(grab_settles("keys_terms_paged", "keys_terms", false)) << "Page Down did not scroll";
	xdo("key --window W Home");
	EXPECT_TRUE(grab_settles("keys_terms_home", "keys_terms", true)) << "Home did not go back to the top";

	xdo("key --window W shift+Tab");
	xdo("key --window W space");  // ticks the agreement
	ASSERT_TRUE(grab_settles("keys_licence_ticked", "keys_licence_tab1", false));
	xdo("key --window W Return");
	// The location screen's free space figure changes as the disk fills, so no shot of it holds
	// still; its stops are checked without a window (ins_ui_main_focus_test.cpp).
	ASSERT_NO_FATAL_FAILURE(expect_screen("keys_location", {"Pick Install Destination", "will appear on your desktop"}));
	xdo("key --window W Return");
	ASSERT_NO_FATAL_FAILURE(
	    expect_screen("keys_done", {"Finished Web Demo Install", "Fly Skyvane 11 Now"}, std::chrono::seconds(180)));
	// The row that starts the simulator, and Quit.
	EXPECT_EQ(tab_round("keys_done"), 2);
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

TEST_F(window_walk, EveryMirrorLackingTheManifestCountsDownAndTriesAgain)
{
	std::vector<std::pair<std::string, std::string>> hidden;
	for (const char* release : {"skyvane11_r1", "skyvane11_r2"}) {
		const std::string manifest = rig->root + release + "/directory.txt.zip";
		hidden.emplace_back(manifest, manifest + ".away");
		fs::rename(hidden.back().first, hidden.back().second);
	}
	start();
	expect_screen("walk_refused_menu", {"Install an Skyvane Product Purchase"});
	press(k_menu_row_2);
	expect_screen("walk_refused_wait", {"Unable to download", "404", "Trying again in", "Try Again"});
	EXPECT_FALSE(fs::exists(dir_ / "desktop/Skyvane 11"));
	xdo("key --window W Escape");
	expect_screen("walk_refused_back_to_menu", {"Install an Skyvane Product Purchase"});

	press(k_menu_row_2);
	expect_screen("walk_refused_wait_again", {"Trying again in", "Try Again"});
	for (const auto& [manifest, away] : hidden)
		fs::rename(away, manifest);
	press_word("walk_refused_wait_again", "Again");
	expect_screen("walk_refused_tried_again", {"Pick Install Destination", "Installation Name"});
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

TEST_F(window_walk, UpdateListsBothInstallationsAndUpdatesThePickedOne)
{
	const std::string one = dir_ / "one/Skyvane 11/", two = dir_ / "two/Skyvane 11/";
	dir_.mkdirs("one");
	dir_.mkdirs("two");
	rig->make_installation(one, 1, false);
	rig->make_installation(two, 1, false);
	dir_.write("config/skyvane_install_11.txt", one + "\n" + two + "\n");
	start();
	expect_screen("walk_update_menu", {"You already have Skyvane 11 installed", "Update Skyvane"});
	press(k_update_row);
	expect_screen("walk_update_welcome", {"Skyvane 11 Web Updater", "Check for new betas as well as updates"});
	press_continue();
	expect_screen("walk_update_choice",
	              {"Pick Destination", "more than one copy", "one/Skyvane 11", "two/Skyvane 11"});
	press_word("walk_update_choice", "two/Skyvane");
	press_continue();
	expect_screen("walk_update_disk", {"Check Disk Space", "You are about to download"});
	press_continue();
	expect_screen("walk_update_done", {"Finished Web Update", "Finished updating", "two/Skyvane"},
	              std::chrono::seconds(180));

	const std::string rel = "Resources/default data/earth_nav_v2.dat";
	EXPECT_EQ(scratch_dir::read_file(two + rel), rig->product_bytes(2, rel));
	EXPECT_FALSE(fs::exists(one + rel)) << "the other installation was updated too";
	EXPECT_EQ(quit_with_ctrl_q(), 0);
}

}  // namespace
