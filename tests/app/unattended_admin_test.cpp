// What an administrator meets running the real installer unattended against a loopback nginx:
// the files of this system are the ones installed, a missing --dest_parent is made (and a
// parent that cannot be made says why), and a release in a newer format ends the run with
// status 1 and the notice.
#include "update_run_rig.h"
#include "support/zip_maker.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const update_run_rig::product k_base = {
    {"Aircraft/plane.acf", "plane"},
    {"Resources/a.txt", "alpha"},
};

// The installer with args, as update_run_rig::run_installer runs it, but in a child that is
// first prepared by setup (false: the child could not be set up, status 100) and with a umask.
int run_prepared(update_run_rig& rig, const std::vector<std::string>& args, const std::function<bool()>& setup,
                 std::string& out)
{
	const std::string cmd = "umask 027; exec " + rig.installer_command(args) + " >" +
	                        shell_quote(rig.work / "out.txt") + " 2>" + shell_quote(rig.work / "stderr.txt");
	const pid_t pid = fork();
	if (pid == 0) {
		if (!setup())
			_exit(100);
		execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	int st = 0;
	if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st))
		return -1;
	out = rig.work.read("out.txt");
	return WEXITSTATUS(st);
}

TEST(unattended_admin, installs_the_files_of_this_system)
{
	update_run_rig rig;
	update_run_rig::product release = k_base;
	release["Resources/plugins/linux.so"] = "for Linux";
	release["Resources/plugins/mac.dylib"] = "for macOS";
	release["Resources/plugins/win.dll"] = "for Windows";
	const std::string folder = rig.work / "products/r1/";
	update_run_rig::write_tree(folder, release);
	std::string tool_out;
	ASSERT_EQ(
	    run_release_tool("make_release.py",
	                     {folder, rig.root, "--install-name", "skyvane11_r1", "--mirror", "127.0.0.1:" + rig.port + "/",
	                      "--os", "LIN=*.so", "--os", "APL=*.dylib", "--os", "IBM=*.dll"},
	                     &tool_out),
	    0)
	    << tool_out;

	const struct {
		std::vector<std::string> args;
		const char* want;  // the one platform file installed
	} rows[] = {
	    {{}, "Resources/plugins/linux.so"},
	    {{"--os=LIN"}, "Resources/plugins/linux.so"},
	    {{"--os=APL"}, "Resources/plugins/mac.dylib"},
	    {{"--os=IBM"}, "Resources/plugins/win.dll"},
	    {{"--os=garbage"}, "Resources/plugins/linux.so"},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.args.empty() ? "no --os" : r.args[0]);
		fs::remove_all(rig.dest);
		update_run_rig::write_tree(rig.dest, k_base);
		std::string out;
		ASSERT_EQ(rig.run_update(r.args, out), 0) << out;
		EXPECT_TRUE(has(out, "Finished updating")) << out;
		for (const char* rel :
		     {"Resources/plugins/linux.so", "Resources/plugins/mac.dylib", "Resources/plugins/win.dll"})
			EXPECT_EQ(rig.dest_has(rel), std::string(rel) == r.want) << rel;
		EXPECT_EQ(rig.read_dest(r.want), release[r.want]);
	}
	EXPECT_TRUE(has(rig.log(), "Unknown --os value \"garbage\"")) << rig.log();
}

