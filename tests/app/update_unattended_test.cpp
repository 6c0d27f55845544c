// The update wizard end to end in unattended mode: the real installer against a loopback nginx
// serving releases made by the release tool.
#include "update_run_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first release is also the installed tree in most tests; user_edited.txt and obsolete.txt are
// the files later tests change or remove.
const update_run_rig::product k_release1 = {
    {"Aircraft/plane.acf", "plane version 1"},
    {"Airfoils/wing.afl", "wing"},
    {"Instructions/readme.txt", "read me"},
    {"Output/preferences/keep.txt", "x"},
    {"Resources/a.txt", "alpha"},
    {"Resources/user_edited.txt", "as shipped"},
    {"Resources/obsolete.txt", "soon gone"},
};

// The second release changes plane.acf, drops obsolete.txt and adds new.txt. a.txt and
// user_edited.txt are as shipped, so any other content of user_edited.txt is a local change.
update_run_rig::product release2()
{
	update_run_rig::product p = k_release1;
	p["Aircraft/plane.acf"] = "plane version 2, somewhat longer";
	p.erase("Resources/obsolete.txt");
	p["Resources/new.txt"] = "brand new";
	return p;
}

TEST(update_unattended, folder_that_matches_is_already_up_to_date)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_release1);
	update_run_rig::write_tree(rig.dest, k_release1);
	std::string out;
	// Everything installed matches the release, so the scan runs but no install step opens, and
	// obsolete.txt stays.
	EXPECT_EQ(rig.run_update({}, out), 0) << out;
	EXPECT_TRUE(has(out, "is already up to date")) << out;
	EXPECT_TRUE(has(out, "== Scan Existing Files ==")) << out;
	EXPECT_FALSE(has(out, "== Install ==")) << "the install step must never open:\n" << out;
	EXPECT_EQ(rig.read_dest("Resources/obsolete.txt"), "soon gone");
}

// -path anywhere but first would be ignored and the menu would open instead: the run ends at
// once with status 1 and says where it belongs, touching nothing.
TEST(update_unattended, a_path_that_is_not_first_ends_the_run_and_says_where_it_belongs)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_release1);
	std::string out;
	// -path comes after another argument, so the run stops with status 1. The rule goes to
	// standard error, which run_installer sends to stderr.txt. A "== " header would mean a step
	// had opened.
	EXPECT_EQ(rig.run_installer({"--on_modified=keep", "-path", rig.dest}, out), 1) << out;
	EXPECT_TRUE(has(rig.work.read("stderr.txt"), "-path FOLDER/ must be the first two arguments"))
	    << rig.work.read("stderr.txt");
	EXPECT_FALSE(has(out, "== ")) << "no step may open:\n" << out;
	EXPECT_FALSE(rig.dest_has("Resources/a.txt"));
}

TEST(update_unattended, fetches_deletes_and_answers_the_changed_file_question)
{
	struct row {
		const char* on_modified;
		int status;
		const char* user_file;  // afterwards
		bool updated;           // the new release is in place
	};
	// keep leaves the user's edit and still updates, replace restores the shipped text, and cancel
	// ends with status 3 and changes nothing.
	const row rows[] = {
	    {"keep", 0, "edited by me", true},
	    {"replace", 0, "as shipped", true},
	    {"cancel", 3, "edited by me", false},  // the folder is kept as it was
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.on_modified);
		update_run_rig rig;
		rig.publish("skyvane11_r1", k_release1);
		rig.publish("skyvane11_r2", release2(), "skyvane11_r1");
		update_run_rig::product installed = k_release1;
		// Only this file differs from the shipped release, so the scan raises the changed-file
		// question once.
		installed["Resources/user_edited.txt"] = "edited by me";
		update_run_rig::write_tree(rig.dest, installed);

		std::string out;
		EXPECT_EQ(rig.run_update({std::string("--on_modified=") + r.on_modified}, out), r.status) << out;
		EXPECT_TRUE(has(out, "Resources/user_edited.txt was changed")) << out;
		EXPECT_EQ(rig.read_dest("Resources/user_edited.txt"), r.user_file);
		EXPECT_EQ(rig.read_dest("Resources/a.txt"), "alpha");
		if (r.updated) {
			EXPECT_TRUE(has(out, "Finished updating")) << out;
			EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 2, somewhat longer");
			EXPECT_EQ(rig.read_dest("Resources/new.txt"), "brand new");
			EXPECT_FALSE(rig.dest_has("Resources/obsolete.txt"));
		} else {
			EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 1");
			EXPECT_TRUE(rig.dest_has("Resources/obsolete.txt"));
		}
	}
}

