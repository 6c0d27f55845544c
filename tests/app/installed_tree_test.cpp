// The tree that `cmake --install` makes: its layout, and an unattended update run by the installed
// executable after the tree was moved elsewhere, with the build folder hidden from the run (an
// empty file system mounted over it in a private mount namespace), against a loopback nginx.
#include "update_run_rig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(installed_tree, moved_tree_updates_without_the_build_folder)
{
	update_run_rig rig;
	std::string out;
	const std::string first = rig.work / "first-prefix";
	ASSERT_EQ(run_shell("cmake --install " + shell_quote(SKY_BINARY_DIR) + " --prefix " + shell_quote(first) + " 2>&1",
	                    &out),
	          0)
	    << out;
	for (const char* rel :
	     {"bin/skyvane-installer", "share/skyvane-installer/resources/font.glsl",
	      "share/skyvane-installer/resources/DejaVuSans.ttf", "share/skyvane-installer/resources/logo_ins@2x.png",
	      "share/applications/skyvane-installer.desktop", "share/icons/hicolor/16x16/apps/skyvane-installer.png",
	      "share/icons/hicolor/48x48/apps/skyvane-installer.png",
	      "share/icons/hicolor/256x256/apps/skyvane-installer.png", "share/man/man1/skyvane-installer.1.gz"})
		EXPECT_TRUE(std::filesystem::is_regular_file(first + "/" + rel)) << rel;
	EXPECT_EQ(access((first + "/bin/skyvane-installer").c_str(), X_OK), 0);

	// Moved after installing: nothing may remember the prefix it was installed to.
	const std::string moved = rig.work / "elsewhere/usr";
	rig.work.mkdirs("elsewhere");
	std::filesystem::rename(first, moved);
	rig.exe = moved + "/bin/skyvane-installer";

	const update_run_rig::product release = {
	    {"Aircraft/plane.acf", "plane"}, {"Resources/a.txt", "alpha"}, {"Resources/b.txt", "beta"}};
	rig.publish("skyvane11_r1", release);

	// Root makes a mount namespace directly; anyone else through a user namespace of their own.
	const std::string hide = "mount -t tmpfs sky_hidden_build " + shell_quote(SKY_BINARY_DIR) + " && test ! -e " +
	                         shell_quote(std::string(SKY_BINARY_DIR) + "/skyvane-installer") + " && exec " +
	                         rig.installer_command({"-path", rig.dest});
	const std::string cmd = std::string(geteuid() == 0 ? "unshare -m" : "unshare -rm") + " sh -c " + shell_quote(hide) +
	                        " 2>" + shell_quote(rig.work / "stderr.txt");
	EXPECT_EQ(run_shell(cmd, &out), 0) << out << rig.work.read("stderr.txt");
	EXPECT_TRUE(has(out, "== Install ==")) << out;
	for (const auto& [rel, bytes] : release)
		EXPECT_EQ(rig.read_dest(rel), bytes) << rel;
	// The build folder is back for this process: the hiding held only inside the run.
	EXPECT_TRUE(std::filesystem::exists(std::string(SKY_BINARY_DIR) + "/skyvane-installer"));
}

}  // namespace
