// The full install and demo install wizards' own steps in process: step lists, the welcome
// step's disc handling, the map's disk-space and large-download rules, the final screens.
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "app/final_screen.h"
#include "engine/readers/dvd_directory_reader.h"
#include "engine/registry/install_registry.h"
#include "engine/product/sim_info.h"
#include "engine/product/vendor_hosts.h"
#include "core/platform/window/WIN_app.h"
#include "core/shell/settings/stg.h"
#include "support/fake_disk_space.h"
#include "support/model_guard.h"
#include "support/private_registry.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"
#include "support/state_guard.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts from the same globals: an empty sim_info, a destination under the scratch
// folder, no disc located and no disc-arrival flag; the guard members put the model and the disc
// hooks back when the test ends.
struct full_install_steps : ::testing::Test {
	void SetUp() override
	{
		sim_info.clear();
		set_install_filter(1, 1, 1);
		stg.target_os = 3;
		dest_dir_path = dir / "Skyvane 11/";
		dir.mkdirs("temp");
		s_dir = dir.path();
		// These hooks capture nothing, so they reach the scratch folder and the disc through the
		// static members below; setting s_disc later changes what every later locate call returns.
		dvd_temp_path_fn = [] { return s_dir + "temp/"; };
		dvd_locate_fn = [](const std::string&) { return s_disc; };
		s_disc.clear();
		g_new_disc_flag = 0;
	}
	void TearDown() override
	{
		// The large-download test installs a static answerer; clearing it keeps a later test from
		// getting its canned answers.
		set_abort_answerer(nullptr);
		g_new_disc_flag = 0;
	}
	// A manifest file missing from the destination, so the plan fetches it.
	static void add_missing(const std::string& path, double download_kb, double disk_kb)
	{
		sim_info_add_missing(path, download_kb, disk_kb);
	}
	// A disc in a scratch folder: its description and zipped manifest.
	void burn_disc(const std::string& folder, const std::string& install_name, const std::string& manifest)
	{
		dir.mkdirs(folder + install_name);
		dir.write(folder + "dvd_version.txt", "I\n1100 version\nDVD\n\nVERSION " + install_name + "\n");
		ASSERT_TRUE(
		    write_zip_file(dir / (folder + install_name + "/directory.txt.zip"), {{"directory.txt", manifest}}));
	}
	// Each entry is "title|name" in step order, so a changed, added or reordered step shows up in
	// one comparison.
	static std::vector<std::string> titles(const wizard_collection& w)
	{
		std::vector<std::string> out;
		for (wizard_func* s : w.steps)
			out.push_back(s->title + "|" + s->name);
		return out;
	}

	// Static because the hook lambdas in SetUp cannot capture the fixture.
	static inline std::string s_dir, s_disc;
	model_guard saved_model;
	state_guard<dvd_locate_fn_t, dvd_temp_path_fn_t> saved_hooks{dvd_locate_fn, dvd_temp_path_fn};
	// Plenty of free space, so the map's Continue stays on unless a test lowers it with disk.set.
	fake_disk_space disk{100000000000ull};
	scratch_dir dir;
	// Declared after dir because its folder lies inside it: it is built after dir and torn down
	// before it.
	private_registry prefs{dir / "prefs/"};
};

// A single well-formed FILE entry for a.txt. The unreadable disc below differs only in its last
// two fields, a bad hash and a path that climbs out of the folder.
const std::string good_manifest =
    "I\n1100 version\nINSTALLER\n\nFILE 0 0 0 0 0 0 1.000 1.000 0123456789abcdef0123456789abcdef a.txt\n";

TEST_F(full_install_steps, step_lists)
{
	// A second argument of 0 builds the flow that main starts, with the welcome step first. With
	// 1, as from_menu shows, there is no start step and the flow has six steps that begin at the
	// network step.
	full_install_wizard from_main(nullptr, 0);
	EXPECT_EQ(titles(from_main),
	          (std::vector<std::string>{"Welcome|Main Menu - DVD", "Check Servers|Get Installation Info from Internet",
	                                    "Pick Destination|Pick Installation", "License|EULA",
	                                    "Select Scenery|DVD Scenery Selection", "Install|Run Install",
	                                    "Finish|DVD Installation Complete"}));
	EXPECT_EQ(from_main.pick->demo, 0);
	EXPECT_EQ(from_main.pick->require_space, 0);

	wizard_collection menu(nullptr);
	full_install_wizard from_menu(menu.parent, 1);
	EXPECT_EQ(from_menu.start, nullptr);
	ASSERT_EQ(from_menu.steps.size(), 6u);
	EXPECT_EQ(from_menu.steps.front(), from_menu.get_info);
	EXPECT_EQ(from_menu.get_info->full, true);
	EXPECT_EQ(from_menu.get_info->beta_allowed, false);

	demo_install_wizard demo(nullptr);
	// The demo asks for the licence first and has no scenery map; its pick step, unlike the full
	// install's, requires free space.
	EXPECT_EQ(titles(demo),
	          (std::vector<std::string>{"License|EULA", "Check Servers|Get Installation Info from Internet",
	                                    "Pick Destination|Pick Installation", "Install|Run Install",
	                                    "Finish|Finished Demo Installation"}));
	EXPECT_TRUE(demo.get_info->demo);
	EXPECT_FALSE(demo.get_info->full);
	EXPECT_FALSE(demo.get_info->beta_allowed);
	EXPECT_EQ(demo.pick->demo, 1);
	EXPECT_EQ(demo.pick->require_space, 1);
}