TEST(update_unattended, release_that_only_removes_files_runs_the_install_step)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_release1);
	// The second release only removes obsolete.txt, yet the install step must still open to delete
	// it.
	update_run_rig::product r2 = k_release1;
	r2.erase("Resources/obsolete.txt");
	rig.publish("skyvane11_r2", r2, "skyvane11_r1");
	update_run_rig::write_tree(rig.dest, k_release1);
	std::string out;
	EXPECT_EQ(rig.run_update({}, out), 0) << out;
	EXPECT_TRUE(has(out, "== Install ==")) << out;
	EXPECT_TRUE(has(out, "Finished updating")) << out;
	EXPECT_FALSE(rig.dest_has("Resources/obsolete.txt"));
	EXPECT_EQ(rig.read_dest("Resources/a.txt"), "alpha");
}

TEST(update_unattended, unreachable_mirror_ends_on_the_final_step_with_the_network_sentence)
{
	update_run_rig rig;
	// The lookup server answers; the only mirror it names refuses connections.
	rig.publish("skyvane11_r1", k_release1, "", "127.0.0.1:1");
	update_run_rig::write_tree(rig.dest, k_release1);
	std::string out;
	EXPECT_EQ(rig.run_update({}, out), 1) << out;
	EXPECT_TRUE(has(out, "== Finish ==")) << out;
	EXPECT_TRUE(has(out, "There was a problem updating Skyvane. Please check your internet connection and try again"))
	    << out;
	EXPECT_TRUE(has(out, "(The technical problem was: ")) << out;
	// A failed run deletes nothing: the file the new release would remove is still there.
	EXPECT_EQ(rig.read_dest("Resources/obsolete.txt"), "soon gone");
}

TEST(update_unattended, two_runs_started_at_once_on_one_installation_one_updates_the_other_is_refused)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_release1);
	rig.publish("skyvane11_r2", release2(), "skyvane11_r1");
	update_run_rig::write_tree(rig.dest, k_release1);
	std::string both;
	for (const char* run : {"a", "b"}) {
		const std::string out = rig.work / (std::string(run) + ".txt");
		// Each run starts in a background subshell that writes its output and exit status to
		// files, and the wait joins both.
		both += "(" + rig.installer_command({"-path", rig.dest}) + " >" + shell_quote(out) + " 2>/dev/null; echo $? >" +
		        shell_quote(out + ".status") + ") & ";
	}
	ASSERT_EQ(run_shell(both + "wait"), 0);
	std::string out[2];
	int status[2];
	for (int i = 0; i < 2; ++i) {
		const std::string name = i ? "b.txt" : "a.txt";
		out[i] = rig.work.read(name);
		status[i] = std::atoi(rig.work.read(name + ".status").c_str());
	}
	// Which run gets refused is not fixed. The one with status 1 is taken as refused and the other
	// must have updated.
	const int refused = status[0] == 1 ? 0 : 1, updated = 1 - refused;
	EXPECT_EQ(status[refused], 1) << out[0] << "\n----\n" << out[1];
	EXPECT_EQ(status[updated], 0) << out[updated];
	EXPECT_TRUE(has(out[refused], "Another installer is updating this copy of Skyvane: " + rig.dest)) << out[refused];
	EXPECT_FALSE(has(out[refused], "== Install ==")) << out[refused];
	EXPECT_TRUE(has(out[updated], "Finished updating")) << out[updated];
	EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane version 2, somewhat longer");
	EXPECT_EQ(rig.read_dest("Resources/new.txt"), "brand new");
	// After both runs, nothing named .skyvane-downloads may remain in the installation.
	EXPECT_FALSE(rig.dest_has(".skyvane-downloads")) << "the lock file is left behind";
}

}  // namespace
