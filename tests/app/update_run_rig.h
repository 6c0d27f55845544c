#pragma once
// An update run end to end: a small product and its releases built with the release tool,
// served by a private nginx on loopback (lookup server and mirror in one), and the installer
// executable run as a child process with --unattended on an installation folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/release_tools.h"
#include "support/scratch_dir.h"

class update_run_rig {
public:
	typedef std::map<std::string, std::string> product;  // relative path -> bytes

	update_run_rig()
	{
		root = work / "mirror/";
		run_dir = work / "nginx/";
		dest = work / "Skyvane 11/";
		work.mkdirs("mirror");
		work.mkdirs("config");
		work.mkdirs("tmp");
		std::string out;
		int rc =
		    run_shell(nginx_script() + " start " + shell_quote(run_dir) + " " + shell_quote(root) + " --count 1", &out);
		EXPECT_EQ(rc, 0) << out;
		port = out.substr(0, out.find('\n'));
		EXPECT_FALSE(port.empty());
	}
	~update_run_rig() { run_shell(nginx_script() + " stop " + shell_quote(run_dir)); }

	// Writes the product into folder (under work) and publishes it as release name; the mirror
	// named in the server list is this server unless mirror_host is given; extra goes to the
	// release tool.
	void publish(const std::string& name, const product& files, const std::string& previous = "",
	             const std::string& mirror_host = "", const std::vector<std::string>& extra = {})
	{
		std::string folder = work / ("products/" + name + "/");
		write_tree(folder, files);
		std::vector<std::string> args = {folder,
		                                 root,
		                                 "--install-name",
		                                 name,
		                                 "--overwrite",
		                                 "--mirror",
		                                 (mirror_host.empty() ? "127.0.0.1:" + port : mirror_host) + "/"};
		if (!previous.empty())
			args.insert(args.end(), {"--previous", root + previous});
		args.insert(args.end(), extra.begin(), extra.end());
		std::string out;
		ASSERT_EQ(run_release_tool("make_release.py", args, &out), 0) << out;
	}

	static void write_tree(const std::string& folder, const product& files)
	{
		for (const auto& [rel, bytes] : files) {
			std::string path = folder + rel;
			std::string parent = path.substr(0, path.rfind('/'));
			ASSERT_EQ(run_shell("mkdir -p " + shell_quote(parent)), 0);
			FILE* f = std::fopen(path.c_str(), "wb");
			ASSERT_NE(f, nullptr) << path;
			std::fwrite(bytes.data(), 1, bytes.size(), f);
			std::fclose(f);
		}
	}

	// The installer on dest; the exit status, its standard output in out.
	int run_update(const std::vector<std::string>& extra, std::string& out)
	{
		std::vector<std::string> args = {"-path", dest};
		args.insert(args.end(), extra.begin(), extra.end());
		return run_installer(args, out);
	}

	// The installer with args (a -path pair must come first), unattended, against this rig's
	// servers, with its own registry and preferences (work/config) and temporary folder.
	int run_installer(const std::vector<std::string>& args, std::string& out)
	{
		EXPECT_EQ(access(exe.c_str(), X_OK), 0) << "build the skyvane-installer target first: " << exe;
		return run_shell(installer_command(args) + " 2>" + shell_quote(work / "stderr.txt"), &out);
	}

	std::string read_dest(const std::string& rel) const { return scratch_dir::read_file(dest + rel); }
	bool dest_has(const std::string& rel) const { return access((dest + rel).c_str(), F_OK) == 0; }
	std::string log() const { return work.read("log.txt"); }

	// The command line of the installer with args, unattended, against this rig's servers, with
	// its own registry and preferences (work/config) and temporary folder; no redirections.
	std::string installer_command(const std::vector<std::string>& args) const
	{
		std::string cmd = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 XDG_CONFIG_HOME=" + shell_quote(work / "config") +
		                  " TMPDIR=" + shell_quote(work / "tmp") + " " + shell_quote(exe);
		for (const std::string& a : args)
			cmd += " " + shell_quote(a);
		return cmd + " --unattended --lookup_host=127.0.0.1:" + port + " --log_path=" + shell_quote(work / "log.txt");
	}
	static std::string installer_exe() { return std::string(SKY_BINARY_DIR) + "/skyvane-installer"; }
	static std::string nginx_script() { return source_path_quoted("scripts/nginx_mirrors.sh"); }

	scratch_dir work;
	std::string root, run_dir, dest, port;
	std::string exe = installer_exe();  // the installer that runs: the build folder's unless changed
};
