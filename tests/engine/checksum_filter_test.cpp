// Which manifest files concern the install, and the write-permission check.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/plan/install_filter.h"
#include "core/shell/shell/alert.h"
#include "core/shell/settings/stg.h"
#include "support/scratch_dir.h"
#include "support/state_guard.h"

namespace {

struct filter_case {
	const char* what;
	// The three want_ values go to set_install_filter and target_os into stg; the last three fill
	// the file_version_struct under test.
	int want_sim, want_scenery, want_extras, target_os;
	int is_scenery, package_bits, os;
	bool passes;
};

TEST(checksum_filter, file_passes_filters)
{
	// Rows marked regional (0x10) and global (0x20) pass only when extras are wanted, and the sim
	// or scenery choice still applies to them. With target_os 0, a file for system 1 is refused.
	const filter_case cases[] = {
	    {"sim file, sim wanted", 1, 0, 0, 1, 0, 0, 0, true},
	    {"sim file, sim not wanted", 0, 1, 1, 1, 0, 0, 0, false},
	    {"scenery file, scenery wanted", 0, 1, 0, 1, 1, 0, 0, true},
	    {"scenery file, scenery not wanted", 1, 0, 1, 1, 1, 0, 0, false},
	    {"regional file without extras", 1, 1, 0, 1, 0, 0x10, 0, false},
	    {"global file without extras", 1, 1, 0, 1, 1, 0x20, 0, false},
	    {"regional scenery with extras", 0, 1, 1, 1, 1, 0x10, 0, true},
	    {"global sim file with extras but no sim", 0, 1, 1, 1, 0, 0x20, 0, false},
	    {"file of the target system", 1, 1, 1, 3, 0, 0, 3, true},
	    {"file of another system", 1, 1, 1, 3, 0, 0, 2, false},
	    {"target all systems takes only files for all", 1, 1, 1, 0, 0, 0, 1, false},
	    {"file for all systems", 1, 1, 1, 2, 0, 0, 0, true},
	};
	// stg.target_os is changed on every row, so the value from before the test is held for the
	// whole loop.
	state_guard<int> saved_os{stg.target_os};
	for (const filter_case& c : cases) {
		set_install_filter(c.want_sim, c.want_scenery, c.want_extras);
		stg.target_os = c.target_os;
		file_version_struct v;
		v.is_scenery = c.is_scenery;
		v.package_bits = c.package_bits;
		v.os = c.os;
		EXPECT_EQ(file_passes_filters(v), c.passes) << c.what;
	}
	// One extras flag sets both the regional and the global wish, so the two globals must always
	// agree.
	EXPECT_EQ(g_want_regional, g_want_global) << "the extras are chosen together";
	// The filter is global state, so it is set back to wanting everything for the tests that
	// follow.
	set_install_filter(1, 1, 1);
}

class checksum_permissions : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The alert hook only appends the text, so the tests can read what would have been shown.
		alert_set_standard([](const std::string& text) { s_alerts.push_back(text); });
		s_alerts.clear();
		dir.write("rw.txt", "x");
		dir.write("ro.txt", "x");
		chmod((dir / "ro.txt").c_str(), 0444);
		dir.mkdirs("ro_dir");
		chmod((dir / "ro_dir").c_str(), 0555);
		// The cases expect both links to pass, though one points at a read-only file and the other
		// at nothing.
		dir.link("ro.txt", "link_to_ro");
		dir.link("missing", "dangling");
	}
	void TearDown() override { alert_set_standard(nullptr); }

	// Static, because the lambda given to alert_set_standard captures nothing and can only reach a
	// static member.
	static inline std::vector<std::string> s_alerts;
	scratch_dir dir;
};

TEST_F(checksum_permissions, exists_and_owner_may_write)
{
	const struct {
		std::string rel;
		bool passes;
	} cases[] = {
	    {"rw.txt", true},     {"ro.txt", false},  {"ro_dir/", false}, {"missing.txt", false},
	    {"link_to_ro", true}, {"dangling", true}, {"", true},  // the folder itself
	};
	for (const auto& c : cases) {
		err_code_t out = 0;
		EXPECT_EQ(double_check_path_permissions(dir / c.rel, &out), c.passes) << c.rel;
		// With out given, a failed check writes err_permission_denied there and a pass leaves 0.
		EXPECT_EQ(out, c.passes ? 0u : err_permission_denied) << c.rel;
	}
	EXPECT_TRUE(s_alerts.empty()) << "with out given nothing is shown";
}

TEST_F(checksum_permissions, without_out_a_warning_names_the_path)
{
	EXPECT_TRUE(double_check_path_permissions(dir / "rw.txt", nullptr));
	EXPECT_TRUE(s_alerts.empty());
	EXPECT_FALSE(double_check_path_permissions(dir / "ro.txt", nullptr));
	ASSERT_EQ(s_alerts.size(), 1u);
	// Without out, a failure shows exactly one alert, and that alert holds the full path.
	EXPECT_EQ(s_alerts[0],
	          "The installer is not able to write to the required path:\n" + (dir / "ro.txt") +
	              "\nYou may be able to correct the file permissions using your computer's file browser.\n");
}

}  // namespace
