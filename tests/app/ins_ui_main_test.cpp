// The main window's answers by id (no window): what the step list, menu rows, Back, Continue,
// Cancel and Settings show for a screen, and which commands act.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Installer-f/screens/ins_ui_main.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/shell/shell/RADAVI_shell.h"

namespace {

// A step that shows a fixed screen and counts how often it was opened.
class scripted_step : public wizard_func {
public:
	// The title is passed as both of wizard_func's first two arguments, which is why the step list
	// reads "Step N" for step N.
	scripted_step(wizard_collection* w, const std::string& title) : wizard_func(w, title, title) {}
	// Copies the scripted screen into s and returns this, so the step never moves on by itself;
	// only the window's Back, Continue and row commands change the current step.
	wizard_func* go(wizard_screen& s) override
	{
		s = shown;
		return this;
	}
	// Counts each entry and stays on this step, so a test can check that a command opened its
	// target exactly once.
	wizard_func* open() override
	{
		++opened;
		return this;
	}
	wizard_screen shown;
	int opened = 0;
};

// No parent collection; steps are added in order, so step(i) is titled "Step i".
struct scripted_wizard : wizard_collection {
	explicit scripted_wizard(int n) : wizard_collection(nullptr)
	{
		for (int i = 0; i < n; ++i)
			add_step(new scripted_step(this, "Step " + std::to_string(i)));
	}
	// The static_cast holds because the constructor adds only scripted_step objects; i must be
	// below the n given.
	scripted_step* step(int i) { return static_cast<scripted_step*>(steps[i]); }
};

// Empty when get_text writes nothing for the id.
std::string text_of(ins_ui_main& ui, int id)
{
	std::string t;
	ui.get_text(id, t);
	return t;
}

TEST(ins_ui_main, FinalStepReadsQuitDisablesCancelAndHidesSettings)
{
	scripted_wizard w(2);
	w.step(1)->shown.show_settings = 1;
	w.step(1)->shown.next_step = wiz_target_quit;
	w.step(1)->shown.back_step = w.step(0);
	// The answers below reflect the step's screen as of the last pre_per_frame; the eleventh-step
	// test calls it again after changing progress.
	ins_ui_main ui(w.step(1));
	ui.pre_per_frame();
	// With next_step set to wiz_target_quit, Continue is relabelled Quit, and Settings reads 0
	// even though the screen asked for it.
	EXPECT_EQ(text_of(ui, ins_id_continue), "Quit");
	EXPECT_FALSE(ui.is_cmnd_btn_enabled(ins_id_cancel));
	EXPECT_EQ(ui.get_control_value(ins_id_settings), 0.0f);
	// The look controls name the id the button is drawn as: the live ids here, the _inactive ids
	// on the menu screen.
	EXPECT_EQ(ui.get_control_value(ins_id_continue_look), float(ins_id_continue));
	EXPECT_EQ(ui.get_control_value(ins_id_back_look), float(ins_id_back));
	// Row 0 is passed (check mark), row 1 is current (highlighted look), others are not shown.
	EXPECT_EQ(ui.get_control_value(ins_id_step_check + 0), 1.0f);
	EXPECT_EQ(ui.get_control_value(ins_id_step_check + 1), 0.0f);
	EXPECT_EQ(ui.get_control_value(ins_id_step_look + 1), float(ins_id_step_hilite + 1));
	EXPECT_EQ(ui.get_control_value(ins_id_step_look + 0), float(ins_id_step_plain + 0));
	EXPECT_EQ(ui.get_control_value(ins_id_step_row + 2), 0.0f);
	EXPECT_EQ(text_of(ui, ins_id_step_row + 1), "Step 1");

	// sim_is_done is global, so it is cleared after the check too, or later tests would start with
	// it set.
	sim_is_done = false;
	ui.btn_command_received(ins_id_continue);
	EXPECT_TRUE(sim_is_done);
	sim_is_done = false;
}

TEST(ins_ui_main, MenuScreenHasNoBackOrContinueAndOnlyItsRowsAct)
{
	scripted_wizard w(4);
	scripted_step* menu = w.step(0);
	menu->shown.show_settings = 1;
	menu->shown.message = "Pick one";
	for (int i = 1; i <= 3; ++i) {
		menu->shown.choice_labels.push_back("Row " + std::to_string(i));
		menu->shown.choice_steps.push_back(w.step(i));
	}
	ins_ui_main ui(menu);
	ui.pre_per_frame();
	EXPECT_EQ(ui.get_control_value(ins_id_message), 1.0f);
	EXPECT_EQ(ui.get_control_value(ins_id_settings), 1.0f);
	EXPECT_EQ(ui.get_control_value(ins_id_back_look), float(ins_id_back_inactive));
	EXPECT_EQ(ui.get_control_value(ins_id_continue_look), float(ins_id_continue_inactive));
	EXPECT_EQ(text_of(ui, ins_id_continue_inactive), "");
	// Ten menu row slots exist; those past the screen's three choices are hidden and have no text.
	for (int i = 0; i < 10; ++i) {
		EXPECT_EQ(ui.get_control_value(ins_id_menu_row + i), i < 3 ? 1.0f : 0.0f) << i;
		EXPECT_EQ(text_of(ui, ins_id_menu_row + i), i < 3 ? "Row " + std::to_string(i + 1) : "") << i;
	}
	EXPECT_EQ(ui.get_control_value(ins_id_progress_area), 0.0f);
	// Escape without Back is not used.
	EXPECT_EQ(ui.handle_keyboard_input(27, 27, 8), 0);

	ui.btn_command_received(ins_id_menu_row + 5);  // not shown: nothing
	EXPECT_EQ(ui.current_step(), menu);
	// Row index 2 is the third choice, so it leads to w.step(3) and opens it once.
	ui.btn_command_received(ins_id_menu_row + 2);
	EXPECT_EQ(ui.current_step(), w.step(3));
	EXPECT_EQ(w.step(3)->opened, 1);
}

TEST(ins_ui_main, EleventhStepIsNeverListedAndWhenCurrentNoRowIsHighlighted)
{
	// Eleven steps with the eleventh current: all ten listed rows show as passed, and no row has
	// the highlighted look.
	scripted_wizard w(11);
	ins_ui_main ui(w.step(10));
	ui.pre_per_frame();
	for (int row = 0; row < 10; ++row) {
		EXPECT_EQ(ui.get_control_value(ins_id_step_row + row), 1.0f);
		EXPECT_EQ(ui.get_control_value(ins_id_step_check + row), 1.0f);
		EXPECT_EQ(ui.get_control_value(ins_id_step_look + row), float(ins_id_step_plain + row));
	}
	// A nonzero progress shows the progress area and passes the value through unchanged.
	w.step(10)->shown.progress = 0.4f;
	ui.pre_per_frame();
	EXPECT_EQ(ui.get_control_value(ins_id_progress_area), 1.0f);
	EXPECT_FLOAT_EQ(ui.get_control_value(ins_id_progress), 0.4f);
}

TEST(ins_ui_main, ReturnAndBothEntersPressContinueOnlyWhenEnabled)
{
	// Return, Enter and the keypad's Enter (188).
	for (int vkey : {13, 187, 188}) {
		// A fresh wizard and window for each key, so every key starts on a screen with no next
		// step.
		scripted_wizard w(2);
		ins_ui_main ui(w.step(0));
		ui.pre_per_frame();
		EXPECT_EQ(ui.handle_keyboard_input(13, vkey, 8), 0) << vkey;  // no next step
		w.step(0)->shown.next_step = w.step(1);
		ui.pre_per_frame();
		EXPECT_EQ(ui.handle_keyboard_input(13, vkey, 16), 0) << vkey;  // key-up is not acted on
		EXPECT_EQ(ui.handle_keyboard_input(13, vkey, 8), 1) << vkey;
		EXPECT_EQ(ui.current_step(), w.step(1)) << vkey;
	}
}

}  // namespace
