// The Debian package as CPack makes it from this build (read back with dpkg-deb): its control
// fields, its files, a program that runs from the unpacked tree, and lintian and
// desktop-file-validate without complaint.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process_runner.h"
#include "support/scratch_dir.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds the package into work/out/; its path, or "" with a failure.
std::string make_package(const scratch_dir& work)
{
	std::string out;
	const std::string cmd = "cd " + shell_quote(SKY_BINARY_DIR) + " && cpack -G DEB --config CPackConfig.cmake -B " +
	                        shell_quote(work / "out") + " 2>&1";
	EXPECT_EQ(run_shell(cmd, &out), 0) << out;
	for (const auto& e : std::filesystem::directory_iterator(work / "out"))
		if (e.path().extension() == ".deb")
			return e.path().string();
	ADD_FAILURE() << "no .deb in " << work / "out" << ":\n" << out;
	return "";
}

std::string field(const std::string& deb, const std::string& name)
{
	std::string out;
	EXPECT_EQ(run_shell("dpkg-deb -f " + shell_quote(deb) + " " + name, &out), 0) << name;
	while (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

TEST(debian_package, control_fields_and_contents)
{
	scratch_dir work;
	const std::string deb = make_package(work);
	ASSERT_FALSE(deb.empty());
	EXPECT_EQ(std::filesystem::path(deb).filename().string().rfind("skyvane-installer_4.01r1-1_", 0), 0u) << deb;
	EXPECT_EQ(field(deb, "Package"), "skyvane-installer");
	EXPECT_EQ(field(deb, "Recommends"), "zenity | kdialog, xdg-utils");
	// Worked out from the libraries the executable links: runtime packages, never -dev ones.
	const std::string depends = field(deb, "Depends");
	for (const char* lib : {"libc6 ", "libcurl4 ", "libsdl2-2.0-0 ", "libepoxy0 ", "libfreetype6 ", "libpng16-16 ",
	                        "libssl3 ", "libsystemd0 ", "libminizip1 ", "zlib1g "})
		EXPECT_TRUE(has(depends, lib)) << lib << " in " << depends;
	EXPECT_FALSE(has(depends, "-dev")) << depends;

	std::string list;
	ASSERT_EQ(run_shell("dpkg-deb -c " + shell_quote(deb), &list), 0);
	for (const char* path : {"./usr/bin/skyvane-installer", "./usr/share/applications/skyvane-installer.desktop",
	                         "./usr/share/icons/hicolor/16x16/apps/skyvane-installer.png",
	                         "./usr/share/icons/hicolor/32x32/apps/skyvane-installer.png",
	                         "./usr/share/icons/hicolor/48x48/apps/skyvane-installer.png",
	                         "./usr/share/icons/hicolor/256x256/apps/skyvane-installer.png",
	                         "./usr/share/man/man1/skyvane-installer.1.gz",
	                         "./usr/share/skyvane-installer/resources/font.glsl",
	                         "./usr/share/skyvane-installer/resources/logo_ins@2x.png",
	                         "./usr/share/doc/skyvane-installer/copyright"})
		EXPECT_TRUE(has(list, " " + std::string(path) + "\n")) << path;
	// The interface fonts are relative links to the font packages it depends on, which this
	// machine has: each link, resolved from where the package puts it, names an existing font.
	for (const char* font : {"DejaVuSans.ttf", "DejaVuSansBold.ttf", "Roboto-Regular.ttf", "Roboto-Light.ttf",
	                         "Roboto-Bold.ttf", "RobotoCondensed-Regular.ttf", "TT_NewRodin-B.TTF"}) {
		const std::string entry = std::string(" ./usr/share/skyvane-installer/resources/") + font + " -> ";
		const std::string::size_type at = list.find(entry);
		ASSERT_NE(at, std::string::npos) << font << " is not a link:\n" << list;
		const std::string::size_type from = at + entry.size();
		const std::string target = list.substr(from, list.find('\n', from) - from);
		EXPECT_EQ(target.rfind("../../fonts/truetype/", 0), 0u) << target;
		// From /usr/share/skyvane-installer/resources/, "../../fonts/" is /usr/share/fonts/.
		EXPECT_TRUE(std::filesystem::is_regular_file("/usr/share/fonts/" + target.substr(12))) << target;
	}
	for (const char* pkg : {"fonts-dejavu-core", "fonts-roboto-unhinted", "fonts-droid-fallback"})
		EXPECT_TRUE(has(depends, pkg)) << pkg;
	EXPECT_FALSE(has(list, std::string(SKY_BINARY_DIR))) << "no build path in the package";
	EXPECT_FALSE(has(list, " ./opt/")) << list;

	// The unpacked tree runs, and its man page names every option --help lists.
	ASSERT_EQ(run_shell("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(work / "root")), 0);
	std::string version;
	EXPECT_EQ(run_shell("env -u DISPLAY " + shell_quote(work / "root/usr/bin/skyvane-installer") + " --version", &version),
	          0);
	EXPECT_EQ(version, "Skyvane Installer 4.01r1\n");
	std::string man;
	ASSERT_EQ(run_shell("zcat " + shell_quote(work / "root/usr/share/man/man1/skyvane-installer.1.gz"), &man), 0);
	EXPECT_TRUE(has(man, ".TH SKYVANE-INSTALLER \"1\"")) << man.substr(0, 300);
	for (const char* option : {"unattended", "on_modified", "net_wait", "lookup_host", "install_name"})
		EXPECT_TRUE(has(man, std::string("\\-\\-") + option)) << option;
}

TEST(debian_package, lintian_and_desktop_file_validate_are_clean)
{
	scratch_dir work;
	const std::string deb = make_package(work);
	ASSERT_FALSE(deb.empty());
	std::string out;
	EXPECT_EQ(run_shell("lintian --fail-on error " + shell_quote(deb) + " 2>&1", &out), 0) << out;
	EXPECT_FALSE(has(out, "\nE: ") || out.rfind("E: ", 0) == 0) << out;

	ASSERT_EQ(run_shell("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(work / "root")), 0);
	const std::string entry = work / "root/usr/share/applications/skyvane-installer.desktop";
	out.clear();
	EXPECT_EQ(run_shell("desktop-file-validate " + shell_quote(entry) + " 2>&1", &out), 0) << out;
	EXPECT_EQ(out, "");
	// The entry starts the packaged program by name and shows the packaged icon.
	const std::string text = work.read("root/usr/share/applications/skyvane-installer.desktop");
	EXPECT_TRUE(has(text, "\nExec=skyvane-installer\n")) << text;
	EXPECT_TRUE(has(text, "\nIcon=skyvane-installer\n")) << text;
}

}  // namespace
