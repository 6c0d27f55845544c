// The window's step bodies without a window: the location body writes typed names and folders
// into its step (which then shows what it makes of them), "Change Destination" tells a missing
// folder chooser from a cancelled one, a missing desktop folder starts the step at home, and
// "Find It" finds the installation around a folder chosen inside it.
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/screens/bodies/ins_ui_eula.h"
#include "app/Installer-f/screens/bodies/ins_ui_pick_dest.h"
#include "app/Installer-f/screens/bodies/ins_ui_pick_install.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/steps_fixture.h"
#include "core/base/files/file_ops.h"
#include "core/platform/window/WIN_app.h"
#include "engine/registry/install_registry.h"
#include "support/state_guard.h"
#include "support/wait_until.h"

#include <sys/stat.h>

#include <functional>

namespace {

// The first entry is the default folder name seen in the messages below; the last two are the
// words disk_space_text picks between in the disk-space test.
const any_pick_install_msgs k_msgs{"Skyvane 11", "Please pick a name for your Skyvane 11 installation.",
                                   "Pick a folder.", "Enough.", "Not enough."};

// Each test gets a scratch home holding a desktop folder and an empty bin, with HOME,
// XDG_DESKTOP_DIR and PATH pointed there.
struct location_body : ::testing::Test {
	void SetUp() override
	{
		sim_info.clear();
		sim_info.install_name = "Skyvane 11 Final";
		dir.mkdirs("home/desk");
		dir.mkdirs("bin");
		env.set("HOME", (dir / "home").c_str());
		env.set("XDG_DESKTOP_DIR", (dir / "home/desk").c_str());
		env.set("PATH", (dir / "bin").c_str());  // no folder chooser unless a test puts one there
	}
	// The disk-space test replaces disk_space_reader, so it is put back to the real reader after
	// every test.
	void TearDown() override { disk_space_reader = get_free_space; }

	// A stand-in chooser: a zenity that prints out and exits with status.
	void fake_zenity(const std::string& out, int status)
	{
		dir.write("bin/zenity", "#!/bin/sh\nprintf '%s\\n' '" + out + "'\nexit " + std::to_string(status) + "\n");
		// Mode 0755 lets the script be found and run through PATH, which holds only the scratch
		// bin.
		chmod((dir / "bin/zenity").c_str(), 0755);
	}
	// Runs the step on a fresh screen and returns the message it set; the loop below relies on
	// this also bringing step->recheck back to 0, as the check after the first call shows.
	std::string message()
	{
		wizard_screen s;
		step->go(s);
		return s.message;
	}

