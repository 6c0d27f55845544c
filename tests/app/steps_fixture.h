#pragma once
// The work-step tests: a release made by the project's release builder, served by a loopback
// server that is both the lookup host and the one mirror, and a small wizard around the step
// under test. The model globals are saved and restored around each test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_func.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "engine/product/sim_info.h"
#include "core/sockets/UTL_http.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/stg.h"
#include "support/http_fixture.h"
#include "support/model_guard.h"
#include "support/release_tools.h"
#include "support/scratch_dir.h"
#include "support/state_guard.h"
#include "support/wait_until.h"

class plain_step : public wizard_func {
public:
	plain_step(wizard_collection* w, const std::string& title, bool skips = false)
	    : wizard_func(w, title, title), skips(skips)
	{
	}
	wizard_func* go(wizard_screen&) override { return this; }
	bool skip_back() override { return skips; }
	bool skips;
};

// start, the step under test, after, report (the wizard's last step).
class step_wizard : public wizard_collection {
public:
	explicit step_wizard(wizard_func* parent = nullptr) : wizard_collection(parent)
	{
		start = add_step(new plain_step(this, "start"));
	}
	template <class Step>
	Step* finish(Step* s)
	{
		add_step(s);
		after = add_step(new plain_step(this, "after"));
		report = add_step(new plain_step(this, "report"));
		return s;
	}
	plain_step* start = nullptr;
	plain_step* after = nullptr;
	plain_step* report = nullptr;
};

// Calls go() until the step returns something other than itself; none after the bound.
inline wizard_func* run_until_moved(wizard_func* step, wizard_screen& screen, int seconds = 30,
                                    const std::function<void()>& each = {})
{
	wizard_func* r = step;
	const bool moved = wait_until(
	    [&] {
		screen.reset();
		r = step->go(screen);
		if (r == step && each)
			each();
		// As a host without a window: a failure waiting to be tried again is given up on.
		if (const wizard_offer o = step->offer(); o.kind == wiz_offers_retry && r == step)
			*o.give_up = 1;
		return r != step;
	    },
	    std::chrono::seconds(seconds), std::chrono::milliseconds(2));
	if (moved)
		return r;
	ADD_FAILURE() << "step " << step->title << " did not move on";
	return nullptr;
}

// Calls go() until `until` holds or the step leaves itself; what go() returned last (the step
// itself when it stayed, or when it was not called). The caller checks `until` afterwards.
inline wizard_func* go_until(wizard_func* step, wizard_screen& screen, const std::function<bool()>& until,
                             int seconds = 30)
{
	wizard_func* r = step;
	wait_until(
	    [&] {
		if (until())
			return true;
		screen.reset();
		r = step->go(screen);
		return r != step;
	    },
	    std::chrono::seconds(seconds), std::chrono::milliseconds(2));
	return r;
}

class release_test : public ::testing::Test {
protected:
	static constexpr const char* final_name = "Skyvane 11 Final";
	static constexpr const char* beta_name = "Skyvane 11 Beta";

	void SetUp() override
	{
		if (!UTL_http_is_inited())
			UTL_http_init();
		stg.server_index = 0;
		stg.target_os = 3;
		stg.get_beta = 0;
		set_install_filter(1, 1, 1);
		dir.mkdirs("tmp");
		temp_path = dir / "tmp/";
		const std::string host = "--lookup_host=" + server.host();
		const char* argv[] = {"test", host.c_str()};
		cmdline.clear();
		cmdline.parse(2, argv);
	}
	void TearDown() override
	{
		server.release();
		cmdline.clear();
	}

	// Writes the product, builds a final and a beta release of it and serves both.
	void make_release(const std::vector<std::pair<std::string, std::string>>& files)
	{
		for (const auto& f : files) {
			dir.mkdirs(std::filesystem::path("product/" + f.first).parent_path().string());
			dir.write("product/" + f.first, f.second);
		}
		for (const char* name : {final_name, beta_name}) {
			std::string out;
			ASSERT_EQ(run_release_tool("make_release.py",
			                           {"--install-name", name, "--final-name", final_name, "--beta-name", beta_name,
			                            "--full-name", final_name, "--mirror", server.host() + "/m/", "--mirror-label",
			                            "Loopback One", dir / "product", dir / "out"},
			                           &out),
			          0)
			    << out;
		}
		serve_release();
	}
	// (Again) serves every file of the built releases as built.
	void serve_release()
	{
		namespace fs = std::filesystem;
		const fs::path out(dir / "out");
		for (const auto& e : fs::recursive_directory_iterator(out)) {
			if (!e.is_regular_file())
				continue;
			const std::string rel = fs::relative(e.path(), out).generic_string();
			const std::string url = rel.rfind("_lookup_11_/", 0) == 0 ? "/" + rel : "/m/" + rel;
			server.serve(url, scratch_dir::read_file(e.path().string()));
		}
	}
	static std::string manifest_route(const char* name) { return std::string("/m/") + name + "/directory.txt.zip"; }

	model_guard saved_model;
	state_guard<std::string> saved_temp{temp_path};
	http_fixture server;
	scratch_dir dir;
};

// sim_info holds one file to fetch ("big.dat"), so the plan needs disk_kb installed.
inline void plan_one_file(double disk_kb, double download_kb)
{
	sim_info.files.resize(1);
	file_version_struct& v = sim_info.files[0].versions.emplace_back();
	v.path = "big.dat";
	v.sig_want = "0123456789abcdef0123456789abcdef";
	v.disk_kb = disk_kb;
	v.download_kb = download_kb;
}

inline const char* server_list_route = "/_lookup_11_/server_list_11.txt";
