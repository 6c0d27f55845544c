// Walks in the window through the install questions, against nginx serving the sample release:
// an update over files the user changed, the old files kept in one run and overwritten for the
// whole folder (the all-files box) in another; the demo install cancelled half way, first
// answered "Continue", then stopped for real. Screenshots stay in build/test_shots/.
#include "sample_release_rig.h"
#include "window_rig.h"

#include <fstream>
#include <map>
#include <memory>

namespace {

uintmax_t bytes_under(const std::string& folder)
{
	uintmax_t n = 0;
	std::error_code ec;
	for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
	     !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
		if (it->is_regular_file(ec))
			n += it->file_size(ec);
	return n;
}

class questions_walk : public installer_window {
protected:
	void SetUp() override
	{
		installer_window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// Slow enough to be stopped half way: every response at most this fast.
		if (!mirror_rate.empty())
			setenv("MIRROR_LIMIT_RATE", mirror_rate.c_str(), 1);
		rig = std::make_unique<sample_release_rig>();
		unsetenv("MIRROR_LIMIT_RATE");
		lookup_host = "127.0.0.1:" + rig->port;
	}
	void TearDown() override
	{
		installer_window::TearDown();
		rig.reset();
	}

	// n files of one folder that the update replaces (in both releases, with other bytes).
	std::vector<std::string> updated_files_of_one_folder(size_t n)
	{
		std::map<std::string, std::vector<std::string>> by_folder;
		const std::vector<std::string> newer = rig->product_files(2);
		for (const std::string& rel : rig->product_files(1)) {
			if (std::find(newer.begin(), newer.end(), rel) == newer.end() ||
			    std::filesystem::is_symlink(rig->product(1) + rel) || rig->product_bytes(1, rel) == rig->product_bytes(2, rel))
				continue;
			std::vector<std::string>& f = by_folder[rel.substr(0, rel.rfind('/') + 1)];
			f.push_back(rel);
			if (f.size() == n)
				return f;
		}
		return {};
	}

	// The update of rig->dest, the one registered installation, from the menu up to its
	// changed-file question.
	void update_until_the_question(const std::string& shot)
	{
		dir_.write("config/skyvane_install_11.txt", rig->dest + "\n");
		start();
		expect_screen(shot + "_menu", {"Update Skyvane"});
		click(k_update_row[0], k_update_row[1]);
		expect_screen(shot + "_welcome", {"Web Updater"});
		xdo("key --window W Return");
		// The copy to update may be shown for confirmation first; the step list names every
		// step, so the bodies' own words tell the screens apart.
		std::string text;
		ASSERT_TRUE(wait_until(
		    [&] {
			    text = shoot(shot + "_disk_space");
			    if (text.find("following copy") != std::string::npos)
				    xdo("key --window W Return");
			    return text.find("You are about to download") != std::string::npos;
		    },
		    std::chrono::seconds(90), std::chrono::milliseconds(500)))
		    << text << log();
		xdo("key --window W Return");
		expect_screen(shot + "_question", {"FILE CHANGES DETECTED", "Overwrite the Old File"});
	}

	// A press on the word holding part, where OCR finds it; the pointer then moves away.
	void press_word(const std::string& shot, const std::string& part)
	{
		int x = 0, y = 0;
		ASSERT_TRUE(wait_until([&] { return locate(shot, part, &x, &y); }, std::chrono::seconds(30),
		                       std::chrono::milliseconds(300)))
		    << "no \"" << part << "\" in " << shot;
		click(x, y);
		xdo("mousemove 1270 1010");
	}
	void expect_screen(const std::string& shot, const std::vector<std::string>& phrases,
	                   std::chrono::milliseconds bound = std::chrono::seconds(60))
	{
		std::string text;
		ASSERT_TRUE(screen_shows(shot, phrases, &text, bound)) << shot << ":\n" << text << "\nlog:\n" << log();
	}

