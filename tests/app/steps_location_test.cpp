// The new installation's location: the statuses 1 to 7 on real folders (read-only through a
// read-only bind mount in a private mount namespace, permission through an unprivileged child
// when run as root), the step's messages and when Continue is refused, and the licence step.
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/steps_fixture.h"
#include "core/base/files/file_ops.h"
#include "support/log_capture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs job in a forked child and returns its exit status; -1 when the child did not exit.
int in_child(const std::function<int()>& job)
{
	// Only the low 8 bits of job's result reach the parent through WEXITSTATUS, so job must return
	// a value from 0 to 255. The child leaves with _exit, which runs no atexit handlers and
	// flushes no stdio buffers, so the forked copy of the test program does not run the
	// framework's shutdown or write its copied output a second time.
	const pid_t pid = fork();
	if (pid == 0)
		_exit(job());
	// A failed fork, a failed wait and a child ended by a signal all come back as -1.
	int st = 0;
	if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st))
		return -1;
	return WEXITSTATUS(st);
}

// Returned by a child whose own setup (dropping privileges, mounting) failed, so that a test can
// tell this apart from a status returned by the analyzer.
constexpr int k_setup_failed = 100;

// Each test starts from a cleared sim_info named as the final release, with target_os 3.
struct location : ::testing::Test {
	void SetUp() override
	{
		sim_info.clear();
		sim_info.install_name = "Skyvane 11 Final";
		stg.target_os = 3;
	}
	// disk_space_reader is a global hook that pick_step replaces with a fake, so the real reader
	// is put back after every test, including tests that never changed it.
	void TearDown() override { disk_space_reader = get_free_space; }
	scratch_dir dir;
	model_guard saved_model;
};

// Each case analyzes parent + name + "/". For example, "taken" under dir/parent/ gives
// dir/parent/taken/, which the first line creates, so it must come back as existing. A slash, a
// colon and a backslash in the name each make a bad name.
TEST_F(location, statuses_on_real_folders)
{
	dir.mkdirs("parent/taken");
	struct loc_case {
		std::string name, parent;
		int want;
	};
	const loc_case cases[] = {
	    {"Sky/vane", dir.path(), loc_bad_name},       {"Sky:vane", dir.path(), loc_bad_name},
	    {"Sky\\vane", dir.path(), loc_bad_name},      {"taken", dir / "parent/", loc_exists},
	    {"Skyvane", "/Applications/", loc_known_bad}, {"Skyvane", "/", loc_known_bad},
	    {"Skyvane", "/usr/local/", loc_known_bad},    {"Skyvane", "/lib64/", loc_known_bad},
	    {"Skyvane", "/etc/", loc_known_bad},          {"Skyvane", dir / "missing/", loc_no_parent},
	    {"Skyvane", "relative/", loc_no_parent},
	    {"Skyvane 11", dir / "parent/", loc_usable},
	};
	for (const loc_case& c : cases)
		EXPECT_EQ(any_pick_install::analyze_install_location(c.name, c.parent + c.name + "/"), c.want)
		    << c.parent << c.name;
	EXPECT_FALSE(dir.exists("parent/Skyvane 11")) << "the test folder must be removed again";
	// A folder outside the scratch tree that already exists is reported as existing, not as a
	// known-bad place.
	EXPECT_EQ(any_pick_install::analyze_install_location("tmp", "/tmp/"), loc_exists);
}

TEST_F(location, other_failures_are_logged)
{
	log_capture log;
	// A 300-character name is longer than the 255-byte limit on a single name on common Linux file
	// systems. The analyzer's error then matches no named status and falls through to the logged
	// failure.
	const std::string name(300, 'n');  // longer than a file name may be
	const std::string path = dir / (name + "/");
	EXPECT_EQ(any_pick_install::analyze_install_location(name, path), loc_other_failure);
	// Only the start of the log line is checked, up to "returned error ", so the error number
	// itself may be anything.
	EXPECT_NE(log.text().find("Attempting to validate the install path " + path + " returned error "),
	          std::string::npos);
}

TEST_F(location, existing_folder_wins_over_permissions)
{
	// With mode 0555 nothing can be created inside locked, yet taken already exists there, so the
	// existing status must be chosen before the permission check.
	dir.mkdirs("locked/taken");
	ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
	EXPECT_EQ(any_pick_install::analyze_install_location("taken", dir / "locked/taken/"), loc_exists);
	// The write bit is given back so the tree can be changed again after the test.
	chmod((dir / "locked").c_str(), 0755);
}

