// The steps' bodies: each step asks the installed step bodies for its own body, bound to its own
// data and with its own texts; a final step only after a failure; no step without bodies.
#include "engine/plan/install_dest.h"
#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/pick_run_sim.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/recording_step_bodies.h"
#include "core/shell/settings/stg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the global settings record before each test and writes it back after, so nothing a step
// does to stg while building its body reaches later tests.
struct step_bodies_test : ::testing::Test {
	void SetUp() override { saved_stg = stg; }
	void TearDown() override { stg = saved_stg; }
	stg_record saved_stg;
};

TEST_F(step_bodies_test, each_step_asks_for_its_own_body)
{
	// One wizard of each kind, built with null or empty arguments; each case below reads one of
	// its step members.
	full_install_wizard full(nullptr, 0);
	net_update_wizard update("", nullptr, 0);
	add_remove_scenery_wizard scenery("", 0, nullptr);
	demo_install_wizard demo(nullptr);
	run_sim_wizard run(nullptr, 0);
	full_install_wizard full_failed(nullptr, 0);
	add_remove_scenery_wizard scenery_failed("", 0, nullptr);
	demo_install_wizard demo_failed(nullptr);
	// Setting error_code on these three copies is what makes their done step ask for the
	// contact_support body, while the untouched copies' done steps ask for none.
	for (wizard_collection* w :
	     {static_cast<wizard_collection*>(&full_failed), static_cast<wizard_collection*>(&scenery_failed),
	      static_cast<wizard_collection*>(&demo_failed)})
		w->error_code = err_make(err_dom_ins, 1);

	// body is the name the step must ask for, bound the address it must pass as the body's data
	// (the step itself, a member such as selection_changed, or a global such as stg.get_beta or
	// dest_dir_path), and texts the strings it must hand over with it.
	const struct {
		const char* what;
		wizard_func* step;
		const char* body;  // "" when none is asked for
		const void* bound;
		std::vector<std::string> texts;
	} cases[] = {
	    {"full: licence", full.eula, "licence", full.eula, {}},
	    {"full: location", full.pick, "location", full.pick, {}},
	    {"full: map",
	     full.scenery,
	     "scenery_map",
	     &full.scenery->selection_changed,
	     {"You have enough free disk space to install Skyvane 11 with the selected scenery.",
	      "You do not have enough free disk space to install Skyvane 11 with the selected scenery; change the "
	      "install location to another hard drive or select less scenery."}},
	    {"full: install", full.run_install, "", nullptr, {}},
	    {"full: finish", full.done, "", nullptr, {}},
	    {"full: finish after a failure", full_failed.done, "contact_support", nullptr, {}},
	    {"update: welcome", update.start, "update_welcome", &stg.get_beta, {}},
	    {"update: choice of installation",
	     update.pick_dest,
	     "installation_choice",
	     &dest_dir_path,
	     {"The installer found the following copy of Skyvane 11 to update.",
	      "Please select which copy of Skyvane 11 you would like to update."}},
	    {"update: disk space",
	     update.check_disk,
	     "disk_space",
	     nullptr,
	     {"You have enough free disk space to update Skyvane 11.",
	      "You do not have enough free disk space to update Skyvane 11."}},
	    {"scenery: choice of installation",
	     scenery.pick,
	     "installation_choice",
	     &dest_dir_path,
	     {"The installer found the following copy of Skyvane 11 to add scenery to.",
	      "Please select the copy of Skyvane you would like to add scenery to."}},
	    {"scenery: map",
	     scenery.edit,
	     "scenery_map",
	     &scenery.edit->selection_changed,
	     {"You have enough free disk space to install this scenery.",
	      "You do not have enough free disk space to install this scenery."}},
	    {"scenery: finish", scenery.done, "", nullptr, {}},
	    {"scenery: finish after a failure", scenery_failed.done, "contact_support", nullptr, {}},
	    {"demo: licence", demo.eula, "licence", demo.eula, {}},
	    {"demo: location", demo.pick, "location", demo.pick, {}},
	    {"demo: finish", demo.done, "", nullptr, {}},
	    {"demo: finish after a failure", demo_failed.done, "contact_support", nullptr, {}},
	    {"run: choice of installation",
	     run.steps.front(),
	     "run_choice",
	     run.steps.front(),
	     {"Please pick which copy of Skyvane 11 you would like to run."}},
	};
	// Each case first checks that without bodies the step builds nothing, then lets a
	// recording_step_bodies live for the rest of the iteration; the first check of the next
	// iteration relies on no bodies being in place once it is gone.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_NE(c.step, nullptr);
		EXPECT_EQ(c.step->build_screen_body(), nullptr) << "no bodies installed";
		recording_step_bodies bodies;
		// The recorder gives back no body, so the step still returns null here; only its record of
		// the request is checked.
		EXPECT_EQ(c.step->build_screen_body(), nullptr);
		// An empty expected name means the step must not ask at all: zero calls, and the
		// recorder's body, bound and texts stay at their empty defaults.
		EXPECT_EQ(bodies.calls, *c.body ? 1 : 0);
		EXPECT_EQ(bodies.body, c.body);
		EXPECT_EQ(bodies.bound, c.bound);
		EXPECT_EQ(bodies.texts, c.texts);
	}
}

}  // namespace
