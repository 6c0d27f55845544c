/*
 * Implements the questions that block until answered. abort_alert logs the question, hands it to
 * the answerer set with set_abort_answerer, and logs the result. With no answerer set, it decides
 * from the question's kind. confirm_cancel_before_install is built on abort_alert. The
 * changed-file helpers map a pressed button and the shared apply-to-all box to the plan's answer
 * and log each side.
 */
#include "app/Installer-f/flows/questions.h"

#include "app/Installer-f/wizard/wizard_collection.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"
#include "core/base/thread/main_thread.h"

bool file_modified_apply_to_all = false;

namespace {
abort_answerer_t s_abort_answerer;
}  // namespace

const char* file_conflict_answer_name(file_conflict_answer_t answer)
{
	switch (answer) {
	case file_conflict_replace: return "replace";
	case file_conflict_keep: return "keep";
	case file_conflict_replace_all_in_dir: return "replace all in this folder";
	case file_conflict_keep_all_in_dir: return "keep all in this folder";
	// Every other value, cancel included, is named as cancelling the installation.
	default: return "cancel the installation";
	}
}

void set_abort_answerer(abort_answerer_t fn) { s_abort_answerer = std::move(fn); }

bool abort_alert(const std::string& title, const std::string& message, const std::string& abort_label,
                 const std::string& abort_detail, const std::string& continue_label, const std::string& continue_detail,
                 question_kind kind)
{
	SKY_ASSERT_MAIN_THREAD();
	skyvane_log_write(log_info, "DLG", "Displaying alert:");
	skyvane_log_write(log_info, "DLG", "\t%s", title.c_str());
	skyvane_log_write(log_info, "DLG", "\t%s", message.c_str());
	bool abort;
	if (s_abort_answerer) {
		const abort_question q{kind, title, message, abort_label, abort_detail, continue_label, continue_detail};
		abort = s_abort_answerer(q);
	} else {
		// Nobody to ask: going on after an install error could leave a broken copy unnoticed.
		abort = kind == question_install_error;
	}
	skyvane_log_write(log_info, "DLG", "\tUser decided to %s.", abort ? "abort" : "continue");
	return abort;
}

bool confirm_cancel_before_install(const wizard_collection& flow)
{
	// With nothing chosen yet, there is nothing to lose, so cancelling quits without asking.
	if (!flow.holds_choices())
		return true;
	// abort here is the Cancel row, so a true result quits the installer.
	return abort_alert(
	    UTL_translate_string("CANCEL INSTALLATION?"),
	    UTL_translate_string("Are you sure you want to cancel the installation? The installer will quit, "
	                         "and the choices you have made so far will be lost."),
	    UTL_translate_string("Cancel"), UTL_translate_string("the installation and quit the installer."),
	    UTL_translate_string("Continue"), UTL_translate_string("the installation process."), question_cancel_choices);
}

file_conflict_answer_t file_modified_answer(int command, bool apply_to_all)
{
	switch (command) {
	case file_conflict_replace: return apply_to_all ? file_conflict_replace_all_in_dir : file_conflict_replace;
	case file_conflict_keep: return apply_to_all ? file_conflict_keep_all_in_dir : file_conflict_keep;
	// Cancel ignores the apply-to-all box.
	case file_conflict_cancel: return file_conflict_cancel;
	// An unknown command keeps the file rather than replacing it.
	default: return file_conflict_keep;
	}
}

void file_modified_asking(const std::string& path, bool is_delete)
{
	SKY_ASSERT_MAIN_THREAD();
	skyvane_log_write(log_info, "DLG", "Asking about the changed file %s (%s).", path.c_str(),
	                  is_delete ? "delete" : "install");
}

file_conflict_answer_t file_modified_answered(int button)
{
	// Reads the shared box at the moment of the answer, so a tick from an earlier question still
	// applies.
	const file_conflict_answer_t answer = file_modified_answer(button, file_modified_apply_to_all);
	skyvane_log_write(log_info, "DLG", "\tUser decided to %s.", file_conflict_answer_name(answer));
	return answer;
}
