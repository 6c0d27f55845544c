// A room of machines behind one caching proxy: two unattended installs of the sample release
// through a real Squid on loopback (--pref:_proxy_host), the second taking every file of the
// release from the cache, as Squid's own access log tells. With one mirror pinned (--server=)
// that needs nothing more; with three mirrors the store-id helper (tools/squid_store_id) makes
// the same file on any mirror one cache entry, while the installer keeps spreading its requests.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/release_keys.h"
#include "support/release_tools.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct squid_line {
	std::string action;  // TCP_HIT/200, TCP_MISS/200, ...
	std::string url;
};

std::vector<squid_line> squid_lines(const std::string& log)
{
	std::vector<squid_line> out;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream f(line);
		std::string time, elapsed, client, action, bytes, method, url;
		if (f >> time >> elapsed >> client >> action >> bytes >> method >> url)
			out.push_back({action, url});
	}
	return out;
}

bool is_lookup(const std::string& url) { return url.find("/_lookup_11_/") != std::string::npos; }

// "http://127.0.0.1:PORT/..." -> PORT
std::string port_of(const std::string& url)
{
	const size_t colon = url.find(':', 7), slash = url.find('/', 7);
	return colon == std::string::npos || colon > slash ? "" : url.substr(colon + 1, slash - colon - 1);
}

// Release files under folder, relative.
std::set<std::string> files_below(const std::string& folder)
{
	std::set<std::string> out;
	std::error_code ec;
	for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
		if (!it->is_directory() || it->is_symlink())
			out.insert(fs::relative(it->path(), folder).generic_string());
	return out;
}

// Paths inside the checkout that a configuration names. A service that drops to another user
// (Squid's "proxy") may not be able to enter a private checkout, so its files live in its run folder.
std::vector<std::string> checkout_paths_in(const std::string& config)
{
	const std::string top = fs::weakly_canonical(SKY_SOURCE_DIR).string() + "/";
	std::vector<std::string> out;
	std::istringstream words(config);
	for (std::string w; words >> w;) {
		w.erase(0, w.find_first_not_of("\"'"));
		if (!w.empty() && w[0] == '/' && fs::weakly_canonical(w).string().rfind(top, 0) == 0)
			out.push_back(w);
	}
	return out;
}

class proxy_rig {
public:
	proxy_rig()
	{
		// Squid works as the "proxy" user when started by root: it must reach its folder.
		chmod(work.path().c_str(), 0711);
		work.mkdirs("mirror");
		std::string out;
		EXPECT_EQ(run_shell(source_path_quoted("scripts/nginx_mirrors.sh") + " start " + shell_quote(work / "nginx") +
		                        " " + shell_quote(work / "mirror") + " --count 3",
		                    &out),
		          0)
		    << out;
		std::istringstream lines(out);
		for (std::string p; std::getline(lines, p);)
			if (!p.empty())
				ports.push_back(p);
		EXPECT_EQ(ports.size(), 3u);
		// Signed, as an administrator's releases are: the signature files are cached like the rest.
		work.write("release.pem", key.private_pem());
		work.write("release.pub.pem", key.public_pem());
		std::vector<std::string> args = {work / "samples", work / "mirror", "--sign-key", work / "release.pem"};
		for (const std::string& p : ports)
			args.insert(args.end(), {"--mirror", "127.0.0.1:" + p + "/"});
		EXPECT_EQ(run_release_tool("make_sample_release.sh", args, &out), 0) << out;
	}
	~proxy_rig()
	{
		run_shell(source_path_quoted("scripts/squid_cache.sh") + " stop " + shell_quote(work / "squid"));
		run_shell(source_path_quoted("scripts/nginx_mirrors.sh") + " stop " + shell_quote(work / "nginx"));
	}

	// The proxy, mapping the mirrors' files to one entry when store_id is set.
	void start_squid(bool store_id)
	{
		std::string cmd = source_path_quoted("scripts/squid_cache.sh") + " start " + shell_quote(work / "squid");
		if (store_id) {
			cmd += " --store-id";
			for (const std::string& p : ports)
				cmd += " 127.0.0.1:" + p + "/";
		}
		std::string out;
		ASSERT_EQ(run_shell(cmd + " 2>&1", &out), 0) << out;
		squid_port = out.substr(0, out.find('\n'));
	}

	// One machine: its own preferences, registry and temporary folder; a brand-new installation
	// from the network in machine/Skyvane/ (the first row of the new-installation menu, the demo
	// of the sample release). The exit status; standard output in out.
	int install(const std::string& machine, const std::vector<std::string>& extra, std::string& out)
	{
		work.mkdirs(machine + "/config");
		work.mkdirs(machine + "/tmp");
		const std::string exe = std::string(SKY_BINARY_DIR) + "/skyvane-installer";
		// The proxy preference alone decides: no proxy setting of the environment applies.
		std::string cmd =
		    "env -u no_proxy -u NO_PROXY -u http_proxy XDG_CONFIG_HOME=" + shell_quote(work / (machine + "/config")) +
		    " TMPDIR=" + shell_quote(work / (machine + "/tmp")) + " " + shell_quote(exe);
		std::vector<std::string> args = {"--unattended",
		                                 "--choice=0",
		                                 "--accept_eula",
		                                 "--dest_parent=" + work / (machine + "/"),
		                                 "--dest_name=Skyvane",
		                                 "--lookup_host=127.0.0.1:" + ports[0],
		                                 "--pref:_proxy_host=127.0.0.1:" + squid_port,
		                                 "--log_path=" + work / (machine + "/log.txt"),
		                                 "--require_signature",
		                                 "--trusted_key=" + work / "release.pub.pem"};
		args.insert(args.end(), extra.begin(), extra.end());
		for (const std::string& a : args)
			cmd += " " + shell_quote(a);
		return run_shell(cmd + " 2>" + shell_quote(work / (machine + "/stderr.txt")), &out);
	}