TEST_F(full_install_steps, welcome_reads_the_disc_and_an_unreadable_one_is_no_source)
{
	burn_disc("good/", "Skyvane 11.00 DVD", good_manifest);
	burn_disc("bad/", "Skyvane 11.00 DVD", "I\n1100 version\nINSTALLER\n\nFILE 0 0 0 0 0 0 1.000 1.000 x ../escape\n");
	full_install_wizard w(nullptr, 0);
	const std::string plain = "Welcome to the Skyvane 11 Installer. This installer will guide you through the process "
	                          "of installing Skyvane 11.";
	const std::string named = "Welcome to the Skyvane 11 Installer. This installer will guide you through the process "
	                          "of installing Skyvane 11.00 DVD.";
	const struct {
		const char* name;
		const char* disc;  // folder of the disc in the drive, "" for none
		bool new_disc;     // a disc arrived before this frame
		const std::string& message;
		ins_data_src source;
		bool network_step_skipped;
	} frames[] = {
	    {"no disc", "", false, plain, ins_src_none, false},
	    {"unreadable disc", "bad/", true, plain, ins_src_none, false},
	    {"not read again without a new disc", "good/", false, plain, ins_src_none, false},
	    {"a good disc arrives", "good/", true, named, ins_src_dvd, true},
	    {"disc taken out and put back in", "good/", true, named, ins_src_dvd, true},
	};
	// All frames run in order on one open welcome step, so each frame sees what the frames before
	// it left.
	ASSERT_EQ(w.start->open(), w.start);
	for (const auto& f : frames) {
		SCOPED_TRACE(f.name);
		// An empty s_disc means the locate hook finds no disc.
		s_disc = *f.disc ? dir / f.disc : "";
		// The welcome step reads a disc only when this flag is set, and it clears the flag on
		// every frame. That is why frame three, with a good disc but no flag, still shows the
		// plain message.
		g_new_disc_flag = f.new_disc;
		wizard_screen s;
		EXPECT_EQ(w.start->go(s), w.start);
		EXPECT_EQ(g_new_disc_flag, 0);
		EXPECT_EQ(s.title, "Skyvane 11 Installer/Updater");
		EXPECT_EQ(s.message, f.message);
		EXPECT_EQ(s.next_step, w.get_info);
		EXPECT_EQ(s.back_step, nullptr);
		EXPECT_EQ(s.show_settings, 1);
		EXPECT_EQ(sim_info.source, f.source);
		// Once a disc set is read, the network step's open jumps straight to Pick Destination.
		EXPECT_EQ(w.get_info->open() == w.pick, f.network_step_skipped);
	}
}

TEST_F(full_install_steps, network_step_is_skipped_only_for_a_disc_set_that_was_read)
{
	// As main's scan leaves them: a disc whose manifest failed to read is marked but has version 0.
	const struct {
		ins_data_src source;
		int version;
		bool skipped;
	} cases[] = {
	    {ins_src_dvd, 1100, true}, {ins_src_dvd, 0, false}, {ins_src_none, 0, false}, {ins_src_net_full, 1100, false}};
	full_install_wizard w(nullptr, 1);
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << c.source << "/" << c.version);
		sim_info.source = c.source;
		sim_info.version = c.version;
		EXPECT_EQ(w.get_info->open() == w.pick, c.skipped);
		// Closing after each open lets the next case open the step afresh.
		w.get_info->close();
	}
}

