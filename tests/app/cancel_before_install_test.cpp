// Cancel Installation before the install starts: it quits at once unless the person typed or
// ticked something in the current flow (a location, the licence or usage-data box, the scenery
// map); then it asks, and "Continue" keeps the flow while "Cancel" quits.
#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/wizard/wizard_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Stands in for the window: body swaps do nothing and each quit() is counted, so a test can see
// whether Cancel ended the program.
struct counting_host : wizard_host {
	void replace_body(wizard_func*) override {}
	void quit() override { ++quits; }
	int quits = 0;
};

struct cancel_before_install : ::testing::Test {
	void SetUp() override
	{
		// Every question asked is recorded and answered with answer_quit, so a test picks Continue
		// (false) or Cancel (true) before pressing.
		set_abort_answerer([this](const abort_question& q) {
			asked.push_back(q);
			return answer_quit;
		});
	}
	void TearDown() override { set_abort_answerer(nullptr); }

	// Shared flows for the single-flow tests below; the table test builds its own flows for each
	// case.
	demo_install_wizard demo{nullptr};
	full_install_wizard full{nullptr, 1};
	counting_host host;
	wizard_driver driver{&host};
	std::vector<abort_question> asked;
	bool answer_quit = false;
};

TEST_F(cancel_before_install, asks_only_when_something_in_the_flow_would_be_lost)
{
	struct flows {
		demo_install_wizard& demo;
		full_install_wizard& full;
	};
	// A case changes something in either flow, opens one step, and says whether Cancel there must
	// ask. Only edits in the current step's flow count, on any of its steps. A name typed back to
	// the default is no change while an emptied name is one, and a tick in the demo does not
	// matter while the purchase flow shows.
	const struct {
		const char* what;
		std::function<void(flows&)> change;
		std::function<wizard_func*(flows&)> current;
		bool asks;
	} cases[] = {
	    {"nothing in the demo", [](flows&) {}, [](flows& f) { return f.demo.eula; }, false},
	    {"nothing in the purchase", [](flows&) {}, [](flows& f) { return f.full.pick; }, false},
	    {"licence ticked", [](flows& f) { f.demo.eula->agreed = 1; }, [](flows& f) { return f.demo.eula; }, true},
	    {"usage-data box ticked", [](flows& f) { f.demo.eula->usage_data = 1; }, [](flows& f) { return f.demo.eula; },
	     true},
	    {"licence ticked, cancelled on the next step", [](flows& f) { f.demo.eula->agreed = 1; },
	     [](flows& f) { return f.demo.pick; }, true},
	    {"name typed", [](flows& f) { f.full.pick->install_name = "My Skyvane"; }, [](flows& f) { return f.full.pick; },
	     true},
	    {"name emptied", [](flows& f) { f.full.pick->install_name.clear(); }, [](flows& f) { return f.full.pick; },
	     true},
	    {"parent folder typed", [](flows& f) { f.full.pick->parent_folder = "/srv/games/"; },
	     [](flows& f) { return f.full.eula; }, true},
	    {"name typed and typed back", [](flows& f) { f.full.pick->install_name = f.full.pick->msgs.default_name; },
	     [](flows& f) { return f.full.pick; }, false},
	    {"scenery map changed", [](flows& f) { f.full.scenery->selection_changed = 1; },
	     [](flows& f) { return f.full.eula; }, true},
	    {"ticked in the other flow only", [](flows& f) { f.demo.eula->agreed = 1; },
	     [](flows& f) { return f.full.pick; }, false},
	};
	// Each case runs once answered Continue and once answered Cancel, on fresh wizards so no
	// change carries between runs.
	for (const auto& c : cases)
		for (bool quit_answer : {false, true}) {
			SCOPED_TRACE(std::string(c.what) + (quit_answer ? ", answered Cancel" : ", answered Continue"));
			demo_install_wizard demo(nullptr);
			full_install_wizard full(nullptr, 1);
			flows f{demo, full};
			c.change(f);
			counting_host h;
			wizard_driver d(&h);
			wizard_func* step = c.current(f);
			d.open_first(step);
			ASSERT_EQ(d.current(), step);
			asked.clear();
			answer_quit = quit_answer;

			d.press_cancel();

			ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
			// It quits when nothing is asked or the answer is Cancel. For example, "name typed"
			// answered Continue asks once and quits zero times. Either way the driver stays on the
			// same step.
			const bool quits = !c.asks || quit_answer;
			EXPECT_EQ(h.quits, quits ? 1 : 0);
			EXPECT_EQ(d.current(), step);
			if (c.asks) {
				EXPECT_EQ(asked[0].kind, question_cancel_choices);
				EXPECT_EQ(asked[0].title, "CANCEL INSTALLATION?");
				EXPECT_EQ(asked[0].continue_label, "Continue");
				EXPECT_EQ(asked[0].abort_label, "Cancel");
			}
		}
}

// "Continue" leaves the licence step as it was: its box stays ticked, its frames go on, and a
// second Cancel asks again.
TEST_F(cancel_before_install, continue_keeps_the_licence_step)
{
	demo.eula->agreed = 1;
	driver.open_first(demo.eula);
	driver.run_frame();
	answer_quit = false;
	driver.press_cancel();
	EXPECT_EQ(host.quits, 0);
	driver.run_frame();
	EXPECT_EQ(driver.current(), demo.eula);
	// After Continue the licence screen still shows and still leads on to get_info.
	EXPECT_EQ(driver.screen().title, "End User License Agreement");
	EXPECT_EQ(driver.screen().next_step, demo.get_info);
	EXPECT_EQ(demo.eula->agreed, 1);

	answer_quit = true;
	driver.press_cancel();
	// The second Cancel asks again, and this time the Cancel answer quits.
	EXPECT_EQ(asked.size(), 2u);
	EXPECT_EQ(host.quits, 1);
}

// Back is not asked: it keeps what was typed or ticked.
TEST_F(cancel_before_install, back_is_not_asked)
{
	// Back closes every step without asking, even with the licence ticked. Cancel on the pick step
	// of the same flow asks, and since the answer is Continue the step refuses to close.
	full.eula->agreed = 1;
	EXPECT_TRUE(full.eula->check_can_close(ins_btn_back));
	EXPECT_TRUE(full.pick->check_can_close(ins_btn_back));
	EXPECT_TRUE(full.scenery->check_can_close(ins_btn_back));
	EXPECT_TRUE(asked.empty());
	EXPECT_FALSE(full.pick->check_can_close(ins_btn_cancel));
	EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
