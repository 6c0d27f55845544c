// The two menus in process: their rows and targets, Back from a chosen flow, the DVD set picked
// up while the existing-installation menu is shown, and the scenery flow from the menu with two
// installations to choose from (against a loopback mirror).
#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/flows/menu/main_menu_existing_install_wizard.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/pick_run_sim.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/wizard/wizard_driver.h"
#include "app/recording_step_bodies.h"
#include "app/steps_fixture.h"
#include "support/fake_disk_space.h"
#include "support/private_registry.h"
#include "engine/readers/dvd_directory_reader.h"
#include "engine/registry/install_registry.h"
#include "core/platform/window/WIN_app.h"
#include "support/zip_maker.h"

namespace {

// Builds on release_test: DVD lookup is faked through hooks that count calls and return
// s_disc_root (empty means no disc), and the state_guard puts the hooks and all_skysuites back
// afterwards.
struct menu_test : release_test {
	void SetUp() override
	{
		release_test::SetUp();
		dir.mkdirs("dvdtmp");
		s_dvd_temp = dir / "dvdtmp/";
		s_disc_root.clear();
		s_locates = 0;
		// A captureless lambda is stored in the hook, so the counter and disc root live in static
		// inline members.
		dvd_locate_fn = [](const std::string&) {
			++s_locates;
			return s_disc_root;
		};
		dvd_temp_path_fn = [] { return s_dvd_temp; };
		sim_info.clear();
		// Cleared both here and in TearDown, so a test that raises the new-disc flag cannot leak
		// it into the next.
		g_new_disc_flag = 0;
		dest_dir_path.clear();
	}
	void TearDown() override
	{
		g_new_disc_flag = 0;
		release_test::TearDown();
	}
	// An installation folder in the registry.
	std::string install(const std::string& name)
	{
		dir.mkdirs(name);
		// Registered with a trailing slash, and the same path is returned for comparison with
		// dest_dir_path.
		UTL_register_skyvane(dir / (name + "/"));
		return dir / (name + "/");
	}
	// Runs frames until the current step is target; false after the bound.
	static bool frames_until(wizard_driver& d, wizard_func* target, int seconds = 30)
	{
		// Polls every 2 ms up to the bound; the check after wait_until also catches a target
		// reached on the final frame.
		return wait_until(
		           [&] {
			if (d.current() == target)
				return true;
			d.run_frame();
			return false;
		           },
		           std::chrono::seconds(seconds), std::chrono::milliseconds(2)) ||
		    d.current() == target;
	}

