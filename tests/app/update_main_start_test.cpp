// main's start: the choice of the first wizard, the -path prefixes and application name, the
// --os value, the launch name and the demo test.
#include "app/Installer-f/shell/main_start.h"
#include "core/base/files/paths.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the decision table: what main_pick_wizard is given and the kind, path and force flag
// it must return.
struct decision_case {
	const char* name;
	std::string path;
	int go_scenery;
	int force_update;
	bool dvd_usable;
	std::vector<std::string> installs;
	bool demo;
	start_wizard_kind want;
	std::string want_path;
	int want_force;
};

TEST(update_main_start, decision_table)
{
	const std::vector<std::string> one = {"/Apps/Sim/"};
	const std::vector<std::string> two = {"/A/", "/B/"};
	// With a path, scenery wins and keeps force as given, and a path alone means an update.
	// Without a path, a single demo install goes to scenery on that folder with force 1. Any other
	// installs open the existing menu, and none open the full install when the DVD is usable and
	// the brand-new menu otherwise.
	const decision_case cases[] = {
	    {"path, scenery, forced", "/Apps/Sim/", 1, 1, false, {}, false, start_wizard_scenery, "/Apps/Sim/", 1},
	    {"path, scenery", "/Apps/Sim/", 1, 0, true, two, false, start_wizard_scenery, "/Apps/Sim/", 0},
	    {"path alone updates", "/Apps/Sim/", 0, 0, true, one, true, start_wizard_update, "/Apps/Sim/", 0},
	    {"dvd, none", "", 0, 0, true, {}, false, start_wizard_full_install, "", 0},
	    {"dvd, one demo", "", 0, 0, true, one, true, start_wizard_scenery, "/Apps/Sim/", 1},
	    {"dvd, one full", "", 0, 0, true, one, false, start_wizard_menu_existing, "", 0},
	    {"dvd, two demos", "", 0, 0, true, two, true, start_wizard_menu_existing, "", 0},
	    {"no dvd, none", "", 0, 0, false, {}, false, start_wizard_menu_brand_new, "", 0},
	    {"no dvd, one demo", "", 0, 0, false, one, true, start_wizard_scenery, "/Apps/Sim/", 1},
	    {"no dvd, one full", "", 0, 0, false, one, false, start_wizard_menu_existing, "", 0},
	    {"no dvd, two", "", 0, 0, false, two, false, start_wizard_menu_existing, "", 0},
	    // go_scenery without a path (e.g. "-path SCNx" leaves only an app name) is the menu road.
	    {"scenery flag, no path", "", 1, 1, false, {}, false, start_wizard_menu_brand_new, "", 0},
	};
	for (const decision_case& c : cases) {
		start_inputs in;
		in.cmd_line_path = c.path;
		in.go_scenery = c.go_scenery;
		in.force_update = c.force_update;
		in.dvd_usable = c.dvd_usable;
		in.installations = c.installs;
		in.single_is_demo = c.demo;
		start_decision d = main_pick_wizard(in);
		EXPECT_EQ(d.kind, c.want) << c.name;
		EXPECT_EQ(d.path, c.want_path) << c.name;
		EXPECT_EQ(d.force_update, c.want_force) << c.name;
	}
}

// One -path argument, the beta flag held before it, and the path, launch name and three flags
// expected after stripping and splitting.
struct prefix_case {
	std::string arg;
	int beta_before;
	std::string want_path;
	std::string want_app;  // launch name after the split ("Skyvane.app" unless the path names one)
	int want_scenery;
	int want_force;
	int want_beta;
};

TEST(update_main_start, path_prefixes_and_app_name)
{
	// SCN sets scenery, UPG sets scenery and force, and BTA sets beta, with BTA only after SCN or
	// UPG. In "BTASCN" the SCN stays in the path. Any non-empty argument sets beta from whether
	// BTA is present, so "/Apps/Sim/" clears a beta of 1.
	const prefix_case cases[] = {
	    {"SCN", 0, "", "SCN", 0, 0, 0},  // exactly three letters: a path, then an app name
	    {"SCNx", 1, "", "x", 1, 0, 0},
	    {"UPG/Apps/Sim/", 1, "/Apps/Sim/", "Skyvane.app", 1, 1, 0},
	    {"/Apps/Sim/", 1, "/Apps/Sim/", "Skyvane.app", 0, 0, 0},
	    {"BTA/Apps/Sim/", 0, "/Apps/Sim/", "Skyvane.app", 0, 0, 1},
	    {"SCNBTA/Apps/Sim/", 0, "/Apps/Sim/", "Skyvane.app", 1, 0, 1},
	    {"UPGBTA/Apps/Sim/", 0, "/Apps/Sim/", "Skyvane.app", 1, 1, 1},
	    {"BTASCN/Apps/Sim/", 0, "SCN/Apps/Sim/", "Skyvane.app", 0, 0, 1},
	    {"/Apps/Sim/Skyvane.app", 0, "/Apps/Sim/", "Skyvane.app", 0, 0, 0},
	    {"/Apps/Sim/Other.app", 0, "/Apps/Sim/", "Other.app", 0, 0, 0},
	    {"", 1, "", "Skyvane.app", 0, 0, 1},  // no -path keeps the preference file's beta choice
	};
	for (const prefix_case& c : cases) {
		// The app name starts as the default, and the split replaces it only when the path ends in
		// a name rather than a slash.
		std::string path = c.arg, app = "Skyvane.app";
		int scenery = 0, force = 0, beta = c.beta_before;
		// Stripping must come first: the split of "SCNx" leaves "x" as the app name only after SCN
		// is removed.
		main_strip_path_prefixes(path, scenery, force, beta);
		main_split_app_from_path(path, app);
		EXPECT_EQ(path, c.want_path) << c.arg;
		EXPECT_EQ(app, c.want_app) << c.arg;
		EXPECT_EQ(scenery, c.want_scenery) << c.arg;
		EXPECT_EQ(force, c.want_force) << c.arg;
		EXPECT_EQ(beta, c.want_beta) << c.arg;
	}
}

