// --help and --version of the real executable on a machine without a desktop login: they print
// their text alone and exit 0, before any display, log or preference file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process_runner.h"
#include "support/scratch_dir.h"

namespace {

TEST(help_version_run, print_alone_without_a_display)
{
	scratch_dir home;
	const std::string exe = std::string(SKY_BINARY_DIR) + "/skyvane-installer";
	const struct {
		const char* option;
		const char* starts;
	} cases[] = {{"--help", "Usage: Skyvane [options...]\n"}, {"-h", "Usage: Skyvane [options...]\n"},
	             {"--version", "Skyvane Installer 4.01r1\n"}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.option);
		// With a display variable naming no server: a display touched would complain or fail.
		const std::string cmd = "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY DISPLAY=:97 HOME=" + shell_quote(home.folder()) +
		                        " XDG_CONFIG_HOME=" + shell_quote(home / "config") + " " + shell_quote(exe) + " " +
		                        c.option + " 2>" + shell_quote(home / "stderr.txt");
		std::string out;
		EXPECT_EQ(run_shell(cmd, &out), 0);
		EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
		EXPECT_EQ(home.read("stderr.txt"), "");
		std::filesystem::remove(home / "stderr.txt");
		EXPECT_TRUE(std::filesystem::is_empty(home.folder())) << "no log, preference or other file";
	}
}

}  // namespace
