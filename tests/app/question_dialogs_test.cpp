// The window's answers to the install questions (no window): the changed-file dialog with and
// without "Do this for all files in this directory", the abort dialog's two rows, Escape taking
// the safe answer, Return pressing the focused button, and closing the window mid-question.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/screens/dialogs/abort_dialog.h"
#include "app/Installer-f/screens/dialogs/file_modified_dialog.h"
#include "app/Installer-f/screens/dialogs/ins_dialogs.h"
#include "core/GUI/control/gui_modal.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "engine/plan/file_conflict_seam.h"
#include "support/log_capture.h"

namespace {

// What a person does, one action per frame, on the dialog shown.
typedef std::function<void(question_dialog&)> act_t;

// Clicks the button that carries command on the shown dialog, the way a mouse click would.
act_t press(int command)
{
	return [command](question_dialog& d) { d.button(command)->got_action_click(); };
}
// Sends vkey as both key codes of a key-down through the commander's keyboard dispatch rather than
// to d, so the key reaches whichever control holds the focus.
act_t key(int vkey)
{
	return [vkey](question_dialog&) { gui_commander::dispatch_keyboard_input(vkey, vkey, gui_key_down); };
}
// Moves the focus to the button that carries command; if it cannot take the focus, the case fails
// there, so a later Return never silently presses the starting button.
act_t focus(int command)
{
	return [command](question_dialog& d) { ASSERT_TRUE(d.button(command)->try_take_focus()); };
}
// Clicks the "Do this for all files in this directory" box, found by its id; a click flips the
// tick, so a tick carried over from an earlier dialog is cleared by it.
act_t tick_box()
{
	return [](question_dialog& d) {
		auto* box = dynamic_cast<gui_basic_button*>(d.find_by_id(file_modified_dialog::id_apply_to_all));
		ASSERT_NE(box, nullptr);
		box->got_action_click();
	};
}
// Ends the program as closing the window would; the dialog must then give up with the answer that
// changes nothing.
act_t close_window()
{
	return [](question_dialog&) { sim_is_done = true; };
}
// The virtual key codes of Return and Escape.
const int k_return = 13, k_escape = 27;

// The frames a dialog runs in; each lays the dialog out and takes the next action.
struct scripted_frames {
	// The actions of the current case, one per frame; next is the index of the one the next frame
	// runs.
	static std::vector<act_t> script;
	static size_t next;
	static question_dialog* shown;
	static std::vector<std::string> labels;  // of every button of the dialog, as first shown
	static int continue_top, abort_top;      // the abort dialog's rows

	// Walks the tree depth first, a parent before its children, so labels come out in tree order,
	// which is the order the tests expect.
	static void collect(gui_widget* w)
	{
		if (auto* b = dynamic_cast<gui_basic_button*>(w))
			labels.push_back(b->phase_label(0));
		for (int i = 0; i < w->count_children(); ++i)
			collect(w->get_nth_child(i));
	}

	// Installed as the modal frame in SetUp, so it runs once for each frame of a question's modal
	// loop; the begin/end pair lays the dialog out in an 800 by 600 window before any bounds are
	// read.
	static void frame()
	{
		auto* d = dynamic_cast<question_dialog*>(gui_widget_controller::get_root_controller());
		ASSERT_NE(d, nullptr) << "the dialog is the root while it is asked";
		const int bounds[4] = {0, 0, 800, 600};
		gui_widget_controller::begin_widgets_per_frame(bounds);
		gui_widget_controller::end_widgets_per_frame();
		// The labels and geometry are checked only on the first frame of each dialog; reset clears
		// shown, so the next case's dialog is checked again even at the same address.
		if (shown != d) {
			shown = d;
			collect(d->get_root_widget());
			// Every button shown, side by side without overlapping.
			std::vector<const int*> shown_buttons;
			// Two rectangles, each left, top, right, bottom, do not overlap when one lies wholly
			// to a side of the other: r = {0,0,100,30} and o = {110,0,200,30} pass because 100 <=
			// 110.
			for (int command : {0, 1, 4})
				if (gui_basic_button* b = d->button(command)) {
					const int* r = b->bounds();
					EXPECT_GT(r[2] - r[0], 20) << "button " << command << " is shown";
					EXPECT_GT(r[3] - r[1], 10) << "button " << command << " is shown";
					for (const int* o : shown_buttons)
						EXPECT_TRUE(r[2] <= o[0] || o[2] <= r[0] || r[3] <= o[1] || o[3] <= r[1])
						    << "button " << command << " overlaps another";
					shown_buttons.push_back(r);
				}
			// Keeps index 3 of both buttons' bounds for the row order that the abort test checks.
			if (dynamic_cast<abort_dialog*>(d)) {
				continue_top = d->button(abort_dialog::cmd_continue)->bounds()[3];
				abort_top = d->button(abort_dialog::cmd_abort)->bounds()[3];
			}
		}
		// Once the script is used up, the dialog is left to the end-of-program path, so next never
		// passes the script's size.
		if (next < script.size())
			script[next++](*d);
		else
			sim_is_done = true;  // a script that does not answer must not hang the test
	}

