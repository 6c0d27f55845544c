/*
 * Gives each install-plan test a fresh model and settings. SetUp clears sim_info, resets the
 * install filter and scenery selection, and points dest_dir_path at a scratch folder. It also sets
 * two hooks: one appends every alert to s_alerts, and one logs each changed-file question into
 * questions and answers it from the answers queue. TearDown removes both hooks and clears the
 * model and folder path again. Tests build the manifest with add and add_scenery, whose last
 * version is the current one, then reach entries again through file.
 */
#pragma once
// The install-plan tests: a small model built in the test, the installation folder in a scratch
// folder, alerts and changed-file questions recorded instead of shown.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/plan/file_conflict_seam.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/plan/install_plan.h"
#include "engine/product/sim_info.h"
#include "core/shell/shell/alert.h"
#include "core/shell/settings/stg.h"
#include "support/model_guard.h"
#include "support/scratch_dir.h"

// One alert as the GUI hook received it: its four text lines, copied, and its mode.
struct recorded_alert {
	std::string lines[4];
	RADAVI_alert_mode_t mode;
};

// One changed-file question: the path asked about, and whether the question was about deleting it.
struct recorded_question {
	std::string path;
	bool is_delete;
};

class plan_test : public ::testing::Test {
protected:
	void SetUp() override
	{
		sim_info.clear();
		set_install_filter(1, 1, 1);
		stg.target_os = 3;
		scenery_take_none();
		dest_dir_path = dir.path();
		s_alerts.clear();
		// The lambda captures nothing, so it records into the static s_alerts, which is cleared
		// just above so that each test sees only its own alerts.
		alert_set_gui([](const std::string lines[4], RADAVI_alert_mode_t mode, const std::string&) {
			s_alerts.push_back({{lines[0], lines[1], lines[2], lines[3]}, mode});
			return true;
		});
		// Answers are taken front first, one per question, so a test queues them in the order the
		// plan asks. A question with nothing queued fails the test and answers file_conflict_keep,
		// so the run can go on.
		set_file_conflict_answerer([this](const std::string& path, bool is_delete) {
			questions.push_back({path, is_delete});
			if (answers.empty()) {
				ADD_FAILURE() << "unexpected question about " << path;
				return int(file_conflict_keep);
			}
			const int a = answers.front();
			answers.pop_front();
			return a;
		});
	}
	void TearDown() override
	{
		// The answerer captures this, so it is removed before the fixture's members are destroyed.
		set_file_conflict_answerer({});
		alert_set_gui(nullptr);
		sim_info.clear();
		dest_dir_path.clear();
		set_install_filter(1, 1, 1);
	}

	// A new manifest path; older checksums of it go first in history, the current one last.
	file_version_struct& add(const std::string& path, const std::vector<std::string>& history,
	                         const std::string& sig_have = "NONE", double disk_kb = 4, double download_kb = 1)
	{
		file_history_struct f;
		for (const std::string& sig : history) {
			file_version_struct v;
			v.path = path;
			v.sig_want = sig;
			v.disk_kb = disk_kb;
			v.download_kb = download_kb;
			f.versions.push_back(v);
		}
		// Only the current version gets sig_have. local_ok holds exactly when disk matches the
		// manifest: with history {"v2"}, "v2" is up to date, while "NONE" or "mine" is not.
		f.cur().sig_have = sig_have;
		f.cur().local_ok = sig_have == f.cur().sig_want;
		sim_info.files.push_back(f);
		// The reference points into sim_info.files, and tests use it at once, as in add(...).os =
		// 1.
		return sim_info.files.back().cur();
	}

	file_version_struct& add_scenery(const std::string& path, const std::string& sig_want, const std::string& sig_have,
	                                 int lon_min, int lat_min, int lon_max, int lat_max)
	{
		file_version_struct& v = add(path, {sig_want}, sig_have);
		v.is_scenery = 1;
		v.tile_lon_min = lon_min;
		v.tile_lat_min = lat_min;
		v.tile_lon_max = lon_max;
		v.tile_lat_max = lat_max;
		return v;
	}

	// The first entry whose current path matches wins. A missing path fails the test but still
	// returns the first entry, which needs at least one entry to exist.
	file_version_struct& file(const std::string& path)
	{
		for (file_history_struct& f : sim_info.files)
			if (f.cur().path == path)
				return f.cur();
		ADD_FAILURE() << "no manifest path " << path;
		return sim_info.files.front().cur();
	}

	scratch_dir dir;
	// Replies for the conflict answerer, queued by the test before the code that asks.
	std::deque<int> answers;
	std::vector<recorded_question> questions;
	static inline std::vector<recorded_alert> s_alerts;

private:
	model_guard saved_model_;
};