TEST_F(location, permission_denied)
{
	dir.mkdirs("locked");
	ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
	// Root ignores mode bits, so the check runs in a child that becomes uid and gid 65534 when it
	// is root. To do that, the scratch root must be traversable by that user.
	ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // the unprivileged child must reach it
	const std::string path = dir / "locked/Skyvane/";
	const int st = in_child([&] {
		// The gid is changed first, because a process that has already given up uid 0 can no
		// longer change its gid.
		if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
			return k_setup_failed;
		return any_pick_install::analyze_install_location("Skyvane", path);
	});
	// The mode is put back before the asserts, because a failing ASSERT returns from the test at
	// once and would skip this line.
	chmod((dir / "locked").c_str(), 0755);
	ASSERT_NE(st, k_setup_failed) << "could not drop privileges";
	EXPECT_EQ(st, loc_no_permission);
}

TEST_F(location, read_only_volume)
{
	dir.mkdirs("ro");
	const std::string ro = dir / "ro";
	int st;
	// Only root can do this. The child gets its own mount namespace and makes / recursively
	// private, so its mounts do not spread to the host. It then bind-mounts ro onto itself and
	// remounts that bind read-only. Everything is undone when the child exits.
	if (geteuid() == 0) {
		st = in_child([&] {
			if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
			    mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
			    mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
				return k_setup_failed;
			return any_pick_install::analyze_install_location("Skyvane", ro + "/Skyvane/");
		});
		// Any failed step of the setup skips the test instead of failing it.
		if (st == k_setup_failed)
			GTEST_SKIP() << "no private mount namespace here";
	} else {
		GTEST_SKIP() << "a read-only volume needs a private mount namespace (root)";
	}
	EXPECT_EQ(st, loc_read_only);
}

// Puts the pick step into a wizard of start, step, after and report. The desktop folder points at
// desk, and other/Skyvane 11 exists in advance for the existing-folder case.
struct pick_step : location {
	void SetUp() override
	{
		location::SetUp();
		step = w.finish(new any_pick_install(&w, 0, 1, msgs));
		step->desktop_folder = dir / "desk/";
		dir.mkdirs("desk");
		dir.mkdirs("other/Skyvane 11");
		// The fake reports 10^12 bytes in total, s_free bytes free and s_fail as its error code.
		// It reads the static fields instead of capturing anything, and SetUp resets those fields
		// so that one test's values never reach the next.
		disk_space_reader = [](const std::string&, uint64_t* total, uint64_t* free_bytes) -> err_code_t {
			*total = 1000000000000ull;
			*free_bytes = s_free;
			return s_fail;
		};
		s_free = 500000000000ull;
		s_fail = 0;
	}
	// Runs one frame, which must leave the step where it is, and returns what it drew.
	wizard_screen frame()
	{
		wizard_screen s;
		EXPECT_EQ(step->go(s), step);
		return s;
	}
	const any_pick_install_msgs msgs{"Skyvane 11", "Please pick a name for your Skyvane 11 installation.",
	                                 "Pick a folder.", "Enough.", "Not enough."};
	step_wizard w;
	any_pick_install* step = nullptr;
	static inline uint64_t s_free = 0;
	static inline err_code_t s_fail = 0;
};

