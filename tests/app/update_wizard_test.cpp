// The update wizard's own steps in process: the step list, the disk-space step's three
// outcomes and the final step's messages.
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/final_step_texts.h"
#include "app/Installer-f/flows/steps/any_checksum.h"
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "app/final_screen.h"
#include "core/base/files/zip/zip_err.h"
#include "engine/readers/ins_read_result.h"
#include "engine/product/sim_info.h"
#include "engine/product/vendor_hosts.h"
#include "core/shell/settings/stg.h"
#include "support/fake_disk_space.h"
#include "support/model_guard.h"
#include "support/scratch_dir.h"
#include "support/sim_info_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts from an empty product description, the same install filter and target OS, and a
// destination in a fresh scratch folder; the wizard steps read this global state instead of taking
// arguments.
struct update_wizard_test : ::testing::Test {
	void SetUp() override
	{
		// Clearing sim_info keeps one test's missing files out of the next test's plan.
		sim_info.clear();
		set_install_filter(1, 1, 1);
		stg.target_os = 3;
		// Tests that need another destination overwrite dest_dir_path after this.
		dest_dir_path = dir.path();
	}
	// One manifest file that is missing from the folder, so the plan fetches it.
	static void add_missing(const std::string& path, double download_kb, double disk_kb)
	{
		sim_info_add_missing(path, download_kb, disk_kb);
	}
	// Joins each step as "title|name", so a single comparison checks both the order of w.steps and
	// both labels.
	static std::vector<std::string> titles(const net_update_wizard& w)
	{
		std::vector<std::string> out;
		for (wizard_func* s : w.steps)
			out.push_back(s->title + "|" + s->name);
		return out;
	}

	model_guard saved_model;
	fake_disk_space disk;
	scratch_dir dir;
};

TEST_F(update_wizard_test, steps_with_and_without_an_installation_path)
{
	// A non-empty path means the destination is already known, so pick_dest stays null and the
	// wizard has six steps.
	net_update_wizard given("/Apps/Sim/", nullptr, 0);
	EXPECT_EQ(titles(given), (std::vector<std::string>{"Welcome|Main Menu - Web Update",
	                                                   "Check Servers|Get Installation Info from Internet",
	                                                   "Scan Existing Files|Scan Existing Files",
	                                                   "Check Disk Space|Check Disk Space for Update",
	                                                   "Install|Run Install", "Finish|Update Complete"}));
	EXPECT_EQ(given.pick_dest, nullptr);
	EXPECT_EQ(given.prev_for_step(given.get_info), given.start);
	// Back from a work step goes to start, not to the step just before it.
	EXPECT_EQ(given.prev_for_step(given.check_disk), given.start) << "the work steps are passed over";

	// With an empty path, Pick Destination becomes the second step, which gives seven steps, and
	// Back from get_info returns to it.
	net_update_wizard pick("", nullptr, 0);
	ASSERT_EQ(pick.steps.size(), 7u);
	EXPECT_EQ(pick.steps[1]->title + "|" + pick.steps[1]->name, "Pick Destination|Choose Copy of Skyvane to Update");
	EXPECT_EQ(pick.prev_for_step(pick.get_info), pick.pick_dest);

	wizard_screen s;
	// Going through the start step copies the wizard's path into dest_dir_path; with no parent,
	// Back stays null.
	given.start->go(s);
	EXPECT_EQ(dest_dir_path, "/Apps/Sim/");
	EXPECT_EQ(s.back_step, nullptr) << "no parent: Back disabled";
	EXPECT_EQ(s.next_step, given.get_info);
	EXPECT_EQ(s.show_settings, 1);
}

TEST_F(update_wizard_test, pick_destination_needs_a_folder)
{
	net_update_wizard w("", nullptr, 0);
	// Next is offered only when dest_dir_path is non-empty; go returns the step itself, so the
	// wizard stays on it in both cases.
	const std::pair<std::string, bool> cases[] = {{"", false}, {"/Apps/Sim/", true}};
	for (const auto& [dest, enabled] : cases) {
		dest_dir_path = dest;
		wizard_screen s;
		EXPECT_EQ(w.pick_dest->go(s), w.pick_dest);
		EXPECT_EQ(s.next_step == w.get_info, enabled) << dest;
		EXPECT_EQ(s.back_step, w.start);
	}
}