	scratch_dir dir;
	env_guard env;
	model_guard saved_model;
	step_wizard w;
	any_pick_install* step = nullptr;
};

// The starting folder is chosen when the step is built, so the second half builds a new step after
// restoring the desktop folder instead of reusing the first one.
TEST_F(location_body, a_missing_desktop_folder_starts_at_home)
{
	env.set("XDG_DESKTOP_DIR", (dir / "home/gone").c_str());
	step = w.finish(new any_pick_install(&w, 0, 0, k_msgs));
	// The desktop folder named in XDG_DESKTOP_DIR does not exist, so the step falls back to HOME,
	// with a trailing slash added.
	EXPECT_EQ(step->parent_folder, dir / "home/");
	step->open();
	EXPECT_EQ(message(), "The installer will create the folder “Skyvane 11” inside the folder “" + dir / "home/" + ".”");

	env.set("XDG_DESKTOP_DIR", (dir / "home/desk").c_str());
	any_pick_install on_desk(&w, 0, 0, k_msgs);
	EXPECT_EQ(on_desk.parent_folder, dir / "home/desk/");
}

TEST_F(location_body, typed_name_and_folder_reach_the_step_and_its_message)
{
	step = w.finish(new any_pick_install(&w, 0, 0, k_msgs));
	step->open();
	ins_ui_pick_install body(step);
	message();
	EXPECT_EQ(step->recheck, 0);

	// Rows run in order and build on each other: the name stays "My Sky" while only the folder
	// changes. "~/desk" expands against HOME and, being the desktop, adds the desktop note. The
	// relative "games" is kept as "games/" and reported missing. The typed "a:b" reads back as
	// "a/b" and is stored as the name, which the message then rejects.
	const struct {
		int id;
		std::string typed, shown_back, parent, name, message;
	} cases[] = {
	    {ins_ui_pick_install::id_name, "My Sky", "My Sky", dir / "home/desk/", "My Sky",
	     "The installer will create the folder “My Sky” inside the folder “" + dir / "home/desk/" +
	         ".”\n\n(The folder My Sky will appear on your desktop.)"},
	    {ins_ui_pick_install::id_parent, dir / "home", dir / "home", dir / "home/", "My Sky",
	     "The installer will create the folder “My Sky” inside the folder “" + dir / "home/" + ".”"},
	    {ins_ui_pick_install::id_parent, "~/desk", "~/desk", dir / "home/desk/", "My Sky",
	     "The installer will create the folder “My Sky” inside the folder “" + dir / "home/desk/" +
	         ".”\n\n(The folder My Sky will appear on your desktop.)"},
	    {ins_ui_pick_install::id_parent, dir / "nowhere", dir / "nowhere", dir / "nowhere/", "My Sky",
	     "There is no folder “" + dir / "nowhere/" + "” on this computer. Please pick a new installation location."},
	    {ins_ui_pick_install::id_parent, "games", "games", "games/", "My Sky",
	     "There is no folder “games/” on this computer. Please pick a new installation location."},
	    {ins_ui_pick_install::id_name, "a:b", "a/b", "games/", "a/b",
	     "Please pick a name for your Skyvane folder that does not contain slashes or the ‘:’ character."},
	};
	// Every edit must be accepted and must raise recheck from 0 to 1; reading the field back gives
	// the text as the body shows it, which can differ from what was typed.
	for (const auto& c : cases) {
		EXPECT_TRUE(body.can_edit(c.id));
		EXPECT_TRUE(body.set_text(c.id, c.typed));
		EXPECT_EQ(step->recheck, 1) << c.typed;
		std::string back;
		body.get_text(c.id, back);
		EXPECT_EQ(back, c.shown_back);
		EXPECT_EQ(step->parent_folder, c.parent);
		EXPECT_EQ(step->install_name, c.name);
		EXPECT_EQ(message(), c.message) << c.typed;
	}
	// The same text again is no change: no new check.
	EXPECT_TRUE(body.set_text(ins_ui_pick_install::id_name, "a/b"));
	EXPECT_EQ(step->recheck, 0);
	// The change command is not a text field, so setting its text is refused.
	EXPECT_FALSE(body.set_text(ins_ui_pick_install::cmd_change, "x"));
}

TEST_F(location_body, change_destination_tells_no_chooser_from_cancelled)
{
	step = w.finish(new any_pick_install(&w, 0, 0, k_msgs));
	ins_ui_pick_install body(step);
	const std::string start = step->parent_folder;

	// PATH holds no chooser yet, so the press only shows a note telling the person to install one
	// or type the folder, with the note row visible and the folder unchanged.
	body.btn_command_received(ins_ui_pick_install::cmd_change);
	EXPECT_NE(body.note().find("Install zenity or kdialog"), std::string::npos) << body.note();
	EXPECT_NE(body.note().find("type the folder"), std::string::npos) << body.note();
	EXPECT_EQ(body.get_control_value(ins_ui_pick_install::id_note), 1.0f);
	EXPECT_EQ(step->parent_folder, start);

	// The chooser runs beside the window; its answer arrives in a later frame.
	auto frames_until = [&](const std::function<bool()>& done) {
		// Polls every 5 ms for up to 20 seconds, running the body's per-frame work each time,
		// since that is where the chooser's answer is picked up.
		return wait_until(
		    [&] {
			    body.pre_per_frame();
			    return done();
		    },
		    std::chrono::seconds(20), std::chrono::milliseconds(5));
	};
	// Exit status 1 with no output stands for a cancelled chooser: unlike a missing one, it leaves
	// no note and hides the note row once the window no longer holds input.
	fake_zenity("", 1);  // the person closed the chooser
	body.btn_command_received(ins_ui_pick_install::cmd_change);
	EXPECT_TRUE(frames_until([] { return !WIN_input_held(); }));
	EXPECT_EQ(body.note(), "");
	EXPECT_EQ(body.get_control_value(ins_ui_pick_install::id_note), 0.0f);
	EXPECT_EQ(step->parent_folder, start);

	dir.mkdirs("elsewhere");
	fake_zenity(dir / "elsewhere", 0);
	// Cleared here so that the check after the wait shows the chooser's answer raised it.
	step->recheck = 0;
	body.btn_command_received(ins_ui_pick_install::cmd_change);
	EXPECT_TRUE(frames_until([&] { return step->parent_folder == dir / "elsewhere/"; })) << step->parent_folder;
	EXPECT_EQ(step->recheck, 1);
}

TEST_F(location_body, disk_space_summary_follows_the_folder)
{
	// The fake reader reports 100 GB total and 50 GB free, except 0 free for any path containing
	// "full", so the scratch directory's own path must not contain that word.
	disk_space_reader = [](const std::string& path, uint64_t* total, uint64_t* free_bytes) -> err_code_t {
		*total = 100000000000ull;
		*free_bytes = path.find("full") != std::string::npos ? 0 : 50000000000ull;
		return 0;
	};
	plan_one_file(2000, 1000);
	step = w.finish(new any_pick_install(&w, 0, 0, k_msgs));
	ins_ui_pick_install body(step);
	EXPECT_NE(body.disk_space_text().find("Enough."), std::string::npos) << body.disk_space_text();
	dir.mkdirs("full");
	// Moving the folder to dir/full makes the reader report no free space, so the summary switches
	// from the fifth entry of k_msgs to the fourth.
	body.set_text(ins_ui_pick_install::id_parent, dir / "full");
	EXPECT_NE(body.disk_space_text().find("Not enough."), std::string::npos) << body.disk_space_text();
}

struct installation_choice : ::testing::Test {
	void SetUp() override
	{
		// The lambda captures nothing, so it reads the static s_prefs at each call; assigning
		// s_prefs after installing it is therefore enough.
		registry_folder_fn = [] { return s_prefs; };
		s_prefs = dir / "prefs/";
		dir.mkdirs("prefs");
		all_skysuites.clear();
	}
	void TearDown() override { registry_folder_fn = saved_fn; }
	void make_installation(const std::string& rel)
	{
		// The test that walks up from a subfolder relies on these four folders marking the given
		// folder as an installation.
		for (const char* part : {"Airfoils", "Instructions", "Output", "Resources/plugins"})
			dir.mkdirs(rel + "/" + part);
	}
	scratch_dir dir;
	model_guard saved_model;
	state_guard<std::vector<std::string>> saved_list{all_skysuites};
	registry_folder_fn_t saved_fn = registry_folder_fn;
	static inline std::string s_prefs;
};

// With a single entry the body chooses it at once and shows the one-copy layout; the list then
// grows without a new body, so the controls read all_skysuites each time they are asked.
TEST_F(installation_choice, one_installation_is_chosen_and_rows_follow_the_list)
{
	all_skysuites = {"/one/"};
	std::string chosen;
	ins_ui_pick_dest body("found one", "pick one", &chosen);
	EXPECT_EQ(chosen, "/one/");
	EXPECT_EQ(body.get_control_value(ins_ui_pick_dest::id_top), float(ins_ui_pick_dest::child_one));
	EXPECT_EQ(body.get_control_value(ins_ui_pick_dest::id_row), 1.0f);
	EXPECT_EQ(body.get_control_value(ins_ui_pick_dest::id_row + 1), 0.0f);

	all_skysuites = {"/one/", "/two/"};
	EXPECT_EQ(body.get_control_value(ins_ui_pick_dest::id_bottom), float(ins_ui_pick_dest::child_many));
	// Rows are numbered from 1; row 3 does not exist for two entries, so selecting it leaves the
	// choice alone, and a chosen path outside the list reads back as that row one past the last.
	EXPECT_EQ(body.get_selected_rad_btn(0), 1);
	body.set_selected_rad_btn(0, 2);
	EXPECT_EQ(chosen, "/two/");
	body.set_selected_rad_btn(0, 3);  // no such row
	EXPECT_EQ(chosen, "/two/");
	chosen = "/elsewhere/";
	EXPECT_EQ(body.get_selected_rad_btn(0), 3);  // none of the rows
}

// Given a folder inside the installation, found_folder walks up to dir/disk/Sky Copy, makes it the
// choice, and rebuilds the list from the registry in the scratch prefs folder, which holds only
// that copy, so it sits in row 1.
TEST_F(installation_choice, find_it_walks_up_to_the_installation_and_registers_it)
{
	make_installation("disk/Sky Copy");
	all_skysuites = {"/one/", "/two/"};
	std::string chosen = "/one/";
	ins_ui_pick_dest body("found one", "pick one", &chosen);
	body.found_folder((dir / "disk/Sky Copy/Resources/plugins").c_str());
	EXPECT_EQ(chosen, dir / "disk/Sky Copy/");
	ASSERT_EQ(all_skysuites.size(), 1u);  // the registry held none of the made-up ones
	EXPECT_EQ(all_skysuites[0], dir / "disk/Sky Copy/");
	EXPECT_EQ(body.get_selected_rad_btn(0), 1);
	// A null folder stands for a cancelled chooser and leaves the choice as it was.
	body.found_folder(nullptr);  // cancelled
	EXPECT_EQ(chosen, dir / "disk/Sky Copy/");
}

TEST(licence_body, provider_terms_are_complete)
{
	const meridian_terms& t = meridian_nav_data_terms();
	EXPECT_EQ(t.point_count, 6);        // a to f
	EXPECT_EQ(t.section_count, 14);     // 2 to 15
	// rfind with a start position of 0 only matches at the front, so these two checks test that
	// the first section begins with "2. " and the last with "15. ".
	EXPECT_EQ(std::string(t.sections[0]).rfind("2. ", 0), 0u);
	EXPECT_EQ(std::string(t.sections[13]).rfind("15. ", 0), 0u);
	EXPECT_EQ(std::string(t.closing), "Read, understood and agreed to.");
}

}  // namespace