TEST_F(full_install_steps, map_continue_needs_the_space_of_the_selection)
{
	const struct {
		uint64_t free_bytes;
		bool enabled;
	} cases[] = {{100000000000ull, true}, {5000001, true}, {5000000, false}, {1000, false}};
	add_missing("Resources/big.bin", 1000, 5000);
	full_install_wizard w(nullptr, 1);
	ASSERT_EQ(w.scenery->open(), w.scenery);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.free_bytes);
		disk.set(c.free_bytes);
		wizard_screen s;
		EXPECT_EQ(w.scenery->go(s), w.scenery);
		EXPECT_EQ(s.title, "Select Scenery");
		EXPECT_EQ(s.next_step == w.run_install, c.enabled);
		// A disabled Continue is wiz_target_none, not a null step.
		EXPECT_EQ(s.next_step == wiz_target_none, !c.enabled);
		EXPECT_EQ(s.back_step, w.eula);
	}
}

TEST_F(full_install_steps, large_network_download_asks_before_leaving_the_map)
{
	const struct {
		const char* name;
		ins_data_src source;
		double download_kb;
		ins_btn_type button;
		bool answer_change;  // the answer: "Change Scenery"
		bool asked;
		bool leaves;
	} cases[] = {
	    {"change scenery keeps the map", ins_src_net_full, 31457280, ins_btn_next, true, true, false},
	    {"continue install leaves", ins_src_net_full, 31457280, ins_btn_next, false, true, true},
	    {"just below", ins_src_net_full, 31457279, ins_btn_next, true, false, true},
	    {"disc set", ins_src_dvd, 40000000, ins_btn_next, true, false, true},
	    {"back is not asked", ins_src_net_full, 40000000, ins_btn_back, true, false, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Cleared for each case so that add_missing does not pile up files from earlier cases.
		sim_info.clear();
		sim_info.source = c.source;
		add_missing("Global Scenery/huge.dsf", c.download_kb, 4096);
		full_install_wizard w(nullptr, 1);
		ASSERT_EQ(w.scenery->open(), w.scenery);
		// Static because set_abort_answerer takes a lambda that captures nothing; they are reset
		// for each case.
		static int asked;
		static bool change;
		static std::string title;
		asked = 0;
		change = c.answer_change;
		title.clear();
		set_abort_answerer([](const abort_question& q) {
			++asked;
			title = q.title;
			// Returning true picks "Change Scenery", so check_can_close refuses to leave the map.
			return change;
		});
		EXPECT_EQ(w.scenery->check_can_close(c.button), c.leaves);
		EXPECT_EQ(asked, c.asked ? 1 : 0);
		if (c.asked) {
			EXPECT_EQ(title, "LONG INSTALLATION TIME EXPECTED");
		}
	}
}

TEST_F(full_install_steps, failed_scan_of_the_destination_goes_to_the_final_step)
{
	// A folder where the manifest has a file: the scan cannot read it.
	dir.mkdirs("Skyvane 11/a.txt/inner");
	add_missing("a.txt", 1, 4);
	full_install_wizard w(nullptr, 1);
	// A failed scan skips the rest of the flow: open sends it to the final step with the error
	// code and text set.
	EXPECT_EQ(w.scenery->open(), w.done);
	EXPECT_NE(w.error_code, 0u);
	EXPECT_FALSE(w.error_text.empty());
	wizard_screen s;
	w.done->open();
	w.done->go(s);
	EXPECT_EQ(s.message.rfind("There was a problem installing Skyvane 11.", 0), 0u) << s.message;
	EXPECT_TRUE(s.choice_steps.empty());
}

TEST_F(full_install_steps, final_screen)
{
	const std::string support = vendor_support_email();
	const struct {
		const char* name;
		int from_menu;
		ins_data_src source;
		err_code_t error;
		std::string message;
		std::vector<std::string> rows;
	} cases[] = {
	    {"disc set", 0, ins_src_dvd, 0, "Installation was successful.", {"Check for Updates", "Run Skyvane Now"}},
	    {"network", 1, ins_src_net_full, 0, "Installation was successful.", {"Run Skyvane Now"}},
	    {"network error",
	     1,
	     ins_src_net_full,
	     err_make(1, 7),
	     "There was a problem installing Skyvane 11. Please check your internet connection and try again, or "
	     "contact Brightfold tech support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     {}},
	    {"other error",
	     0,
	     ins_src_dvd,
	     err_make(4, 28),
	     "There was a problem installing Skyvane 11. Please try the installer again later or contact Brightfold "
	     "tech support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     {}},
	};
	wizard_collection menu(nullptr);
	// The menu flows take this step as their parent; Back after a failed menu install must lead to
	// it.
	wizard_func* menu_step = menu.add_step(new any_pick_install(&menu, 0, 0, any_pick_install_msgs()));
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		sim_info.source = c.source;
		full_install_wizard w(c.from_menu ? menu_step : nullptr, c.from_menu);
		w.error_code = c.error;
		w.error_text = c.error ? "boom" : "";
		dest_dir_path = "/Apps/Sim A/";
		ASSERT_EQ(w.done->open(), w.done);
		// The update flow is built only when there is no error.
		EXPECT_EQ(w.done->update_wizard != nullptr, c.error == 0);
		// Back from a failure goes to the menu of a menu flow (its network step would fail again at
		// once) or to the start of a disc install; a successful install has no Back.
		wizard_func* back = !c.error ? wiz_target_none : c.from_menu ? menu_step : w.steps.front();
		const wizard_screen s = final_screen(w.done, "Finished Installing Skyvane", c.message, back,
		                                     c.error ? "Back after a failure" : "no Back after a success");
		EXPECT_EQ(s.choice_labels, c.rows);
		if (!c.rows.empty()) {
			EXPECT_EQ(s.choice_steps.back(), wiz_target_run_sim);
		}
		// Only the disc-set success has two rows. The update it offers is built for the
		// destination the install used, and its parent is the first step of this flow.
		if (c.rows.size() == 2) {
			net_update_wizard* u = w.done->update_wizard;
			EXPECT_EQ(s.choice_steps[0], u->steps.front());
			EXPECT_EQ(u->install_path, "/Apps/Sim A/");
			EXPECT_EQ(u->parent, w.steps.front());
		}
		// Closing the final step clears the error, so the next visit starts clean.
		w.done->close();
		EXPECT_EQ(w.error_code, 0u);
		EXPECT_TRUE(w.error_text.empty());
	}
}

TEST_F(full_install_steps, final_screen_rebuilds_the_update_for_the_new_destination)
{
	sim_info.source = ins_src_dvd;
	full_install_wizard w(nullptr, 0);
	dest_dir_path = "/Apps/First/";
	w.done->open();
	dest_dir_path = "/Apps/Second/";
	// Each successful open rebuilds the update for the current dest_dir_path, so the second open
	// must replace the first path.
	w.done->open();
	ASSERT_NE(w.done->update_wizard, nullptr);
	EXPECT_EQ(w.done->update_wizard->install_path, "/Apps/Second/");
	wizard_screen s;
	w.done->go(s);
	ASSERT_EQ(s.choice_steps.size(), 2u);
	EXPECT_EQ(s.choice_steps[0], w.done->update_wizard->steps.front());

	// A failed visit keeps the update of the last good one.
	net_update_wizard* kept = w.done->update_wizard;
	// With an error set, open leaves update_wizard alone, and the screen would offer no update
	// rows.
	w.error_code = err_make(7, 1);
	w.done->open();
	EXPECT_EQ(w.done->update_wizard, kept);
}

TEST_F(full_install_steps, demo_final_screen_has_no_back)
{
	const std::string support = vendor_support_email();
	const struct {
		const char* name;
		err_code_t error;
		std::string message;
		bool fly_row;
	} cases[] = {
	    {"installed", 0, "The Skyvane 11 Demo has finished installing at: /Apps/Demo/.", true},
	    {"network error", err_make(1, 7),
	     "There was a problem installing the Skyvane 11 Demo. Please check your internet connection and try "
	     "again, or contact Brightfold tech support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     false},
	    {"other error", err_make(2, 404),
	     "There was a problem installing the Skyvane 11 Demo. Please try the demo installer again later or "
	     "contact Brightfold tech support for help.\n\n(The technical problem was: boom.)",
	     false},
	};
	wizard_collection menu(nullptr);
	wizard_func* menu_step = menu.add_step(new any_pick_install(&menu, 0, 0, any_pick_install_msgs()));
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		demo_install_wizard w(menu_step);
		w.error_code = c.error;
		w.error_text = c.error ? "boom" : "";
		dest_dir_path = "/Apps/Demo/";
		// Back is null in every case, success or failure. In these cases the support address
		// appears only with the network error wording.
		const wizard_screen s = final_screen(w.done, "Finished Web Demo Install", c.message, nullptr);
		ASSERT_NO_FATAL_FAILURE(expect_only_fly_row(s, c.fly_row ? "Fly Skyvane 11 Now" : nullptr));
		w.done->close();
		EXPECT_EQ(w.error_code, 0u);
		// Back from the licence step returns to the menu.
		wizard_screen first;
		// The demo's first step is the licence, and its Back leads to the menu step that was
		// passed to the constructor.
		w.eula->go(first);
		EXPECT_EQ(first.back_step, menu_step);
	}
}

}  // namespace
