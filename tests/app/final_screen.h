#pragma once
// The final step of a wizard as its tests see it: the step stays where it is, Continue quits,
// and the screen shows the title, message and Back step the wizard gives it.
#include <gtest/gtest.h>

#include <string>

#include "app/Installer-f/wizard/wizard_func.h"
#include "app/Installer-f/wizard/wizard_screen.h"

// One frame of done; its screen after the checks every final step shares.
inline wizard_screen final_screen(wizard_func* done, const std::string& title, const std::string& message,
                                  wizard_func* back, const char* back_why = "")
{
	wizard_screen s;
	EXPECT_EQ(done->go(s), done);
	EXPECT_EQ(s.title, title);
	EXPECT_EQ(s.message, message);
	EXPECT_EQ(s.back_step, back) << back_why;
	EXPECT_EQ(s.next_step, wiz_target_quit);
	return s;
}

// The screen's only row runs the simulator under fly_label; no row at all when fly_label is null.
inline void expect_only_fly_row(const wizard_screen& s, const char* fly_label)
{
	ASSERT_EQ(s.choice_steps.size(), fly_label ? 1u : 0u);
	if (fly_label) {
		EXPECT_EQ(s.choice_labels[0], fly_label);
		EXPECT_EQ(s.choice_steps[0], wiz_target_run_sim);
	}
}
