// The scan step's failure names the file the scan stopped on, whatever the error.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/steps_fixture.h"
#include "engine/driver/install_lock.h"
#include "support/sim_info_builder.h"

namespace {

// The fixture points the global destination at "Skyvane 11/" inside a scratch directory. The
// trailing slash lets the expected error text append a case's relative path directly, as in
// dest_dir_path + "Resources/b.txt".
class scan_step : public ::testing::Test {
protected:
	void SetUp() override
	{
		stg.target_os = 3;
		set_install_filter(1, 1, 1);
		dest_dir_path = dir / "Skyvane 11/";
	}
	void TearDown() override { install_lock_release(); }  // the step took the folder's lock

	scratch_dir dir;
	model_guard saved_model;
};

TEST_F(scan_step, a_failure_names_the_file)
{
	// Each case makes the scan fail on one named file with a different errno. Either way the text
	// must be error_str(code), ": " and the full path.
	struct scan_case {
		const char* what;
		const char* path;  // below the installation folder
		err_code_t code;
	} cases[] = {
	    {"a folder where a file should be", "Resources/b.txt", err_from_errno(EISDIR)},
	    {"a file the installer could not replace", "Resources/read_only.txt", err_from_errno(EACCES)},
	};
	// b.txt is created as a folder, which is expected to give EISDIR, and read_only.txt is made
	// read-only, which is expected to give EACCES.
	dir.mkdirs("Skyvane 11/Resources/b.txt");
	dir.write("Skyvane 11/Resources/read_only.txt", "x");
	chmod((dir / "Skyvane 11/Resources/read_only.txt").c_str(), 0444);
	for (const scan_case& c : cases) {
		SCOPED_TRACE(c.what);
		// The model is emptied so that each case's single entry is the only file scanned, and so
		// the only one the error can name.
		sim_info.clear();
		sim_info_add(c.path).sig_want = k_some_md5;
		step_wizard w;
		auto* scan = w.finish(new any_checksum(&w, {1, 1, 1, 0}, {"Checking", "%1:folder path%"}));
		ASSERT_EQ(scan->open(), scan);
		wizard_screen screen;
		// A failed scan moves the wizard to its report screen.
		EXPECT_EQ(run_until_moved(scan, screen), w.report);
		scan->close();
		EXPECT_EQ(w.error_code, c.code);
		EXPECT_EQ(w.error_text, error_str(c.code) + ": " + dest_dir_path + c.path);
	}
}

}  // namespace
