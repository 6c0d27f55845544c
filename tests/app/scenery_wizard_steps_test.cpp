// The scenery wizard's own steps in process: the step lists, the welcome, the choice of
// installation, the map step's selection and buttons, and the final step's messages and
// follow-on update wizard.
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_driver.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "app/final_screen.h"
#include "app/recording_step_bodies.h"
#include "engine/registry/install_registry.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "support/fake_disk_space.h"
#include "support/model_guard.h"
#include "support/private_registry.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"
#include "support/state_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class stay_step : public wizard_func {
public:
	explicit stay_step(wizard_collection* w) : wizard_func(w, "Menu", "Menu") {}
	wizard_func* go(wizard_screen&) override { return this; }
};

struct scenery_steps : ::testing::Test {
	void SetUp() override
	{
		sim_info.clear();
		// Every test starts from an empty manifest, no chosen folder and no known installations,
		// since the wizard steps read these globals.
		set_install_filter(0, 1, 1);
		stg.target_os = 3;
		dest_dir_path.clear();
		all_skysuites.clear();
		// Gives the menu a wizard to belong to, so tests can build a scenery wizard with menu as
		// its parent.
		menu_wizard.add_step(menu);
	}
	// The large-download test installs a lambda as the abort answerer; clearing it keeps it from
	// answering questions in later tests.
	void TearDown() override { set_abort_answerer(nullptr); }
	// Flattens each step to "title|name", so a step list compares as one vector of strings.
	static std::vector<std::string> titles(const wizard_collection& w)
	{
		std::vector<std::string> out;
		for (wizard_func* s : w.steps)
			out.push_back(s->title + "|" + s->name);
		return out;
	}
	// A scenery file of the manifest covering block (x, y), missing from the folder.
	static void add_scenery(const std::string& path, int x, int y, double download_kb, double disk_kb)
	{
		// The file gets one block, with the min and max of each axis equal, so it belongs to
		// exactly the map cell (x, y).
		file_version_struct& v = sim_info_add_missing(path, download_kb, disk_kb);
		v.is_scenery = 1;
		v.tile_lon_min = v.tile_lon_max = x;
		v.tile_lat_min = v.tile_lat_max = y;
	}

	// The guards put back the model and the list of installations that the tests overwrite.
	model_guard saved_model;
	state_guard<std::vector<std::string>> saved_suites{all_skysuites};
	fake_disk_space disk{10000000000ull};
	wizard_collection menu_wizard{nullptr};
	stay_step* menu = new stay_step(&menu_wizard);
	scratch_dir dir;
	private_registry prefs{dir / "prefs/"};
};

TEST_F(scenery_steps, steps_with_and_without_an_installation_path)
{
	// A path and force_update 1 give the demo-upgrade list: a welcome first, no installation
	// choice, and "Upgrade Demo" as the last step.
	add_remove_scenery_wizard demo("/Apps/Sim/", 1, nullptr);
	EXPECT_EQ(titles(demo),
	          (std::vector<std::string>{
	              "Welcome|Main Menu - Add or Remove Scenery", "Check Servers|Get Installation Info from Internet",
	              "Scan Existing Files|Scan Existing Files", "Select New Scenery|Select Scenery to Add or Remove",
	              "Install|Run Install", "Upgrade Demo|Scenery Installation Complete - Upgrade Your Demo"}));
	EXPECT_EQ(demo.pick, nullptr);
	// Back from the map goes straight to the welcome, because the check and the scan only make
	// sense going forward.
	EXPECT_EQ(demo.prev_for_step(demo.edit), demo.start) << "the scan and the fetch are passed over";
	EXPECT_TRUE(demo.get_info->full);
	EXPECT_FALSE(demo.get_info->demo);
	EXPECT_FALSE(demo.get_info->beta_allowed);
	const any_checksum_config& c = demo.checksum->config;
	EXPECT_EQ(std::vector<int>({c.want_sim, c.want_scenery, c.want_extras, c.scan_mode}),
	          std::vector<int>({0, 1, 1, 1}))
	    << "scenery and extras only, existence only";
	EXPECT_EQ(demo.checksum->msgs.title, "Scanning Skyvane for Installed Scenery");

	// No path but a parent: no welcome, an installation choice second, and a plain "Finish" last.
	add_remove_scenery_wizard from_menu("", 0, menu);
	EXPECT_EQ(titles(from_menu),
	          (std::vector<std::string>{
	              "Check Servers|Get Installation Info from Internet",
	              "Select an Skyvane Installation|Select an Installation to Add or Remove Scenery",
	              "Scan Existing Files|Scan Existing Files", "Select New Scenery|Select Scenery to Add or Remove",
	              "Install|Run Install", "Finish|Scenery Installation Complete"}));
	EXPECT_EQ(from_menu.start, nullptr);
	EXPECT_EQ(from_menu.prev_for_step(from_menu.edit), from_menu.pick);
	EXPECT_EQ(from_menu.prev_for_step(from_menu.pick), menu) << "Back from the choice returns to the menu";
}

