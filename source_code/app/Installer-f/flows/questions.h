#pragma once
// The questions that interrupt a run until they are answered: the two-choice abort question
// (cancel an install in progress, go on after an install error, a very large download) and the
// changed-file question of the install plan. Who answers is installed from above: the modal
// dialogs, the unattended mode or a test. Main thread only.
#include <functional>
#include <string>

#include "engine/plan/file_conflict_seam.h"

// What a two-choice question is about, so that an answerer without a person (the unattended
// mode) can tell them apart.
enum question_kind {
	question_other = 0,
	question_cancel_install = 1,  // "CANCEL INSTALLATION IN PROGRESS?" from a button
	question_install_error = 2,   // a fatal error during an install: stop or go on
	question_huge_download = 3,   // "LONG INSTALLATION TIME EXPECTED"
	question_cancel_choices = 4   // Cancel Installation before the install, with choices to lose
};

struct abort_question {
	question_kind kind = question_other;
	std::string title;  // every text already translated
	std::string message;
	std::string abort_label;
	std::string abort_detail;
	std::string continue_label;
	std::string continue_detail;
};

// Returns true when the abort choice was taken.
typedef std::function<bool(const abort_question&)> abort_answerer_t;
// An empty function restores the default: with nobody to ask, an install error stops the run
// and every other question goes on.
void set_abort_answerer(abort_answerer_t fn);

// Logs the question, asks it, logs the answer ("abort" or "continue"); true = abort.
bool abort_alert(const std::string& title, const std::string& message, const std::string& abort_label,
                 const std::string& abort_detail, const std::string& continue_label, const std::string& continue_detail,
                 question_kind kind = question_other);

class wizard_collection;

// Cancel Installation before an install runs: true to quit. Quits at once unless the person typed
// or ticked something in flow (wizard_collection::holds_choices); then asks, and the continue
// choice (Escape too) stays.
bool confirm_cancel_before_install(const wizard_collection& flow);

// The changed-file question is asked through the plan's own seam: its answerer is installed with
// set_file_conflict_answerer. One that answers for a person logs the question with
// file_modified_asking, then returns file_modified_answered of the button pressed: replace (or
// delete in the delete form), keep or cancel the installation. The "Do this for all files in this
// directory" check box is file_modified_apply_to_all, which keeps its value for the rest of the run.
extern bool file_modified_apply_to_all;

// Button and check box to the plan's answer: with the box ticked keep becomes keep all in this
// folder, replace becomes replace all; cancel stays. Unknown buttons keep.
file_conflict_answer_t file_modified_answer(int command, bool apply_to_all);

void file_modified_asking(const std::string& path, bool is_delete);
// The plan's answer to button with the check box, logged by its name.
file_conflict_answer_t file_modified_answered(int button);

// "replace", "keep", "replace all in this folder", "keep all in this folder" or "cancel the
// installation".
const char* file_conflict_answer_name(file_conflict_answer_t answer);
