// The scenery wizard run in process against a loopback mirror: every region deselected on the
// map removes every scenery file and nothing else.
#include "engine/driver/install_driver.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/unattended/unattended_host.h"
#include "app/steps_fixture.h"
#include "support/fake_disk_space.h"
#include "support/private_registry.h"
#include "engine/registry/install_registry.h"
#include "core/shell/shell/RADAVI_shell.h"

namespace {

// The installed product: two files outside Global Scenery and four inside it, one of them a pack
// info file and three .dsf tiles in the block folders +30-090, +40-080 and -40+110; the test
// expects those four files gone and the other two untouched.
const std::vector<std::pair<std::string, std::string>> k_product = {
    {"Skyvane.app", "#!/bin/sh\necho fly\n"},
    {"Resources/a.txt", "alpha alpha alpha\n"},
    {"Global Scenery/Pack A/pack info.txt", "pack a\n"},
    {"Global Scenery/Pack A/Earth nav data/+30-090/+30-090.dsf", "tile one\n"},
    {"Global Scenery/Pack A/Earth nav data/+40-080/+40-080.dsf", "tile two\n"},
    {"Global Scenery/Pack B/Earth nav data/-40+110/-40+110.dsf", "tile three\n"},
};

struct scenery_remove : release_test {
	void SetUp() override
	{
		release_test::SetUp();
		// The loop below writes the same files with the same bytes into inst/, so the folder the
		// wizard scans starts as a complete installation of what make_release was given.
		make_release(k_product);
		for (const auto& f : k_product) {
			// Creates each file's folder chain first, for example inst/Global Scenery/Pack A/Earth
			// nav data/+30-090 for the first tile.
			dir.mkdirs(std::filesystem::path("inst/" + f.first).parent_path().string());
			dir.write("inst/" + f.first, f.second);
		}
		// sim_is_done is a global; resetting it here and in TearDown keeps one test's value out of
		// the next.
		sim_is_done = false;
	}
	void TearDown() override
	{
		// Runs before release_test::TearDown, while the fixture's folders still exist.
		install_files_kill();
		sim_is_done = false;
		release_test::TearDown();
	}

	private_registry prefs{dir / "prefs/"};
	// Reports ample free space, so the disk-space check never holds the wizard on the map.
	fake_disk_space disk{100000000000ull, 100000000000ull};
};

TEST_F(scenery_remove, deselecting_every_tile_removes_all_scenery)
{
	add_remove_scenery_wizard w(dir / "inst/", 0, nullptr);
	unattended_options opt;
	opt.regions = "none";
	FILE* out = tmpfile();
	ASSERT_NE(out, nullptr);
	// Stays -1 if the map step is never reached, which makes the check on 3 below fail.
	int map_selected = -1;
	{
		unattended_session s(opt, out);
		s.start(w.steps.front());
		bool cleared = false;
		wait_until(
		    [&] {
			if (s.finished())
				return true;
			s.turn();
			// Counts only on the first turn that lands on the map, so it records the selection the
			// map opened with, before scenery_take_none clears it.
			if (s.driver().current() == w.edit && !cleared) {
				map_selected = 0;
				for (int x = 0; x < stg_wrl_lon_count; ++x)
					for (int y = 0; y < stg_wrl_lat_count; ++y)
						map_selected += stg.wrl_sel[x][y] != 0;
				scenery_take_none();  // the user deselects every region
				cleared = true;
			}
			return false;
		    },
		    std::chrono::seconds(60));
		ASSERT_TRUE(s.finished());
		EXPECT_EQ(s.status(), unattended_ok);
		EXPECT_EQ(s.driver().current(), w.done);
		EXPECT_EQ(s.driver().screen().message, "Scenery has been removed to match your choices on the map.");
	}
	std::fclose(out);
	// One cell per block folder holding a tile: +30-090, +40-080 and -40+110.
	EXPECT_EQ(map_selected, 3) << "the map opened with the three installed blocks";
	// Four: the three tiles plus pack info.txt, which sits under Global Scenery without being a
	// tile.
	EXPECT_EQ(stg.delete_file_count, 4);
	EXPECT_EQ(stg.install_file_count, 0);
	for (const auto& f : k_product) {
		// rfind with position 0 only matches at the start, so this is a prefix test.
		const bool scenery = f.first.rfind("Global Scenery/", 0) == 0;
		EXPECT_EQ(dir.exists("inst/" + f.first), !scenery) << f.first;
	}
	EXPECT_EQ(dir.read("inst/Resources/a.txt"), "alpha alpha alpha\n");
}

}  // namespace
