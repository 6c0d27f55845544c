// Usage-data consent: the licence step's box starts unticked, nothing reaches the analytics host
// while the wizards that hold licence steps are built and shown, a session arrives once the person
// continues past the licence with the box ticked, and the consent known at start comes from the
// option (unattended) or from what an earlier run stored in the installation (window).
#include <memory>

#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/flows/steps/any_run_install.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/screens/bodies/ins_step_bodies.h"
#include "app/Installer-f/wizard/wizard_driver.h"
#include "app/analytics_fixture.h"
#include "app/steps_fixture.h"
#include "core/GUI/control/gui_widget_controller.h"
#include "engine/driver/install_driver.h"

namespace {

struct analytics_consent : analytics_test {
	void SetUp() override
	{
		analytics_test::SetUp();
		stg.send_analytics = ins_analytics_consent_at_start(false, false, "");
	}
	void TearDown() override
	{
		// The recorder lives on, as in the program: whatever it still holds goes before the next test.
		if (g_analytics)
			pump([] { return global_idle(); });
		set_finished_download_reporter(nullptr);
		analytics_test::TearDown();
	}
	static bool global_idle() { return g_analytics->queued_hits().empty() && !g_analytics->is_sending(); }

	// The run loop turns for a while; whatever was queued has gone out by then.
	void settle()
	{
		for (int i = 0; i < 20; ++i)
			UTL_runloop_run(100, 1000000);
		ASSERT_TRUE(pump([] { return global_idle(); }));
	}
	size_t hits_with(const std::string& part) const
	{
		size_t n = 0;
		for (const std::string& b : bodies())
			n += b.find(part) != std::string::npos;
		return n;
	}
	// What the end of an installation run reports.
	void end_a_run()
	{
		step_wizard w;
		w.finish(new any_run_install(&w, 0, {}, ins_install_new))->dump_stats(true);
	}
};

TEST_F(analytics_consent, the_usage_box_starts_unticked_in_every_licence_step)
{
	main_menu_brand_new_wizard menu;
	ASSERT_NE(menu.full_install->eula, nullptr);
	ASSERT_NE(menu.demo_install->eula, nullptr);
	ins_step_bodies bodies;
	const struct {
		const char* what;
		see_eula* eula;
	} steps[] = {{"full", menu.full_install->eula}, {"demo", menu.demo_install->eula}};
	for (const auto& [what, eula] : steps) {
		SCOPED_TRACE(what);
		EXPECT_EQ(eula->usage_data, 0);
		std::unique_ptr<gui_widget_controller> body(bodies.licence(eula));
		EXPECT_EQ(body->get_control_value(0), 0.0f) << "the box shows unticked";
		body->set_control_value(0, 1);
		EXPECT_EQ(eula->usage_data, 1) << "the box is the step's";
		EXPECT_EQ(body->get_control_value(0), 1.0f);
	}
	EXPECT_EQ(stg.send_analytics, 0) << "building licence steps and ticking a box is no consent";
}

// The start as main makes it: the brand-new menu (which builds both licence steps), the consent
// known at start, then the analytics hook; the person then ticks the box and continues.
TEST_F(analytics_consent, nothing_reaches_the_host_before_consent_and_a_session_after)
{
	main_menu_brand_new_wizard menu;
	stg.send_analytics = ins_analytics_consent_at_start(false, false, "");
	ins_analytics_start();
	ASSERT_NE(g_analytics, nullptr);
	EXPECT_TRUE(g_analytics->queued_hits().empty()) << "no session at start without consent";
	settle();
	EXPECT_EQ(collector.total_request_count(), 0u) << "nothing while the menu shows";

	step_wizard w;
	see_eula* eula = w.finish(new see_eula(&w));
	std::unique_ptr<gui_widget_controller> body(ins_step_bodies().licence(eula));
	wizard_driver driver;
	driver.open_first(eula);
	driver.run_frame();
	body->set_control_value(0, 1);
	settle();
	EXPECT_EQ(collector.total_request_count(), 0u) << "ticked but not yet continued";

	eula->agreed = 1;
	driver.run_frame();
	driver.press_continue();
	driver.run_frame();
	ASSERT_EQ(stg.send_analytics, 1);
	settle();
	ASSERT_EQ(collector.request_count("/collect"), 1u);
	EXPECT_NE(bodies()[0].find("&ea=Start_Session"), std::string::npos) << bodies()[0];

	end_a_run();
	settle();
	ASSERT_EQ(collector.request_count("/collect"), 2u);
	EXPECT_NE(bodies()[1].find("&ec=Ended%20Download&"), std::string::npos) << bodies()[1];

	// Back on the licence, the box cleared: later hits stop at once.
	driver.request_wizard_change(eula, ins_btn_back);
	body->set_control_value(0, 0);
	EXPECT_EQ(stg.send_analytics, 0);
	end_a_run();
	settle();
	EXPECT_EQ(collector.request_count("/collect"), 2u);
}

TEST_F(analytics_consent, continuing_without_the_box_or_going_back_sends_nothing)
{
	ins_analytics_start();
	step_wizard w;
	see_eula* eula = w.finish(new see_eula(&w));
	std::unique_ptr<gui_widget_controller> body(ins_step_bodies().licence(eula));
	wizard_driver driver;
	driver.open_first(eula);

	// Ticked, then Back: the person has not continued past the licence.
	body->set_control_value(0, 1);
	driver.run_frame();
	driver.press_back();
	EXPECT_EQ(stg.send_analytics, 0);

	// Ticked, cleared, then Continue.
	driver.open_first(eula);
	body->set_control_value(0, 0);
	eula->agreed = 1;
	driver.run_frame();
	driver.press_continue();
	EXPECT_EQ(stg.send_analytics, 0);
	end_a_run();
	settle();
	EXPECT_EQ(collector.total_request_count(), 0u);
	EXPECT_EQ(hits_with("Start_Session"), 0u);
}

TEST_F(analytics_consent, consent_known_at_start)
{
	scratch_dir dir;
	for (const char* name : {"yes", "no", "odd", "none"})
		dir.mkdirs(std::string(name) + "/Output/preferences");
	dir.write("yes/Output/preferences/" INS_ANALYTICS_PREF_FILE, "I\n10 version\n_send_analytics 2\n");
	dir.write("no/Output/preferences/" INS_ANALYTICS_PREF_FILE, "I\n10 version\n_send_analytics 1\n");
	dir.write("odd/Output/preferences/" INS_ANALYTICS_PREF_FILE, "I\n10 version\n_send_analytics yes\n");
	const struct {
		const char* what;
		bool unattended;
		bool option;
		std::string path;
		int want;
	} cases[] = {
	    {"unattended with the option", true, true, "", 1},
	    {"unattended without it, whatever is stored", true, false, dir / "yes/", 0},
	    {"window, no installation named", false, false, "", 0},
	    {"window, the option is not consent", false, true, "", 0},
	    {"window, stored yes", false, false, dir / "yes/", 1},
	    {"window, stored yes, path without its slash", false, false, dir / "yes", 1},
	    {"window, stored no", false, false, dir / "no/", 0},
	    {"window, an unreadable value", false, false, dir / "odd/", 0},
	    {"window, no consent file", false, false, dir / "none/", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ins_analytics_consent_at_start(c.unattended, c.option, c.path), c.want) << c.what;

	EXPECT_EQ(read_analytics_pref(dir / "yes/Output/preferences/"), 1);
	EXPECT_EQ(read_analytics_pref(dir / "no/Output/preferences/"), 0);
	EXPECT_EQ(read_analytics_pref(dir / "none/Output/preferences/"), -1);

	// What a finished new installation writes is read back as the same answer.
	for (int send : {0, 1}) {
		ASSERT_EQ(write_analytics_pref(dir / "none/Output/preferences/", send, ""), 0);
		EXPECT_EQ(ins_analytics_consent_at_start(false, false, dir / "none/"), send);
	}
}

// An update of an installation whose stored consent says yes starts its session at start.
TEST_F(analytics_consent, stored_consent_sends_from_the_start)
{
	scratch_dir dir;
	dir.mkdirs("sky/Output/preferences");
	ASSERT_EQ(write_analytics_pref((dir / "sky/Output/preferences/"), 1, ""), 0);
	stg.send_analytics = ins_analytics_consent_at_start(false, false, dir / "sky/");
	ins_analytics_start();
	settle();
	ASSERT_EQ(collector.request_count("/collect"), 1u);
	EXPECT_NE(bodies()[0].find("&ea=Start_Session"), std::string::npos) << bodies()[0];
}

}  // namespace