TEST_F(scenery_steps, welcome_names_the_upgrade_or_the_scenery_change)
{
	const struct {
		int force_update;
		std::string message;
	} rows[] = {
	    {1, "Welcome to the Skyvane 11 Installer/Updater. This installer will guide you through the process of "
	        "upgrading your Skyvane 11 demo to a full installation of Skyvane."},
	    {0, "Welcome to the Skyvane 11 Installer/Updater. This installer will guide you through the process of "
	        "adding and removing scenery."},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.force_update);
		// The welcome puts the constructor's path back into dest_dir_path, overwriting the
		// "/elsewhere/" set just after.
		add_remove_scenery_wizard w("/Apps/Demo/", r.force_update, nullptr);
		dest_dir_path = "/elsewhere/";
		wizard_screen s;
		EXPECT_EQ(w.start->go(s), w.start);
		EXPECT_EQ(dest_dir_path, "/Apps/Demo/");
		EXPECT_EQ(s.title, "Skyvane 11 Installer");
		EXPECT_EQ(s.message, r.message);
		EXPECT_EQ(s.back_step, nullptr) << "started by main: no parent";
		EXPECT_EQ(s.next_step, w.get_info);
		EXPECT_EQ(s.show_settings, 1);
	}
}

TEST_F(scenery_steps, choice_of_installation)
{
	const struct {
		const char* name;
		std::vector<std::string> installations;
		std::string chosen;  // dest_dir_path before the frame
		std::string dest;    // after it
		bool next_enabled;
	} rows[] = {
	    {"none known", {}, "", "", false},
	    {"one is taken", {"/a/"}, "", "/a/", true},
	    {"two, none chosen", {"/a/", "/b/"}, "", "", false},
	    {"two, one chosen", {"/a/", "/b/"}, "/b/", "/b/", true},
	};
	add_remove_scenery_wizard w("", 0, menu);
	for (const auto& r : rows) {
		SCOPED_TRACE(r.name);
		all_skysuites = r.installations;
		dest_dir_path = r.chosen;
		wizard_screen s;
		EXPECT_EQ(w.pick->go(s), w.pick);
		EXPECT_EQ(dest_dir_path, r.dest);
		EXPECT_EQ(s.title, "Select an Skyvane Installation to Add or Remove Scenery");
		// Next leads to the scan only when a folder is set; otherwise next_step is something else.
		EXPECT_EQ(s.next_step == w.checksum, r.next_enabled);
		EXPECT_EQ(s.back_step, menu);
	}
	// A step that needs the user's choice is not skipped by Back.
	EXPECT_FALSE(w.pick->skip_back());

	// Its body edits dest_dir_path with the step's two texts.
	{
		recording_step_bodies bodies;
		w.pick->build_screen_body();
		EXPECT_EQ(bodies.body, "installation_choice");
		EXPECT_EQ(bodies.bound, &dest_dir_path);
		EXPECT_EQ(bodies.texts,
		          (std::vector<std::string>{"The installer found the following copy of Skyvane 11 to add scenery to.",
		                                    "Please select the copy of Skyvane you would like to add scenery to."}));
	}

	// A step given a path takes it and moves on by itself; Back passes over it.
	any_pick_installation given(&w, scenery_pick_installation_msgs(), "/given/");
	all_skysuites = {"/a/"};
	wizard_screen s;
	EXPECT_EQ(given.go(s), w.next_for_step(&given));
	EXPECT_EQ(dest_dir_path, "/given/");
	EXPECT_TRUE(given.skip_back());
}

