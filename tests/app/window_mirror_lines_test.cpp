// The install screen in the window while it downloads from a slowed loopback nginx and from a
// mirror that refuses every connection: one line per mirror (the one sending at its rate, the
// dead one failing with its countdown), and Pause then Resume on the step's own button, the
// progress holding still while paused. Screenshots stay in build/test_shots/mirror_lines_*.png.
#include "sample_release_rig.h"
#include "support/refusing_port.h"
#include "window_rig.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Slow enough that the demo's download lasts some twenty seconds.
constexpr const char* k_mirror_rate = "35k";

// The progress bar and the file name above it in the 800 x 600 window: x, y, width, height.
constexpr int k_progress_box[4] = {230, 500, 560, 42};

class mirror_lines_walk : public installer_window {
protected:
	void SetUp() override
	{
		installer_window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		setenv("MIRROR_LIMIT_RATE", k_mirror_rate, 1);
		rig = std::make_unique<sample_release_rig>();
		unsetenv("MIRROR_LIMIT_RATE");
		lookup_host = "127.0.0.1:" + rig->port;
	}
	void TearDown() override
	{
		installer_window::TearDown();
		rig.reset();
	}

	void expect_screen(const std::string& shot, const std::vector<std::string>& phrases,
	                   std::chrono::milliseconds bound = std::chrono::seconds(30))
	{
		std::string text;
		ASSERT_TRUE(screen_shows(shot, phrases, &text, bound)) << shot << ":\n" << text << "\nlog:\n" << log();
	}
	// A press on the word holding part, where OCR finds it; the pointer then moves away.
	void press_word(const std::string& shot, const std::string& part)
	{
		int x = 0, y = 0;
		ASSERT_TRUE(wait_until([&] { return locate(shot, part, &x, &y); }, std::chrono::seconds(20),
		                       std::chrono::milliseconds(200)))
		    << "no \"" << part << "\" in " << shot;
		click(x, y);
		xdo("mousemove 1270 1010");
	}
	// A screenshot without reading it (quicker than shoot()).
	void grab(const std::string& name)
	{
		run_shell(env() + "import -window " + window_ + " " + shell_quote(window_shots_dir() + name + ".png") +
		          " 2>/dev/null");
	}
	// Pixels that differ between the progress areas of two shots.
	long progress_change(const std::string& a, const std::string& b)
	{
		const std::string crop = std::to_string(k_progress_box[2]) + "x" + std::to_string(k_progress_box[3]) + "+" +
		                         std::to_string(k_progress_box[0]) + "+" + std::to_string(k_progress_box[1]);
		for (const std::string& s : {a, b})
			run_shell("/usr/bin/convert " + shell_quote(window_shots_dir() + s + ".png") + " -crop " + crop +
			          " +repage " + shell_quote(dir_ / (s + "_progress.png")));
		std::string out;
		run_shell("compare -metric AE " + shell_quote(dir_ / (a + "_progress.png")) + " " +
		              shell_quote(dir_ / (b + "_progress.png")) + " null: 2>&1",
		          &out);
		return out.empty() ? -1 : std::atol(out.c_str());
	}

	std::unique_ptr<sample_release_rig> rig;
};

}  // namespace

TEST_F(mirror_lines_walk, demo_install_shows_each_mirror_and_pauses_and_resumes)
{
	refusing_port dead;
	const auto t0 = std::chrono::steady_clock::now();
	start({"--add_server=" + dead.host() + "/"});
	expect_screen("mirror_lines_menu", {"Install a Free Demo of Skyvane"});
	click(k_menu_row_1[0], k_menu_row_1[1]);
	expect_screen("mirror_lines_licence", {"End User License Agreement", "agree to the terms of the EULA"});
	press_word("mirror_lines_licence", "EULA");
	xdo("key --window W Return");
	expect_screen("mirror_lines_location", {"Pick Install Destination", "will appear on your desktop"});
	xdo("key --window W Return");

	// The nginx mirror sends at its rate; the dead one fails and counts down to its next try.
	std::string text;
	ASSERT_TRUE(screen_shows("mirror_lines_installing",
	                         {"Installing Skyvane 11 Demo", "Downloading at", "kilobytes/second",
	                          "Unable to download from server", "Trying again in", "Pause"},
	                         &text, std::chrono::seconds(30)))
	    << text << "\nlog:\n" << log();
	const std::string port = std::to_string(dead.port());
	const size_t failing = text.find("Unable to download from server");
	EXPECT_NE(text.find(port, failing), std::string::npos) << "the failing line names the dead mirror:\n" << text;
	EXPECT_EQ(text.find("Unable to download. Please check"), std::string::npos) << "one mirror still sends:\n" << text;

	// Before the pause the progress moves, so a still picture while paused means something.
	grab("mirror_lines_moving_a");
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	grab("mirror_lines_moving_b");
	EXPECT_GT(progress_change("mirror_lines_moving_a", "mirror_lines_moving_b"), 0) << "no progress while downloading";

	press_word("mirror_lines_find_pause", "Pause");
	expect_screen("mirror_lines_paused", {"Downloads are paused", "Resume"}, std::chrono::seconds(10));
	// What was under way is written or dropped within a moment; then nothing moves.
	std::this_thread::sleep_for(std::chrono::seconds(1));
	grab("mirror_lines_paused_a");
	std::this_thread::sleep_for(std::chrono::seconds(2));
	grab("mirror_lines_paused_b");
	EXPECT_EQ(progress_change("mirror_lines_paused_a", "mirror_lines_paused_b"), 0) << "the progress moved while paused";

	press_word("mirror_lines_find_resume", "Resume");
	expect_screen("mirror_lines_resumed", {"Downloading at", "Pause"}, std::chrono::seconds(15));
	expect_screen("mirror_lines_done", {"Finished Web Demo Install", "has finished installing at"},
	              std::chrono::seconds(60));
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	std::fprintf(stderr, "window walk with a paused download: %.1f s\n", seconds);

	const std::string dest = dir_ / "desktop/Skyvane 11/";
	size_t same = 0;
	for (const std::string& rel : rig->product_files(2)) {
		if (!fs::is_regular_file(dest + rel) || !fs::is_regular_file(rig->product(2) + rel))
			continue;
		EXPECT_EQ(scratch_dir::read_file(dest + rel), rig->product_bytes(2, rel)) << rel;
		++same;
	}
	EXPECT_GT(same, 10u);
	EXPECT_EQ(quit_with_ctrl_q(), 0);
	const std::string logged = log();
	const size_t paused = logged.find("Downloads paused.");
	EXPECT_NE(paused, std::string::npos) << logged;
	EXPECT_NE(logged.find("Downloads resumed.", paused), std::string::npos) << logged;
}