	std::string mirror_rate;
	std::unique_ptr<sample_release_rig> rig;
};

class questions_walk_slow : public questions_walk {
protected:
	void SetUp() override
	{
		mirror_rate = "6k";
		questions_walk::SetUp();
	}
	// From the menu into the demo's install, shots named after walk; the installation folder.
	std::string start_demo_install(const std::string& walk)
	{
		start();
		expect_screen(walk + "_menu", {"Install a Free Demo of Skyvane"});
		click(k_menu_row_1[0], k_menu_row_1[1]);
		expect_screen(walk + "_licence", {"End User License Agreement", "agree to the terms of the EULA"});
		press_word(walk + "_licence", "EULA");
		xdo("key --window W Return");
		expect_screen(walk + "_location", {"Pick Install Destination", "will appear on your desktop"});
		xdo("key --window W Return");
		expect_screen(walk + "_installing", {"Installing Skyvane 11 Demo", "left in the install"});
		return dir_ / "desktop/Skyvane 11/";
	}
};

const std::string k_user_bytes = "changed by the pilot\n";

TEST_F(questions_walk, update_keeps_a_changed_file_then_overwrites_a_folder_of_them)
{
	const std::vector<std::string> changed = updated_files_of_one_folder(2);
	ASSERT_EQ(changed.size(), 2u) << "the sample release updates no two files of one folder";

	// First run: Return on the dialog presses its first focus, "Keep the Old File", once per file.
	rig->make_installation(rig->dest, 1, false);
	for (const std::string& rel : changed)
		std::ofstream(rig->dest + rel, std::ios::binary | std::ios::trunc) << k_user_bytes;
	ASSERT_NO_FATAL_FAILURE(update_until_the_question("walk3_keep"));
	std::string text;
	for (size_t i = 0; i < changed.size(); ++i) {
		ASSERT_TRUE(screen_shows("walk3_keep_q" + std::to_string(i), {"FILE CHANGES DETECTED"}, &text)) << text;
		xdo("key --window W Return");
	}
	ASSERT_TRUE(screen_shows("walk3_keep_done", {"Finished"}, &text, std::chrono::seconds(120))) << text;
	for (const std::string& rel : changed)
		EXPECT_EQ(rig->read_dest(rel), k_user_bytes) << rel << " was not kept";
	EXPECT_EQ(quit_with_ctrl_q(), 0);
	EXPECT_NE(log().find("User decided to keep."), std::string::npos) << log();

	// Second run: the box ticked, then "Overwrite the Old File": asked once for the folder.
	ASSERT_NO_FATAL_FAILURE(update_until_the_question("walk3_overwrite"));
	press_word("walk3_overwrite_question", "directory");
	ASSERT_TRUE(shot_settles("walk3_overwrite_ticked", "walk3_overwrite_question", false));
	press_word("walk3_overwrite_ticked", "Overwrite");
	ASSERT_TRUE(screen_shows("walk3_overwrite_done", {"Finished"}, &text, std::chrono::seconds(120))) << text;
	for (const std::string& rel : changed)
		EXPECT_TRUE(rig->read_dest(rel) == rig->product_bytes(2, rel)) << rel << " was not overwritten";
	EXPECT_EQ(quit_with_ctrl_q(), 0);  // the log is complete once the program has ended
	const std::string l = log();
	EXPECT_NE(l.find("User decided to replace all in this folder."), std::string::npos) << l;
	const size_t asked = l.find("Asking about the changed file");
	ASSERT_NE(asked, std::string::npos) << l;
	EXPECT_EQ(l.find("Asking about the changed file", asked + 1), std::string::npos) << "asked again in the folder";
}

TEST_F(questions_walk_slow, demo_install_cancelled_half_way)
{
	const std::string dest = start_demo_install("walk2");
	ASSERT_TRUE(std::filesystem::exists(dest));

	// Back asks; "Continue" goes on with the install, which kept downloading behind the question.
	xdo("key --window W Escape");
	expect_screen("walk2_cancel_question", {"CANCEL INSTALLATION IN PROGRESS?", "Cancel"});
	// The mirror's log has a line per request served; a large file's bytes go to disk as they come.
	auto served = [&] {
		const std::string l = slurp_file(rig->run_dir + "access.log");
		return static_cast<uintmax_t>(std::count(l.begin(), l.end(), '\n')) + bytes_under(dest);
	};
	const auto before = served();
	ASSERT_TRUE(wait_until([&] { return served() > before + 2; }, std::chrono::seconds(20),
	                       std::chrono::milliseconds(200)))
	    << "nothing was downloaded while the question was up";
	xdo("key --window W Return");  // on "Continue", which has the first focus
	expect_screen("walk2_continued", {"Installing Skyvane 11 Demo", "left in the install"});
	ASSERT_TRUE(std::filesystem::exists(dest));

	// Asked again, and stopped for real: the partial installation goes.
	xdo("key --window W Escape");
	expect_screen("walk2_cancel_again", {"CANCEL INSTALLATION IN PROGRESS?"});
	press_word("walk2_cancel_again", "Cancel");
	ASSERT_TRUE(wait_until([&] { return !std::filesystem::exists(dest); }, std::chrono::seconds(30),
	                       std::chrono::milliseconds(100)))
	    << "the partial installation is still there\n" << log();
	shoot("walk2_cancelled");
	EXPECT_EQ(quit_with_ctrl_q(), 0);
	const std::string l = log();
	const size_t went_on = l.find("User decided to continue.");
	EXPECT_NE(went_on, std::string::npos) << l;
	EXPECT_NE(l.find("User decided to abort.", went_on), std::string::npos) << l;
}

// "Cancel Installation" during the install, then "Cancel" in the question: the installer quits,
// the partial installation goes, and nothing of the run happens afterwards: no file (the
// usage-data consent) is written into the removed folder, no alert about it.
TEST_F(questions_walk_slow, cancel_installation_during_the_install_quits_and_leaves_nothing)
{
	const std::string dest = start_demo_install("walk3");
	press_word("walk3_installing", "Cancel");
	expect_screen("walk3_cancel_question", {"CANCEL INSTALLATION IN PROGRESS?"});
	press_word("walk3_cancel_question", "Cancel");
	EXPECT_EQ(wait_for_exit(), 0) << log();
	EXPECT_FALSE(std::filesystem::exists(dest)) << "the partial installation is still there";
	const std::string l = log();
	EXPECT_NE(l.find("User decided to abort."), std::string::npos) << l;
	EXPECT_EQ(l.find("Skyvane Analytics.prf"), std::string::npos) << l;
	EXPECT_EQ(l.find("BE ADVISED"), std::string::npos) << l;
	EXPECT_EQ(l.find("Could not write"), std::string::npos) << "the run went on after the cancel\n" << l;
}

}  // namespace