	std::string squid_log() const { return work.read("squid/access.log"); }
	std::string nginx_log() const { return work.read("nginx/access.log"); }
	std::string installed(const std::string& machine) const { return work / (machine + "/Skyvane/"); }

	scratch_dir work;
	test_key_pair key;
	std::vector<std::string> ports;
	std::string squid_port;
};

struct fleet_case {
	const char* name;
	bool pinned;    // --server= the second mirror
	bool store_id;  // the helper maps every mirror's copy to one entry
};

class proxy_fleet : public ::testing::TestWithParam<fleet_case> {};

TEST_P(proxy_fleet, second_machine_takes_every_file_from_the_cache)
{
	const fleet_case& c = GetParam();
	proxy_rig rig;
	ASSERT_EQ(rig.ports.size(), 3u);
	rig.start_squid(c.store_id);
	ASSERT_FALSE(rig.squid_port.empty());
	EXPECT_EQ(checkout_paths_in(rig.work.read("squid/squid.conf")), std::vector<std::string>{});
	const std::string nginx_conf = rig.work.read("nginx/nginx.conf");
	EXPECT_EQ(checkout_paths_in(nginx_conf), std::vector<std::string>{});
	// nginx's workers read the mirror as the user who started it, never as "nobody".
	if (geteuid() == 0)
		EXPECT_NE(nginx_conf.find("user root "), std::string::npos) << nginx_conf;
	std::vector<std::string> extra;
	if (c.pinned)
		extra.push_back("--server=127.0.0.1:" + rig.ports[1] + "/");

	std::string out;
	ASSERT_EQ(rig.install("first", extra, out), 0) << out << rig.work.read("first/stderr.txt");
	const size_t squid_before = squid_lines(rig.squid_log()).size();
	const std::string nginx_before = rig.nginx_log();
	ASSERT_EQ(rig.install("second", extra, out), 0) << out << rig.work.read("second/stderr.txt");

	// Both machines hold the same installation.
	const std::set<std::string> installed = files_below(rig.installed("first"));
	EXPECT_GT(installed.size(), 50u);
	EXPECT_TRUE(installed == files_below(rig.installed("second")));

	const std::vector<squid_line> all = squid_lines(rig.squid_log());
	ASSERT_GT(all.size(), squid_before);
	const std::vector<squid_line> first(all.begin(), all.begin() + static_cast<long>(squid_before));
	const std::vector<squid_line> second(all.begin() + static_cast<long>(squid_before), all.end());
	std::set<std::string> first_ports, second_ports;
	size_t release_files = 0;
	for (const squid_line& l : first)
		if (!is_lookup(l.url))
			first_ports.insert(port_of(l.url));
	for (const squid_line& l : second) {
		SCOPED_TRACE(l.url);
		if (is_lookup(l.url)) {
			// The server list is asked again on purpose (a new release shows at once): still no body.
			EXPECT_TRUE(l.action == "TCP_REFRESH_UNMODIFIED/200" || l.action.find("HIT/200") != std::string::npos)
			    << l.action;
			continue;
		}
		++release_files;
		second_ports.insert(port_of(l.url));
		EXPECT_TRUE(l.action == "TCP_HIT/200" || l.action == "TCP_MEM_HIT/200") << l.action;
	}
	// The manifest and every file of the release went through the proxy.
	EXPECT_GT(release_files, 10u);
	// Nothing of the release reached a mirror for the second machine.
	const std::string nginx_second = rig.nginx_log().substr(nginx_before.size());
	std::istringstream requests(nginx_second);
	for (std::string line; std::getline(requests, line);)
		EXPECT_TRUE(is_lookup(line)) << line;

	if (c.pinned) {
		EXPECT_EQ(first_ports, std::set<std::string>{rig.ports[1]});
		EXPECT_EQ(second_ports, std::set<std::string>{rig.ports[1]});
	} else {
		// The installer still spreads its downloads over the mirrors, on both machines.
		EXPECT_GE(first_ports.size(), 2u);
		EXPECT_GE(second_ports.size(), 2u);
	}
}

INSTANTIATE_TEST_SUITE_P(cases, proxy_fleet,
                         ::testing::Values(fleet_case{"one_mirror_pinned", true, false},
                                           fleet_case{"three_mirrors_with_store_id", false, true}),
                         [](const ::testing::TestParamInfo<fleet_case>& i) { return std::string(i.param.name); });

}  // namespace