// Only a parent under the desktop folder adds the desktop sentence. An empty name shows the msgs
// prompt and holds Continue back.
TEST_F(pick_step, messages_by_status)
{
	struct msg_case {
		std::string parent, name;
		std::string message;
		bool can_go_on;
	};
	const std::string desk = dir / "desk/", other = dir / "other/";
	const msg_case cases[] = {
	    {desk, "Skyvane 11",
	     "The installer will create the folder “Skyvane 11” inside the folder “" + desk +
	         ".”\n\n(The folder Skyvane 11 will appear on your desktop.)",
	     true},
	    {other, "Fresh", "The installer will create the folder “Fresh” inside the folder “" + other + ".”", true},
	    {other, "Skyvane 11",
	     "The folder “Skyvane 11” already exists inside the folder “" + other +
	         ".” Please change the install name or destination.",
	     false},
	    {other, "a:b", "Please pick a name for your Skyvane folder that does not contain slashes or the ‘:’ character.",
	     false},
	    {"/Applications/", "Sky",
	     "Skyvane cannot be installed to the location “/Applications/,” because this location is known to cause "
	     "problems with Skyvane.\n\nPlease pick a new installation location.",
	     false},
	    {dir / "missing/", "Sky",
	     "There is no folder “" + dir / "missing/" + "” on this computer. Please pick a new installation location.",
	     false},
	    {other, std::string(300, 'n'),
	     "Skyvane cannot be installed to the location “" + other + ".” Please pick a new installation location.",
	     false},
	    {other, "", "Please pick a name for your Skyvane 11 installation.", false},
	};
	// open() is called for every case so that the new parent and name are analyzed; a frame alone
	// keeps the earlier status, as the next test shows.
	for (const msg_case& c : cases) {
		step->parent_folder = c.parent;
		step->install_name = c.name;
		ASSERT_EQ(step->open(), step);
		const wizard_screen s = frame();
		EXPECT_EQ(s.title, "Pick Install Destination for Skyvane 11 Final.");
		EXPECT_EQ(s.message, c.message) << c.parent << c.name;
		EXPECT_EQ(s.next_step, c.can_go_on ? static_cast<wizard_func*>(w.after) : nullptr) << c.parent << c.name;
		EXPECT_EQ(s.back_step, w.start);
		// The step writes the global destination as it goes: just the parent when the name is
		// empty, otherwise parent + name + "/".
		EXPECT_EQ(dest_dir_path, c.name.empty() ? c.parent : c.parent + c.name + "/");
	}
}

TEST_F(pick_step, validates_again_only_when_asked)
{
	step->parent_folder = dir / "other/";
	step->install_name = "Later";
	ASSERT_EQ(step->open(), step);
	EXPECT_EQ(frame().next_step, w.after);
	dir.mkdirs("other/Later");  // appears after the check: the status stands until a re-check
	EXPECT_EQ(frame().next_step, w.after);
	// This message makes the step analyze again. other/Later now exists, so Continue is held back.
	step->ReceiveMessage(1, 0);
	EXPECT_EQ(frame().next_step, nullptr);
}

TEST_F(pick_step, free_space_gates_only_when_required)
{
	step->parent_folder = dir / "other/";
	step->install_name = "Fresh";
	// The plan needs 2000 KB on disk, and stg.install_total_kb must show that figure in every
	// case.
	plan_one_file(2000, 1000);
	struct space_case {
		int require;
		uint64_t free_bytes;
		err_code_t fail;
		bool can_go_on;
	};
	// The first two cases fix the boundary exactly: 2,000,001 free bytes are enough and 2,000,000
	// are not. With require_space at 0 the same free space passes, and a reader that fails does
	// not block Continue.
	const space_case cases[] = {
	    {1, 2000001, 0, true},
	    {1, 2000000, 0, false},
	    {0, 2000000, 0, true},
	    {1, 0, 0x40000005u, true},
	};
	for (const space_case& c : cases) {
		step->require_space = c.require;
		s_free = c.free_bytes;
		s_fail = c.fail;
		ASSERT_EQ(step->open(), step);
		EXPECT_EQ(frame().next_step, c.can_go_on ? static_cast<wizard_func*>(w.after) : nullptr)
		    << c.require << " " << c.free_bytes;
		EXPECT_DOUBLE_EQ(stg.install_total_kb, 2000);
	}
}

// stg is copied and restored whole, because the step and the test both write to it.
TEST(licence, no_consent_at_construction_and_agreement_gate)
{
	const stg_record saved = stg;
	stg.send_analytics = 0;
	step_wizard w;
	auto* eula = w.finish(new see_eula(&w));
	EXPECT_EQ(stg.send_analytics, 0) << "building the step is no consent";
	EXPECT_EQ(eula->usage_data, 0) << "the usage-data box starts unticked";
	// The offer hands the host the step's own usage_data field to tick, not a copy of it.
	EXPECT_EQ(eula->offer().usage_data, &eula->usage_data);
	EXPECT_EQ(eula->name, "EULA");
	wizard_screen s;
	EXPECT_EQ(eula->go(s), eula);
	EXPECT_EQ(s.title, "End User License Agreement");
	EXPECT_EQ(s.next_step, nullptr);
	// Setting agreed directly stands in for the user ticking the agreement, and this alone makes
	// Next lead on to after.
	eula->agreed = 1;
	s.reset();
	eula->go(s);
	EXPECT_EQ(s.next_step, w.after);
	EXPECT_EQ(s.back_step, w.start);
	stg = saved;
}

}  // namespace