TEST_F(scenery_steps, map_starts_from_the_installed_blocks)
{
	// Block folders with something in them count; an empty one does not.
	dir.mkdirs("Global Scenery/Pack A/Earth nav data/+30-090");
	dir.write("Global Scenery/Pack A/Earth nav data/+30-090/+30-090.dsf", "tile");
	dir.mkdirs("Global Scenery/Pack B/Earth nav data/-40+110");
	dir.write("Global Scenery/Pack B/Earth nav data/-40+110/x.dsf", "tile");
	dir.mkdirs("Global Scenery/Pack B/Earth nav data/+40-080");
	dest_dir_path = dir.path();
	// open rebuilds the selection from the folder, so this stale cell must be cleared.
	stg.wrl_sel[0][0] = 1;  // left from an earlier visit

	add_remove_scenery_wizard w(dir.path(), 0, nullptr);
	EXPECT_EQ(w.edit->open(), w.edit);
	int selected = 0;
	for (int x = 0; x < stg_wrl_lon_count; ++x)
		for (int y = 0; y < stg_wrl_lat_count; ++y)
			selected += stg.wrl_sel[x][y] != 0;
	// Two folders with a file count; the empty +40-080 does not. The cells fit x = (lon + 180) /
	// 10 and y = (lat + 90) / 10: +30-090 gives [9][12], -40+110 gives [29][5], and +40-080 would
	// give [10][13].
	EXPECT_EQ(selected, 2);
	EXPECT_EQ(stg.wrl_sel[9][12], 1);
	EXPECT_EQ(stg.wrl_sel[29][5], 1);
	EXPECT_EQ(stg.wrl_sel[10][13], 0);

	wizard_screen s;
	EXPECT_EQ(w.edit->go(s), w.edit);
	EXPECT_EQ(s.title, "Select Scenery");
	// With a path and force_update 0 the welcome exists, and Back goes to it past the scan and the
	// check.
	EXPECT_EQ(s.back_step, w.start);
	EXPECT_EQ(s.next_step, w.run_install);
}

TEST_F(scenery_steps, map_continue_needs_disk_space_and_asks_about_huge_downloads)
{
	dest_dir_path = dir.path();
	sim_info.source = ins_src_net_full;
	// The lambda has no captures, so it can only reach variables with static storage; these carry
	// the count and the answer in and out.
	static int s_asked;
	static bool s_change;
	set_abort_answerer([](const abort_question& q) {
		++s_asked;
		EXPECT_EQ(q.kind, question_huge_download);
		return s_change;
	});
	const struct {
		const char* name;
		double download_kb;
		uint64_t free_bytes;
		bool change_scenery;  // the answer to the large-download question
		bool next_enabled;
		bool asked;
		bool may_leave;  // check_can_close on Continue
	} rows[] = {
	    {"too little space", 1000, 1000, false, false, false, true},
	    {"ordinary download", 1000, 10000000000ull, false, true, false, true},
	    {"huge download, keep the selection", 40000000, 10000000000ull, false, true, true, true},
	    {"huge download, change the selection", 40000000, 10000000000ull, true, true, true, false},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.name);
		// Each row starts from a manifest holding only the one file in block (9, 12).
		sim_info.files.clear();
		add_scenery("Global Scenery/Pack A/Earth nav data/+30-090/big.dsf", 9, 12, r.download_kb, 4000);
		disk.set(r.free_bytes);
		s_asked = 0;
		s_change = r.change_scenery;
		add_remove_scenery_wizard w(dir.path(), 0, nullptr);
		wizard_driver d;
		d.open_first(w.edit);
		// Set after open_first, because opening the map rebuilds wrl_sel from the folder, which is
		// empty here.
		stg.wrl_sel[9][12] = 1;  // nothing is installed; the user picks the block of the file
		d.run_frame();
		EXPECT_EQ(d.screen().next_step == w.run_install, r.next_enabled);
		// Back and Cancel always may leave and never ask; only Continue asks about the download
		// size.
		EXPECT_TRUE(w.edit->check_can_close(ins_btn_back));
		EXPECT_TRUE(w.edit->check_can_close(ins_btn_cancel));
		EXPECT_EQ(s_asked, 0) << "only Continue asks";
		if (r.next_enabled) {
			// Checked only when Next is enabled. Answering "change" makes check_can_close false.
			EXPECT_EQ(w.edit->check_can_close(ins_btn_next), r.may_leave);
		}
		EXPECT_EQ(s_asked > 0, r.asked);
		if (r.asked && !r.may_leave) {
			// A real Continue press must then leave the driver on the map.
			d.press_continue();
			EXPECT_EQ(d.current(), w.edit) << "Change Scenery keeps the user on the map";
		}
	}
}