TEST(update_main_start, path_argument_os_and_launch_name)
{
	const char* with_path[] = {"installer", "-path", "/Apps/Sim/"};
	const char* path_last[] = {"installer", "-path"};
	const char* path_second[] = {"installer", "--os=LIN", "-path", "/Apps/"};
	// Only "-path" as argv[1], followed by a value, yields the folder. A trailing "-path" or a
	// later one yields "".
	EXPECT_EQ(main_path_argument(3, with_path), "/Apps/Sim/");
	EXPECT_EQ(main_path_argument(2, path_last), "");
	EXPECT_EQ(main_path_argument(4, path_second), "");
	// Only where the start takes it is it quietly right; elsewhere the person hears of it.
	const char* none[] = {"installer", "--unattended"};
	// The problem text is empty when -path is in its place or absent, and the two misplaced forms
	// above must name the rule.
	EXPECT_EQ(main_misplaced_path_problem(3, with_path), "");
	EXPECT_EQ(main_misplaced_path_problem(2, none), "");
	for (auto [argc, argv] : {std::pair{2, path_last}, std::pair{4, path_second}})
		EXPECT_NE(main_misplaced_path_problem(argc, argv).find("-path FOLDER/ must be the first two arguments"),
		          std::string::npos);

	// An unknown value keeps this system's own files (Linux here), and says so in the log.
	ASSERT_EQ(main_host_target_os(), 3);
	// The codes are ALL 0, APL 1, IBM 2 and LIN 3, matched exactly. Lowercase, empty and unknown
	// values fall back to the host's 3 and log that they are unknown.
	const struct {
		const char* value;
		int want;
		bool logged;
	} os[] = {{"ALL", 0, false}, {"APL", 1, false}, {"IBM", 2, false},   {"LIN", 3, false},
	          {"", 3, true},     {"lin", 3, true},  {"garbage", 3, true}};
	for (const auto& c : os) {
		// A fresh capture per value makes each check see only that value's log lines.
		log_capture log;
		EXPECT_EQ(main_target_os_for(c.value), c.want) << c.value;
		EXPECT_EQ(log.text().find(std::string("Unknown --os value \"") + c.value + "\"") != std::string::npos, c.logged)
		    << c.value << ": " << log.text();
	}

	EXPECT_EQ(main_launch_app_name(true), "Skyvane.app");
	EXPECT_EQ(main_launch_app_name(false), "Skyvane-32bit.app");
}

TEST(update_main_start, demo_test_counts_earth_orbit_textures)
{
	// Fewer than 50 textures counts as a demo, so 49 is a demo and 50 is not.
	const std::pair<int, bool> cases[] = {{0, true}, {49, true}, {50, false}, {51, false}};
	for (const auto& [count, demo] : cases) {
		scratch_dir d;
		// The folder exists even for zero files, so the 0 case counts an empty folder, while the
		// last check below has no such folder at all.
		d.mkdirs("Resources/bitmaps/Earth Orbit Textures");
		for (int i = 0; i < count; ++i)
			d.write("Resources/bitmaps/Earth Orbit Textures/t" + std::to_string(i) + ".png", "x");
		EXPECT_EQ(main_is_demo_install(d.path()), demo) << count;
	}
	scratch_dir empty;
	EXPECT_TRUE(main_is_demo_install(empty.path())) << "a folder that cannot be opened counts 0";
}

TEST(update_main_start, os_folders_in_the_log_one_line_each)
{
	log_capture log;
	main_log_os_folders();
	std::string want;
	// The tabs in each label align the values. The log must hold each label followed by its folder
	// on its own line, then one blank line.
	const std::pair<os_dir_type, const char*> rows[] = {{os_dir_this_app, "os_dir_this_app\t\t="},
	                                                    {os_dir_desktop, "os_dir_desktop\t\t="},
	                                                    {os_dir_default_apps, "os_dir_default_apps\t="},
	                                                    {os_dir_temp, "os_dir_temp\t\t\t="},
	                                                    {os_dir_prefs, "os_dir_prefs\t\t\t="}};
	for (const auto& [type, label] : rows) {
		std::string folder;
		// The expected folders come from the same lookup, so this checks the log's form and that
		// each folder is non-empty, not the folders themselves.
		get_OS_abs_path(type, folder);
		EXPECT_FALSE(folder.empty()) << label;
		want += label + folder + "\n";
	}
	EXPECT_EQ(log.text(), want + "\n");
}

}  // namespace