	// Called before each case: a fresh script, first action next, and nothing collected or
	// measured yet.
	static void reset(std::vector<act_t> s)
	{
		script = std::move(s);
		next = 0;
		shown = nullptr;
		labels.clear();
		continue_top = abort_top = 0;
	}
};
// Storage for the static members, which the modal frame reads because it is a plain function with
// no object.
std::vector<act_t> scripted_frames::script;
size_t scripted_frames::next = 0;
question_dialog* scripted_frames::shown = nullptr;
std::vector<std::string> scripted_frames::labels;
int scripted_frames::continue_top = 0, scripted_frames::abort_top = 0;

// The screen behind the questions.
class screen_wc : public gui_widget_controller {
public:
	// A plain controller that is root before each question; the tests check that it is root again
	// once the dialog has answered.
	screen_wc() : gui_widget_controller("screen") {}
};

class question_dialogs : public ::testing::Test {
protected:
	// The apply-to-all flag is cleared because the dialog keeps its tick from one question to the
	// next; ins_dialogs_install routes the questions to these dialogs, and TearDown clears both
	// answerers again.
	void SetUp() override
	{
		file_modified_apply_to_all = false;
		sim_is_done = false;
		gui_widget_controller::set_root_controller(&screen);
		gui_set_modal_frame(scripted_frames::frame);
		ins_dialogs_install();
	}
	void TearDown() override
	{
		set_abort_answerer(nullptr);
		set_file_conflict_answerer(nullptr);
		gui_set_modal_frame(nullptr);
		gui_widget_controller::set_root_controller(nullptr);
		gui_widget_controller::end_widgets_per_frame();  // the dialogs' deferred deletion
		file_modified_apply_to_all = false;
		sim_is_done = false;
	}
	screen_wc screen;
	log_capture log;
};

// Each case runs one changed-file question with its own script and checks the answer, the log
// line, the labels and that the script was used exactly.
TEST_F(question_dialogs, changed_file_answers_with_and_without_the_box)
{
	struct answer_case {
		const char* name;
		bool is_delete;
		bool box_before;  // ticked in an earlier dialog
		std::vector<act_t> script;
		int answer;
		const char* logged;
	} cases[] = {
	    {"overwrite", false, false, {press(file_conflict_replace)}, file_conflict_replace, "replace"},
	    {"delete", true, false, {press(file_conflict_replace)}, file_conflict_replace, "replace"},
	    {"keep", false, false, {press(file_conflict_keep)}, file_conflict_keep, "keep"},
	    {"cancel", false, false, {press(file_conflict_cancel)}, file_conflict_cancel, "cancel the installation"},
	    {"box_overwrite", false, false, {tick_box(), press(file_conflict_replace)}, file_conflict_replace_all_in_dir,
	     "replace all in this folder"},
	    {"box_keep", true, false, {tick_box(), press(file_conflict_keep)}, file_conflict_keep_all_in_dir,
	     "keep all in this folder"},
	    {"box_cancel", false, false, {tick_box(), press(file_conflict_cancel)}, file_conflict_cancel,
	     "cancel the installation"},
	    // The box keeps its tick from the dialog before.
	    {"box_kept_from_before", false, true, {press(file_conflict_keep)}, file_conflict_keep_all_in_dir,
	     "keep all in this folder"},
	    {"box_unticked_again", false, true, {tick_box(), press(file_conflict_replace)}, file_conflict_replace,
	     "replace"},
	    // Escape and Return with the focus where it starts: the safe answer.
	    {"escape_keeps", false, false, {key(k_escape)}, file_conflict_keep, "keep"},
	    {"return_on_first_focus_keeps", false, false, {key(k_return)}, file_conflict_keep, "keep"},
	    {"return_presses_focused", false, false, {focus(file_conflict_replace), key(k_return)},
	     file_conflict_replace, "replace"},
	    {"return_on_focused_cancel", false, false, {focus(file_conflict_cancel), key(k_return)},
	     file_conflict_cancel, "cancel the installation"},
	    // Closing the window ends the program: nothing is overwritten on the way out.
	    {"window_closed", false, false, {close_window()}, file_conflict_cancel, "cancel the installation"},
	};
	for (answer_case& c : cases) {
		SCOPED_TRACE(c.name);
		// Sets the tick that an earlier dialog would have left, for the cases that start ticked.
		file_modified_apply_to_all = c.box_before;
		sim_is_done = false;
		// Only the log written from here on is searched, so an earlier case's line cannot satisfy
		// this one.
		const size_t log_from = log.text().size();
		scripted_frames::reset(c.script);
		// A ticked box turns replace into replace_all_in_dir and keep into keep_all_in_dir, while
		// cancel stays cancel.
		EXPECT_EQ(prompt_for_modified_file_decision("Resources/plugins/a b.ini", c.is_delete), c.answer);
		const std::string logged = log.text().substr(log_from);
		EXPECT_EQ(gui_widget_controller::get_root_controller(), &screen) << "the screen comes back";
		// A smaller count would mean the dialog answered before its script ran out.
		EXPECT_EQ(scripted_frames::next, c.script.size()) << "asked until answered, no longer";
		EXPECT_NE(logged.find(std::string("User decided to ") + c.logged + "."), std::string::npos) << logged;
		EXPECT_NE(logged.find("Resources/plugins/a b.ini"), std::string::npos);
		// Only the third label depends on the case: a deleted file reads "Delete the Old File"
		// instead of "Overwrite the Old File".
		const std::vector<std::string> want_labels = {
		    "Cancel the Installation", "Keep the Old File",
		    c.is_delete ? "Delete the Old File" : "Overwrite the Old File",
		    "Do this for all files in this directory"};
		EXPECT_EQ(scripted_frames::labels, want_labels);
	}
}

// The same run for the abort question, whose result is true when the person chooses to stop.
TEST_F(question_dialogs, abort_question_rows_and_answers)
{
	struct abort_case {
		const char* name;
		std::vector<act_t> script;
		bool abort;
	} cases[] = {
	    {"continue", {press(abort_dialog::cmd_continue)}, false},
	    {"abort", {press(abort_dialog::cmd_abort)}, true},
	    {"escape_continues", {focus(abort_dialog::cmd_abort), key(k_escape)}, false},
	    {"return_on_first_focus_continues", {key(k_return)}, false},
	    {"return_presses_focused", {focus(abort_dialog::cmd_abort), key(k_return)}, true},
	    {"other_keys_wait", {key('x'), key(k_return)}, false},
	    {"window_closed", {close_window()}, true},
	};
	for (abort_case& c : cases) {
		SCOPED_TRACE(c.name);
		sim_is_done = false;
		const size_t log_from = log.text().size();
		scripted_frames::reset(c.script);
		// A closed window counts as stopping; Escape and Return on the starting focus keep going,
		// and a letter key answers nothing.
		EXPECT_EQ(abort_alert("CANCEL INSTALLATION IN PROGRESS?", "Are you sure?", "Stop", "the update.", "Continue",
		                      "the update process.", question_cancel_install),
		          c.abort);
		EXPECT_EQ(scripted_frames::next, c.script.size());
		EXPECT_EQ(gui_widget_controller::get_root_controller(), &screen);
		EXPECT_NE(log.text().substr(log_from).find(c.abort ? "User decided to abort." : "User decided to continue."),
		          std::string::npos);
		// Continue comes before Stop in tree order, whatever the order of the arguments.
		EXPECT_EQ(scripted_frames::labels, (std::vector<std::string>{"Continue", "Stop"}));
		EXPECT_GT(scripted_frames::continue_top, scripted_frames::abort_top) << "the continue choice is the upper row";
	}
}

}  // namespace