TEST_F(scenery_steps, final_messages)
{
	const std::string net = "Some of your scenery may not be usable. Please check your internet connection and try "
	                        "again, or contact Brightfold tech support for help.";
	const std::string other = "Some of your scenery may not be usable. Please try the installer again later or contact "
	                          "Brightfold tech support for help.";
	const std::string tech = "\n\n(The technical problem was: boom.)";
	const struct {
		err_code_t error;
		int fetched, deleted;
		std::string message;
	} rows[] = {
	    {err_make(1, 7), 2, 3, "There were errors while adding and removing your scenery. " + net + tech},
	    {err_make(2, 404), 2, 0, "There were errors while installing your scenery. " + other + tech},
	    {err_make(2, 404), 0, 3, "There were errors while removing your scenery. " + other + tech},
	    {err_make(1, 7), 0, 0, "There were errors while updating your scenery. " + net + tech},
	    {0, 2, 3, "Scenery has been added/removed to match your choices on the map."},
	    {0, 2, 0, "New scenery has been installed to match your choices on the map."},
	    {0, 0, 3, "Scenery has been removed to match your choices on the map."},
	    {0, 0, 0, "Your scenery has been updated to match your choices on the map."},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.message);
		// The message is built only from the error, its text and the two counts; the done step is
		// checked below against the same rows.
		EXPECT_EQ(dvd_done_scenery_message(r.error, r.error ? "boom" : "", r.fetched, r.deleted), r.message);

		add_remove_scenery_wizard w("", 0, menu);
		dest_dir_path = "/Apps/Sim/";
		// The done step reads its counts from stg and its error from the wizard, so they are set
		// before open.
		stg.install_file_count = r.fetched;
		stg.delete_file_count = r.deleted;
		w.error_code = r.error;
		w.error_text = r.error ? "boom" : "";
		EXPECT_EQ(w.done->open(), w.done);
		const wizard_screen s =
		    final_screen(w.done, "Finished Adding/Removing Scenery", r.message, menu, "Back returns to the menu");
		if (r.error) {
			EXPECT_TRUE(s.choice_steps.empty());
			// After a failure the step builds no update, and the final screen offers no choices.
			EXPECT_EQ(w.done->update, nullptr) << "no follow-on update after a failure";
		} else {
			ASSERT_NE(w.done->update, nullptr);
			EXPECT_EQ(s.choice_labels, (std::vector<std::string>{"Check for Updates", "Run Skyvane Now"}));
			EXPECT_EQ(s.choice_steps, (std::vector<wizard_func*>{w.done->update->steps.front(), wiz_target_run_sim}));
		}
		// close clears the wizard's error code and text, so a later visit starts clean.
		w.done->close();
		EXPECT_EQ(w.error_code, 0);
		EXPECT_EQ(w.error_text, "");
	}
}

TEST_F(scenery_steps, final_step_builds_the_follow_on_update)
{
	// Started by main on a demo: straight into the update, whose Back leads nowhere.
	add_remove_scenery_wizard demo("/Apps/Demo/", 1, nullptr);
	dest_dir_path = "/Apps/Demo/";
	// On the demo, opening the final step builds the update and returns its first step, so the
	// demo's final screen is never shown.
	wizard_func* next = demo.done->open();
	ASSERT_NE(demo.done->update, nullptr);
	EXPECT_EQ(next, demo.done->update->steps.front());
	EXPECT_EQ(demo.done->update->install_path, "/Apps/Demo/");
	// The parent comes from the scenery wizard, nullptr here, so the update's Back has nowhere to
	// go.
	EXPECT_EQ(demo.done->update->parent, nullptr);
	wizard_screen s;
	demo.done->go(s);
	EXPECT_EQ(s.back_step, nullptr) << "started by main: Back disabled";

	// From the menu: the update's parent is the menu, and every visit builds it for the folder
	// then being worked on.
	add_remove_scenery_wizard w("", 0, menu);
	dest_dir_path = "/a/";
	// From the menu, open returns the done step itself, which then offers the update as a choice.
	EXPECT_EQ(w.done->open(), w.done);
	EXPECT_EQ(w.done->update->parent, menu);
	dest_dir_path = "/b/";
	// A new open rebuilds the update for the current dest_dir_path instead of reusing the "/a/"
	// one.
	EXPECT_EQ(w.done->open(), w.done);
	EXPECT_EQ(w.done->update->install_path, "/b/");
	// The update already has its folder, so it builds no step to choose one.
	EXPECT_EQ(w.done->update->pick_dest, nullptr);

	// Driven: the demo's last install frame opens the update's welcome instead of the final screen.
	wizard_driver d;
	dest_dir_path = "/Apps/Demo/";
	// open_first follows the step that open returns, so the driver lands on the update's welcome.
	d.open_first(demo.done);
	ASSERT_NE(d.current(), nullptr);
	EXPECT_EQ(d.current(), demo.done->update->steps.front());
	EXPECT_EQ(d.current()->name, "Main Menu - Web Update");
}

}  // namespace
