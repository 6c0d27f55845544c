/*
 * Registers the window's answerers for the two install questions. Each one builds its dialog, runs
 * it modally, reads the answer and schedules the dialog for deletion.
 */
#include "app/Installer-f/screens/dialogs/ins_dialogs.h"

#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/screens/dialogs/abort_dialog.h"
#include "app/Installer-f/screens/dialogs/file_modified_dialog.h"
#include "engine/plan/file_conflict_seam.h"

namespace {
// Closing the window while a question is up ends the program: the run stops there.
bool ask_abort(const abort_question& q)
{
	auto* d = new abort_dialog(q.title, q.message, q.abort_label, q.abort_detail, q.continue_label,
	                           q.continue_detail);
	d->run_modal();
	// Closing the window counts as abort.
	const bool abort = d->closed_by_quit() || d->abort;
	d->schedule_delete();
	return abort;
}

int ask_file_conflict(const std::string& path, bool is_delete)
{
	file_modified_asking(path, is_delete);
	auto* d = new file_modified_dialog(path, is_delete);
	d->run_modal();
	// Closing the window counts as cancel; file_modified_answered turns the press into the plan's
	// answer.
	const int pressed = d->closed_by_quit() ? int(file_conflict_cancel) : d->pressed;
	d->schedule_delete();
	return file_modified_answered(pressed);
}
}  // namespace

void ins_dialogs_install()
{
	set_abort_answerer(ask_abort);
	set_file_conflict_answerer(ask_file_conflict);
}