	static inline std::string s_dvd_temp, s_disc_root;
	static inline int s_locates = 0;
	private_registry prefs{dir / "prefs/"};
	state_guard<dvd_locate_fn_t, dvd_temp_path_fn_t, std::vector<std::string>> saved_hooks{
	    dvd_locate_fn, dvd_temp_path_fn, all_skysuites};
	fake_disk_space disk{100000000000ull, 100000000000ull};
};

TEST_F(menu_test, brand_new_menu_offers_the_demo_and_the_purchase)
{
	main_menu_brand_new_wizard w;
	// The brand-new menu collection holds only its menu step; both flows hang off it as children.
	ASSERT_EQ(w.steps.size(), 1u);
	EXPECT_EQ(w.menu->title + "|" + w.menu->name, "Welcome|Main Menu - No Existing Installation");
	EXPECT_EQ(w.full_install->parent, w.menu);
	EXPECT_EQ(w.full_install->from_menu, 1);
	EXPECT_EQ(w.demo_install->parent, w.menu);

	wizard_screen s;
	// go returns the menu itself: with no Back or Continue, only a row moves on.
	EXPECT_EQ(w.menu->go(s), w.menu);
	EXPECT_EQ(s.title, "Skyvane 11 Installer");
	EXPECT_EQ(s.message, "Welcome to Skyvane 11. This installer will guide you through the process of installing "
	                     "Skyvane.\n\nWhat would you like to install?");
	EXPECT_EQ(s.back_step, nullptr);
	EXPECT_EQ(s.next_step, nullptr);
	EXPECT_EQ(s.show_settings, 1);
	EXPECT_EQ(s.choice_labels,
	          (std::vector<std::string>{"Install a Free Demo of Skyvane", "Install an Skyvane Product Purchase"}));
	EXPECT_EQ(s.choice_steps,
	          (std::vector<wizard_func*>{w.demo_install->steps.front(), w.full_install->steps.front()}));
}

TEST_F(menu_test, existing_menu_rows_lead_to_their_flows_and_back)
{
	install("one");
	install("two");
	main_menu_existing_install_wizard w;
	EXPECT_EQ(w.menu->title + "|" + w.menu->name, "Welcome|Main Menu - Existing Full Installation");
	EXPECT_EQ(w.update->install_path, "");
	EXPECT_EQ(w.scenery->install_path, "");
	EXPECT_EQ(w.second_copy->from_menu, 1);

	// Cleared first, so the size of 2 proves that opening the menu read the registry again.
	all_skysuites.clear();
	wizard_driver d;
	d.open_first(w.menu);
	EXPECT_EQ(all_skysuites.size(), 2u) << "opening the menu reads the registry";
	d.run_frame();
	const wizard_screen& s = d.screen();
	EXPECT_EQ(s.title, "Skyvane 11 Installer/Updater");
	EXPECT_EQ(s.message, "You already have Skyvane 11 installed on this computer. What would you like to do?");
	EXPECT_EQ(s.back_step, nullptr);
	EXPECT_EQ(s.next_step, nullptr);
	EXPECT_EQ(s.show_settings, 1);
	EXPECT_EQ(s.choice_labels, (std::vector<std::string>{"Run Skyvane Now", "Add or Remove Scenery", "Update Skyvane",
	                                                     "Install a Second Copy of Skyvane"}));

	const wizard_collection* flows[] = {w.run_sim, w.scenery, w.update, w.second_copy};
	// For each row: the press lands on the flow's first step, whose Back leads to the menu, and
	// the assertion at the top checks the previous round really returned there.
	for (int row = 0; row < 4; ++row) {
		SCOPED_TRACE(row);
		ASSERT_EQ(d.current(), w.menu);
		d.run_frame();
		EXPECT_EQ(d.screen().choice_steps[row], flows[row]->steps.front());
		EXPECT_EQ(flows[row]->parent, w.menu);
		d.press_choice(row);
		ASSERT_EQ(d.current(), flows[row]->steps.front());
		d.run_frame();
		EXPECT_EQ(d.screen().back_step, w.menu) << "Back from the first step of the flow returns to the menu";
		d.press_back();
		EXPECT_EQ(d.current(), w.menu);
	}
}

TEST_F(menu_test, disc_inserted_while_the_menu_is_shown_serves_the_second_copy)
{
	// A disc with a version file at its root and a zipped directory listing of one file inside the
	// set's folder.
	dir.mkdirs("disc/Skyvane 11 DVD");
	dir.write("disc/dvd_version.txt", "I\n1100 version\nDVD\nSkyvane 11 DVD Set\n\nVERSION Skyvane 11 DVD\n");
	ASSERT_TRUE(
	    write_zip_file(dir / "disc/Skyvane 11 DVD/directory.txt.zip",
	                   {{"directory.txt", "I\n1100 version\nINSTALLER\n"
	                                      "FILE 0 0 0 0 0 0 1 4 d41d8cd98f00b204e9800998ecf8427e Resources/a.txt\n"}}));
	install("one");
	main_menu_existing_install_wizard w;
	wizard_driver d;
	d.open_first(w.menu);
	for (int i = 0; i < 3; ++i)
		d.run_frame();
	// With no disc root, the lookup runs once per frame.
	EXPECT_EQ(s_locates, 3) << "no disc: looked for every frame";
	EXPECT_EQ(sim_info.source, ins_src_none);

	s_disc_root = dir / "disc/";
	// Raising the flag as if a new disc had been inserted; the next frame clears it and reads the
	// disc.
	g_new_disc_flag = 1;
	d.run_frame();
	EXPECT_EQ(g_new_disc_flag, 0);
	EXPECT_EQ(sim_info.source, ins_src_dvd);
	EXPECT_EQ(sim_info.install_name, "Skyvane 11 DVD");
	ASSERT_EQ(sim_info.files.size(), 1u);
	const int found_after = s_locates;
	d.run_frame();
	EXPECT_EQ(s_locates, found_after) << "a disc set once read is kept";

	d.press_choice(3);
	ASSERT_NE(d.current(), nullptr);
	EXPECT_EQ(d.current()->owner, w.second_copy);
	// With the disc already read, the second-copy flow starts on a step other than get_info.
	EXPECT_NE(d.current(), w.second_copy->get_info) << "the disc is the source: no network fetch";
	EXPECT_EQ(sim_info.source, ins_src_dvd);
}

TEST_F(menu_test, unreadable_disc_is_read_again_only_after_a_new_disc)
{
	dir.mkdirs("disc");
	// The version file is readable but is not a disc set, so the read fails.
	dir.write("disc/dvd_version.txt", "I\n1100 version\nNOT A DISC\n");
	s_disc_root = dir / "disc/";
	install("one");
	main_menu_existing_install_wizard w;
	wizard_driver d;
	d.open_first(w.menu);
	for (int i = 0; i < 5; ++i)
		d.run_frame();
	// A failed read is not retried every frame: one lookup over five frames.
	EXPECT_EQ(s_locates, 1);
	EXPECT_EQ(sim_info.source, ins_src_none);
	EXPECT_EQ(sim_info.dvd_root, "") << "nothing of the failed read is left for the flows";
	EXPECT_TRUE(sim_info.dvd_info_lines.empty());

	// The new-disc flag allows exactly one more read over the next two frames.
	g_new_disc_flag = 1;
	d.run_frame();
	d.run_frame();
	EXPECT_EQ(s_locates, 2);

	// Coming back to the menu tries once more.
	d.press_choice(2);
	d.run_frame();
	d.press_back();
	ASSERT_EQ(d.current(), w.menu);
	d.run_frame();
	EXPECT_EQ(s_locates, 3);
}

TEST_F(menu_test, scenery_from_the_menu_asks_which_installation)
{
	// The release has two scenery tiles; installation "two" holds only the second.
	make_release({{"Resources/a.txt", "alpha"},
	              {"Global Scenery/Pack A/Earth nav data/+30-090/+30-090.dsf", "tile one"},
	              {"Global Scenery/Pack A/Earth nav data/+40-080/+40-080.dsf", "tile two"}});
	install("one");
	const std::string two = install("two");
	dir.mkdirs("two/Global Scenery/Pack A/Earth nav data/+40-080");
	dir.write("two/Global Scenery/Pack A/Earth nav data/+40-080/+40-080.dsf", "tile two");

	main_menu_existing_install_wizard w;
	wizard_driver d;
	d.open_first(w.menu);
	d.run_frame();
	d.press_choice(1);
	// The scenery flow fetches its manifest before the pick step, so frames must run until it
	// arrives.
	ASSERT_TRUE(frames_until(d, w.scenery->pick)) << "the manifest fetch did not finish";
	{
		// While in scope, recording_step_bodies captures the body name and its texts, and
		// build_screen_body returns nullptr.
		recording_step_bodies bodies;
		EXPECT_EQ(d.current()->build_screen_body(), nullptr);
		EXPECT_EQ(bodies.body, "installation_choice");
		EXPECT_EQ(bodies.texts.size(), 2u);
	}
	EXPECT_EQ(all_skysuites.size(), 2u) << "both installations are offered";
	// Without a pick, Continue stays disabled, and pressing it leaves the step unchanged every
	// time.
	for (int i = 0; i < 3; ++i) {
		d.run_frame();
		EXPECT_EQ(d.screen().next_step, nullptr) << "Continue stays disabled until one is picked";
		d.press_continue();
		EXPECT_EQ(d.current(), w.scenery->pick);
	}
	EXPECT_EQ(d.screen().back_step, w.menu);

	dest_dir_path = two;  // what the body does when the user picks the second one
	d.run_frame();
	// Once a destination is set, Continue leads to the checksum step, which scans before the edit
	// step.
	EXPECT_EQ(d.screen().next_step, w.scenery->checksum);
	d.press_continue();
	ASSERT_TRUE(frames_until(d, w.scenery->edit)) << "the scan did not finish";
	EXPECT_EQ(stg.wrl_sel[10][13], 1) << "the map shows the picked installation's scenery";
	EXPECT_EQ(stg.wrl_sel[9][12], 0);
	d.run_frame();
	// Back from the map editor returns to the installation pick, not to the menu.
	EXPECT_EQ(d.screen().back_step, w.scenery->pick);
}

}  // namespace
