// The steps that work on an installation folder take its lock first: another installer working
// there ends the flow on its final step with an alert, touching nothing.
#include <gtest/gtest.h>

#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/steps_fixture.h"
#include "core/shell/shell/alert.h"
#include "engine/driver/install_lock.h"
#include "support/other_installer_lock.h"
#include "support/sim_info_builder.h"

namespace {

const err_code_t k_busy = err_make(err_dom_ins, ins_err_install_busy);

std::vector<std::string> s_alert;  // the lines of the last alert shown

void keep_alert(const std::string lines[4], RADAVI_alert_mode_t, const char*, int) { s_alert.assign(lines, lines + 4); }

class claim_steps : public ::testing::Test {
protected:
	void SetUp() override
	{
		install_lock_release();
		s_alert.clear();
		alert_set_show(keep_alert);
		stg.target_os = 3;
		set_install_filter(1, 1, 1);
		sim_info.clear();
		dest_dir_path = dir / "Skyvane 11/";
		dir.mkdirs("Skyvane 11/Resources");
		dir.write("Skyvane 11/Resources/theirs.txt", "being written by the other run");
	}
	void TearDown() override
	{
		alert_install_shell();
		install_lock_release();
	}

	// The final step was reached, with the refusal, its alert, and the other run's file untouched.
	void expect_refused(wizard_collection& w)
	{
		EXPECT_EQ(w.error_code, k_busy);
		EXPECT_EQ(w.error_text, "Another installer is updating this copy of Skyvane: " + dest_dir_path);
		ASSERT_EQ(s_alert.size(), 4u) << "no alert";
		EXPECT_EQ(s_alert[0], "Another installer is updating this copy of Skyvane.");
		EXPECT_EQ(s_alert[1], dest_dir_path);
		EXPECT_FALSE(install_lock_held());
		EXPECT_EQ(dir.read("Skyvane 11/Resources/theirs.txt"), "being written by the other run");
		EXPECT_TRUE(dir.exists("Skyvane 11/.skyvane-downloads/install.lock"));
	}

	scratch_dir dir;
	model_guard saved_model;
};

TEST_F(claim_steps, the_scan_step_leaves_a_folder_another_installer_works_on)
{
	file_version_struct& v = sim_info_add("Resources/theirs.txt");
	v.sig_want = k_some_md5;
	v.sig_have = "untouched";
	other_installer_lock other(dest_dir_path);
	ASSERT_EQ(other.taken(), 0u);

	step_wizard w;
	auto* scan = w.finish(new any_checksum(&w, {1, 1, 1, 0}, {"Checking", "%1:folder path%"}));
	EXPECT_EQ(scan->open(), w.report);
	expect_refused(w);
	EXPECT_EQ(sim_info.files[0].cur().sig_have, "untouched") << "the folder was scanned";

	// Once the other run is over the scan goes ahead, holding the folder itself.
	other.release();
	w.clear_error();
	ASSERT_EQ(scan->open(), scan);
	EXPECT_TRUE(install_lock_held());
	EXPECT_EQ(install_lock_folder(), dest_dir_path);
	scan->close();
}

TEST_F(claim_steps, the_install_step_of_a_new_installation_writes_and_deletes_nothing_there)
{
	other_installer_lock other(dest_dir_path);
	ASSERT_EQ(other.taken(), 0u);
	step_wizard w;
	auto* run = w.finish(new any_run_install(&w, 1, any_run_install_msgs{}, ins_install_new));
	EXPECT_EQ(run->open(), w.report);
	expect_refused(w);
	run->close();  // a refused step has nothing to cancel: the other run's folder stays
	EXPECT_EQ(dir.read("Skyvane 11/Resources/theirs.txt"), "being written by the other run");
}

}  // namespace
