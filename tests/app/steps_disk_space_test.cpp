// The disk-space check: the installed files plus the largest download kept in the download
// folder beside its unpacked copy, against the volume's free space; the flag that lets large
// stored files skip that copy; and the text that says how much more space is needed and where.
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/download_directory.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/plan/install_plan.h"
#include "engine/product/sim_info.h"
#include "support/fake_disk_space.h"
#include "support/model_guard.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"
#include "support/state_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum plan_kind { plan_stored_120mb, plan_zipped_120mb, plan_small_files };

struct disk_check : ::testing::Test {
	void SetUp() override
	{
		translate_clear_tables();
		set_install_filter(1, 1, 1);
		stg.target_os = 3;
		s_manifest_transfer = {};
		s_last_run_transfer = {};
		dir.mkdirs("inst");
		dest_dir_path = dir / "inst/Skyvane 11/";  // a new installation: not made yet
	}

	static void make_plan(plan_kind kind)
	{
		sim_info.clear();
		sim_info.source = ins_src_net_full;
		switch (kind) {
		case plan_stored_120mb: sim_info_add_missing("big.dat", 120000, 120000); break;
		case plan_zipped_120mb: sim_info_add_missing("big.dat", 100000, 120000).compression = ins_comp_zip; break;
		case plan_small_files:
			for (int i = 0; i < 10; ++i)
				sim_info_add_missing("small" + std::to_string(i) + ".txt", 200, 250);
			break;
		}
	}

	scratch_dir dir;
	model_guard saved_model;
	state_guard<measured_transfer, measured_transfer> saved_rates{s_manifest_transfer, s_last_run_transfer};
};

TEST_F(disk_check, verdicts_against_free_space)
{
	struct verdict_case {
		const char* name;
		plan_kind plan;
		uint64_t free_bytes;
		disk_space_verdict verdict;
		double needed_kb, short_kb;
	};
	const verdict_case cases[] = {
	    // A stored file that arrives in the download folder is moved into place: one copy.
	    {"stored: room for the file", plan_stored_120mb, 205000000, disk_space_enough, 120000, 0},
	    {"stored: not even the file", plan_stored_120mb, 100000000, disk_space_short, 120000, 20000},
	    // The archive lies whole in the download folder while it is unpacked: no way around it.
	    {"zipped: 205 MB free", plan_zipped_120mb, 205000000, disk_space_short, 220000, 15000},
	    {"zipped: just enough", plan_zipped_120mb, 220000001, disk_space_enough, 220000, 0},
	    {"small files: just enough", plan_small_files, 2500001, disk_space_enough, 2500, 0},
	    {"small files: exactly the total", plan_small_files, 2500000, disk_space_short, 2500, 0},
	};
	fake_disk_space disk;
	for (const verdict_case& c : cases) {
		SCOPED_TRACE(c.name);
		make_plan(c.plan);
		disk.set(c.free_bytes);
		const disk_space_need need = disk_space_check_dest();
		EXPECT_EQ(need.verdict, c.verdict);
		EXPECT_DOUBLE_EQ(need.needed_kb, c.needed_kb);
		EXPECT_NEAR(need.short_kb, c.short_kb, 1e-6);
		EXPECT_EQ(need.free_bytes, c.free_bytes);
		EXPECT_EQ(UTIL_has_enough_disk_space(), c.verdict != disk_space_short);
	}
}

TEST_F(disk_check, unreadable_free_space_lets_the_run_go_as_usual)
{
	make_plan(plan_zipped_120mb);
	state_guard<disk_space_reader_fn> saved_reader{disk_space_reader};
	disk_space_reader = [](const std::string&, uint64_t*, uint64_t*) -> err_code_t { return 0x40000005u; };
	EXPECT_EQ(disk_space_check_dest().verdict, disk_space_unknown);
	EXPECT_TRUE(UTIL_has_enough_disk_space());
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."), "");
}

TEST_F(disk_check, short_text_names_the_amount_and_the_folder)
{
	make_plan(plan_zipped_120mb);
	fake_disk_space disk{205000000, 400000000};
	const std::string short_text =
	    "Skyvane needs 15 MB more free space on the disk that holds the folder “" + dir / "inst/" + ".”";
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."),
	          "Disk size: 400 MB\nFree disk space: 205 MB\nDisk space needed to install: 220 MB\n\nNot enough. " +
	              short_text);
	EXPECT_EQ(disk_space_short_text(dest_dir_path, 15000), short_text);
	// The location body asks for the folder without its final "/".
	EXPECT_EQ(disk_space_short_text(dir / "inst/Skyvane 11", 15000), short_text);

	disk.set(300000000, 400000000);
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."),
	          "Disk size: 400 MB\nFree disk space: 300 MB\nDisk space needed to install: 220 MB\n\nEnough.");
}

// The download time rests on a rate measured over enough bytes and time: the last install run's
// first, else the manifest's transfer, else none.
TEST(disk_texts, download_rate_comes_from_a_transfer_worth_trusting)
{
	const measured_transfer none{}, tiny{10e3, 0.2}, short_burst{4e6, 0.1}, slow_trickle{100e3, 5.0},
	    manifest{1e6, 2.0}, at_the_bounds{k_rate_min_bytes, k_rate_min_seconds}, run{50e6, 10.0};
	const struct {
		const char* name;
		measured_transfer last_run, manifest;
		float rate;
	} cases[] = {
	    {"nothing measured", none, none, 0},
	    {"a manifest large and long enough", none, manifest, 500e3f},
	    {"a manifest at the bounds", none, at_the_bounds, static_cast<float>(k_rate_min_bytes / k_rate_min_seconds)},
	    {"a manifest over loopback in a blink", none, short_burst, 0},
	    {"a small manifest on a slow line", none, slow_trickle, 0},
	    {"a tiny manifest", none, tiny, 0},
	    {"the last run before the manifest", run, manifest, 5e6f},
	    {"the last run without a manifest worth it", run, tiny, 5e6f},
	    {"a run too small to count", tiny, manifest, 500e3f},
	    {"a run too short to count", short_burst, short_burst, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FLOAT_EQ(download_rate_to_trust(c.last_run, c.manifest), c.rate);
	}
}

// The location step's summary shows the download time only from a rate worth trusting.
TEST_F(disk_check, summary_shows_a_download_time_only_from_a_trusted_rate)
{
	make_plan(plan_stored_120mb);
	stg.download_total_kb = 120000;
	fake_disk_space disk{205000000, 400000000};
	const std::string head = "Disk size: 400 MB\nFree disk space: 205 MB\nDisk space needed to install: 120 MB\n";
	s_manifest_transfer = {60e3, 0.02};  // the manifest over loopback said nothing of the line
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."), head + "\nEnough.");
	s_manifest_transfer = {1e6, 1.0};
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."),
	          head + "Download size: 120 MB (2 minutes)\n\nEnough.");
	s_last_run_transfer = {60e6, 10.0};  // a run of this process measured the mirrors at 6 MB/s
	EXPECT_EQ(UTIL_disk_space(dest_dir_path, "Enough.", "Not enough."),
	          head + "Download size: 120 MB (20 seconds)\n\nEnough.");
}

TEST(disk_texts, amounts_to_free_round_up)
{
	const std::pair<double, const char*> cases[] = {
	    {15000, "15 MB"}, {15000.5, "16 MB"}, {0, "1 MB"}, {1, "1 MB"}, {1000001, "1.1 GB"}, {2500000, "2.5 GB"},
	};
	for (const auto& [kb, want] : cases)
		EXPECT_EQ(size_str_kb_up(kb), want) << kb;
}

}  // namespace