TEST_F(update_wizard_test, disk_space_step)
{
	struct row {
		const char* name;
		double download_kb;
		uint64_t free_bytes;
		bool next_enabled;
		std::string message;
	};
	// The 8 MB shortfall comes from the 8000 KB installed size set below, against only 1000 free
	// bytes; the folder named is the scratch destination.
	const std::string too_little =
	    "There is a newer version of Skyvane 11 available, but you do not have enough free disk space to download "
	    "and install the update.\n\nPlease free some space on your hard drive. Skyvane needs 8 MB more free space "
	    "on the disk that holds the folder “" +
	    dir.path() + ".”";
	const std::string megabytes = "You are about to download 3 MB of compressed data to update to skyvane11_r2.";
	// 1,500,000 KB to download reads as 1.5 GB and 2600 KB reads as 3 MB; 9,000,000 free bytes
	// hold the 8000 KB install but not a separate copy of the download beside it, and Next stays
	// enabled.
	const row rows[] = {
	    {"gigabytes", 1500000, 10000000000ull, true,
	     "You are about to download 1.5 GB of compressed data to update to skyvane11_r2."},
	    {"megabytes", 2600, 10000000000ull, true, megabytes},
	    // 8 MB installed fit: the 2.6 MB stored download is moved into place, never copied beside it.
	    {"room for the files only", 2600, 9000000, true, megabytes},
	    {"too little space", 2600, 1000, false, too_little},
	};
	for (const row& r : rows) {
		SCOPED_TRACE(r.name);
		sim_info.clear();
		sim_info.install_name = "skyvane11_r2";
		// Every row has one missing file of 8000 KB installed; only the download size and the free
		// space change between rows.
		add_missing("Resources/big.bin", r.download_kb, 8000);
		disk.set(r.free_bytes);
		net_update_wizard w("/x/", nullptr, 0);
		// The destination is set after construction so that the disk check and its message use the
		// scratch folder.
		dest_dir_path = dir.path();
		// open() runs before go(), in the same order as when the wizard enters the step.
		EXPECT_EQ(w.check_disk->open(), w.check_disk);
		wizard_screen s;
		EXPECT_EQ(w.check_disk->go(s), w.check_disk);
		EXPECT_EQ(s.message, r.message);
		EXPECT_EQ(s.next_step == w.run_install, r.next_enabled);
		EXPECT_EQ(s.back_step, w.start);
	}
}

TEST_F(update_wizard_test, nothing_to_do_goes_straight_to_the_final_step)
{
	sim_info.install_name = "skyvane11_r2";
	net_update_wizard w("/x/", nullptr, 0);
	EXPECT_EQ(w.check_disk->open(), w.check_disk);
	wizard_screen s;
	// With nothing missing in sim_info, go jumps to done instead of offering Next.
	EXPECT_EQ(w.check_disk->go(s), w.done);
}

TEST_F(update_wizard_test, final_step_messages)
{
	const std::string support = vendor_support_email();
	struct row {
		const char* name;
		err_code_t error;
		int fetch, remove;
		std::string message;
		bool fly_row;
	};
	// Error domain 1 and the read-domain code 12 get the connection hint, while other errors get
	// "try again later". With no error, a non-zero delete count reads as updated and zero counts
	// read as already up to date; only these two rows show the fly row.
	const row rows[] = {
	    {"network error", err_make(1, 7), 3, 0,
	     "There was a problem updating Skyvane. Please check your internet connection and try again, or contact "
	     "Brightfold tech support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     false},
	    {"a login page instead of the server list", err_make(err_dom_read, 12), 3, 0,
	     "There was a problem updating Skyvane. Please check your internet connection and try again, or contact "
	     "Brightfold tech support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     false},
	    {"other error", err_make(2, 404), 3, 0,
	     "There was a problem updating Skyvane. Please try the updater again later or contact Brightfold tech "
	     "support at " +
	         support + " for help.\n\n(The technical problem was: boom.)",
	     false},
	    {"updated", 0, 0, 2, "Finished updating /Apps/Sim/.", true},
	    {"nothing to do", 0, 0, 0, "This copy of Skyvane (/Apps/Sim/) is already up to date.", true},
	};
	wizard_collection menu(nullptr);
	for (const row& r : rows) {
		SCOPED_TRACE(r.name);
		net_update_wizard w("/Apps/Sim/", nullptr, 0);
		w.parent = nullptr;
		dest_dir_path = "/Apps/Sim/";
		stg.install_file_count = r.fetch;
		stg.delete_file_count = r.remove;
		w.error_code = r.error;
		// The error text is set only when there is an error, so the success rows leave it empty.
		w.error_text = r.error ? "boom" : "";
		const wizard_screen s = final_screen(w.done, "Finished Web Update", r.message, nullptr);
		ASSERT_NO_FATAL_FAILURE(expect_only_fly_row(s, r.fly_row ? "Fly Skyvane Now" : nullptr));
		// close() resets the error code and text, as the two checks after it confirm.
		w.done->close();
		EXPECT_EQ(w.error_code, 0);
		EXPECT_EQ(w.error_text, "");
	}
}

TEST_F(update_wizard_test, final_steps_blame_the_network_for_answers_that_are_not_what_was_asked)
{
	// Whether the network is blamed depends on both the code and the data source: the same
	// zip_err_open blames the network for a download but not for a disc archive.
	const struct {
		const char* name;
		err_code_t code;
		ins_data_src source;
		bool network;
	} rows[] = {
	    {"could not connect", err_make(err_dom_curl, 7), ins_src_net, true},
	    {"server list not a file list", err_make(err_dom_read, ins_read_not_a_list), ins_src_net, true},
	    {"download not a zip archive", zip_err_open, ins_src_net, true},
	    {"disc archive not a zip archive", zip_err_open, ins_src_dvd, false},
	    {"manifest path outside the folder", err_make(err_dom_read, ins_read_bad_path), ins_src_net, false},
	    {"link outside the folder", err_make(err_dom_ins, ins_err_link_outside), ins_src_net, false},
	    {"newer format", err_make(err_dom_read, ins_read_new_format), ins_src_net, false},
	    {"not found", err_make(err_dom_http, 404), ins_src_net, false},
	};
	for (const auto& r : rows) {
		// The source is set before each call because final_step_blames_network reads it from
		// sim_info, not from its argument.
		sim_info.source = r.source;
		EXPECT_EQ(final_step_blames_network(r.code), r.network) << r.name;
	}
}

}  // namespace