TEST(unattended_admin, missing_dest_parent_is_made_or_the_reason_given)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_base);
	rig.work.mkdirs("locked");
	rig.work.mkdirs("ro");
	ASSERT_EQ(chmod((rig.work / "locked").c_str(), 0555), 0);
	const std::string ro = rig.work / "ro";

	// Root passes every permission check: without these capabilities the folder's mode binds.
	const auto no_override = [] {
		return prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
		       prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
	};
	const auto read_only = [ro] {
		return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
		       mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
		       mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
	};
	const struct {
		const char* name;
		std::string parent;  // --dest_parent, nested below a folder that does not exist
		std::function<bool()> setup;
		int status;
		std::string reason;  // in the closing message; empty when the install goes through
		std::string not_made;
	} rows[] = {
	    {"made", rig.work / "inst/a/b/", [] { return true; }, 0, "", ""},
	    {"permission denied", rig.work / "locked/a/b/", no_override, 1, "Permission denied", rig.work / "locked/a/"},
	    {"read-only", ro + "/a/b/", read_only, 1, "read-only", ro + "/a/"},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.name);
		if (geteuid() != 0 && r.status != 0) {
			ADD_FAILURE() << "needs root (capabilities, mount namespace)";
			continue;
		}
		rig.work.write("config/skyvane_install_11.txt", "");  // no installation: the brand-new menu
		std::string out;
		const int st = run_prepared(
		    rig, {"--choice=0", "--accept_eula", "--dest_parent=" + r.parent, "--dest_name=Sky"}, r.setup, out);
		ASSERT_NE(st, 100) << "could not prepare the child";
		EXPECT_EQ(st, r.status) << out << rig.work.read("stderr.txt");
		if (r.status == 0) {
			EXPECT_EQ(scratch_dir::read_file(r.parent + "Sky/Resources/a.txt"), "alpha") << out;
			// Files keep the mode they come with, whatever the umask strips from new files.
			struct stat f {};
			ASSERT_EQ(stat((r.parent + "Sky/Resources/a.txt").c_str(), &f), 0);
			EXPECT_EQ(f.st_mode & 07777, 0644u);
			// 0755 like "install -d", whatever the umask (027 here).
			for (const char* rel : {"inst", "inst/a", "inst/a/b"}) {
				struct stat s {};
				ASSERT_EQ(stat((rig.work / rel).c_str(), &s), 0) << rel;
				EXPECT_EQ(s.st_mode & 07777, 0755u) << rel;
			}
		} else {
			const size_t at = out.find("\n! ");
			ASSERT_NE(at, std::string::npos) << out;
			const std::string line = out.substr(at + 3, out.find('\n', at + 1) - at - 3);
			EXPECT_EQ(line.rfind("Skyvane cannot be installed to the location “" + r.parent + "”: the folder “" +
			                         r.not_made + "” cannot be made (",
			                     0),
			          0u)
			    << line;
			EXPECT_TRUE(has(line, r.reason)) << line;
			EXPECT_TRUE(has(out, "Exit status 1")) << out;
			EXPECT_FALSE(fs::exists(r.not_made));
		}
	}
	chmod((rig.work / "locked").c_str(), 0755);
}

TEST(unattended_admin, newer_format_ends_with_status_1_and_the_notice)
{
	update_run_rig rig;
	rig.publish("skyvane11_r1", k_base);
	update_run_rig::write_tree(rig.dest, k_base);
	const std::string list_path = rig.root + "_lookup_11_/server_list_11.txt";
	const std::string manifest_path = rig.root + "skyvane11_r1/directory.txt";
	const std::string list = scratch_dir::read_file(list_path);
	const std::string manifest = scratch_dir::read_file(manifest_path);
	// A well-formed header of a version after the one this installer reads.
	const auto newer = [](std::string text) {
		const size_t at = text.find("1100");
		EXPECT_NE(at, std::string::npos);
		return text.replace(at, 4, "1200");
	};
	const struct {
		const char* name;
		std::string list;
		std::string manifest;
	} rows[] = {
	    {"server list", newer(list), manifest},
	    {"manifest", list, newer(manifest)},
	};
	for (const auto& r : rows) {
		SCOPED_TRACE(r.name);
		std::ofstream(list_path, std::ios::binary | std::ios::trunc) << r.list;
		fs::remove(manifest_path + ".zip");
		ASSERT_TRUE(write_zip_file(manifest_path + ".zip", {{"directory.txt", r.manifest}}));
		std::string out;
		EXPECT_EQ(rig.run_update({}, out), 1) << out;
		EXPECT_TRUE(has(out, "! This installer is too old; a newer one is available for download from ")) << out;
		EXPECT_TRUE(
		    has(out, "The newest installer: http://127.0.0.1:" + rig.port + "/_lookup_11_/new_full_installer_400.html"))
		    << out;
		EXPECT_TRUE(has(out, "\nExit status 1\n")) << out;
		EXPECT_EQ(rig.read_dest("Aircraft/plane.acf"), "plane");
	}
}

}  // namespace

namespace {

// --max_rate: an update under a limit finishes and the limit is kept in the preferences for the
// next run (the window's settings show it); a value that is no number ends the run at once.
TEST(unattended_admin, a_speed_limit_is_kept_and_a_bad_one_refused)
{
	update_run_rig rig;
	const std::string folder = rig.work / "products/r1/";
	update_run_rig::write_tree(folder, k_base);
	std::string tool_out;
	ASSERT_EQ(run_release_tool("make_release.py",
	                           {folder, rig.root, "--install-name", "skyvane11_r1", "--mirror",
	                            "127.0.0.1:" + rig.port + "/"},
	                           &tool_out),
	          0)
	    << tool_out;
	std::string out;
	ASSERT_EQ(rig.run_update({"--max_rate=300"}, out), 0) << out;
	EXPECT_TRUE(has(out, "Finished updating")) << out;
	EXPECT_TRUE(has(rig.work.read("config/Skyvane Installer.prf"), "\n_max_rate 300\n"))
	    << rig.work.read("config/Skyvane Installer.prf");

	for (const char* bad : {"--max_rate=fast", "--max_rate=-5", "--max_rate="}) {
		SCOPED_TRACE(bad);
		EXPECT_EQ(rig.run_update({bad}, out), 1);
		EXPECT_TRUE(has(rig.work.read("stderr.txt") + out, "the speed limit is a whole number")) << out;
	}
}

}  // namespace
