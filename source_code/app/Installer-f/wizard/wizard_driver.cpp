/*
 * Moves a wizard from step to step. run_frame lets the current step fill the screen and applies
 * its go() result, the press_ methods turn the last screen's buttons into change requests, and
 * request_wizard_change closes the old step and opens the target, following steps whose open()
 * redirects. Hosts see the outcome only through replace_body, quit and launch_sim.
 */
#include "app/Installer-f/wizard/wizard_driver.h"

#include "app/Installer-f/shell/installer_globals.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "core/shell/shell/launch_app.h"
#include "core/base/log/log.h"

// False only when launch_app reports -1.
bool wizard_host::launch_sim() { return launch_app(dest_dir_path + launch_app_name, "", 1) != -1; }

namespace {

// A step must open to a step; anything else is taken as accepting the one asked for, so a
// faulty step can never leave the wizard without a current step.
wizard_func* checked_open(wizard_func* target)
{
	wizard_func* r = target->open();
	if (!wiz_is_step(r)) {
		skyvane_log_write(log_error, "WIZ", "Wizard step \"%s\" opened to no step; it stays current",
		                  target->title.c_str());
		return target;
	}
	return r;
}

}  // namespace

void wizard_driver::open_first(wizard_func* first)
{
	if (!wiz_is_step(first))
		return;
	wizard_func* target = first;
	for (;;) {
		// Follows redirects until a step's open() returns itself.
		wizard_func* r = checked_open(target);
		skyvane_log_write(log_debug, "WIZ", "Starting installer... opening wizard step \"%s\"", r->name.c_str());
		if (r == target)
			break;
		target = r;
	}
	// current_ is set only once the chain settles, so replace_body receives the accepting step.
	current_ = target;
	if (host_)
		host_->replace_body(current_);
}

void wizard_driver::open_chain(wizard_func* target, const std::string& from_title)
{
	std::string from = from_title;
	for (;;) {
		wizard_func* r = checked_open(target);
		// current_ follows every hop, so after the loop it is the step that accepted.
		current_ = r;
		skyvane_log_write(log_debug, "WIZ", "Advancing from wizard step \"%s\" to \"%s\"", from.c_str(),
		                  r->title.c_str());
		from = r->title;
		if (r == target)
			break;
		target = r;
	}
}

void wizard_driver::request_wizard_change(wizard_func* target, ins_btn_type cause)
{
	if (target == wiz_target_none)
		return;
	if (!current_) {
		// No step yet: only a real step can be opened.
		if (wiz_is_step(target))
			open_first(target);
		return;
	}
	// A go() result (ins_btn_none) is never vetoed; only user buttons ask the step.
	bool allowed = cause == ins_btn_none || current_->check_can_close(cause);
	// A request for the current step returns before close(), so the step is not closed and
	// reopened.
	if (target == current_ || !allowed)
		return;
	// close() runs before launching, quitting or opening, so the old step is closed whichever
	// follows.
	current_->close();
	if (target == wiz_target_run_sim) {
		// On success the process ends inside; a failed launch leaves the closed step current.
		if (host_)
			host_->launch_sim();
		return;
	}
	if (target == wiz_target_quit) {
		quitting_ = true;
		if (host_)
			host_->quit();
		return;
	}
	// The old title is passed only for the log line.
	open_chain(target, current_->title);
	if (host_)
		host_->replace_body(current_);
}

void wizard_driver::run_frame()
{
	if (!current_ || quitting_)
		return;
	// Resetting makes any field the step leaves unset this frame fall back to its default.
	screen_.reset();
	wizard_func* result = current_->go(screen_);
	request_wizard_change(result, ins_btn_none);
}

void wizard_driver::press_back()
{
	if (screen_.back_step)
		request_wizard_change(screen_.back_step, ins_btn_back);
}

void wizard_driver::press_continue()
{
	// A Quit label ends the run through the host directly, without check_can_close or close() on
	// the step, and quitting_ stays false.
	if (screen_.next_step == wiz_target_quit) {
		if (host_)
			host_->quit();
		return;
	}
	if (screen_.next_step)
		request_wizard_change(screen_.next_step, ins_btn_next);
}

void wizard_driver::press_choice(int row)
{
	// A row counts only below wiz_max_choice_rows and with both a label and a target; for example,
	// row 10 of 12 labels does nothing.
	if (row < 0 || row >= wiz_max_choice_rows || row >= static_cast<int>(screen_.choice_steps.size()) ||
	    row >= static_cast<int>(screen_.choice_labels.size()))
		return;
	if (screen_.choice_steps[row])
		request_wizard_change(screen_.choice_steps[row], ins_btn_next);
}

void wizard_driver::press_action()
{
	if (current_ && !quitting_ && !screen_.action_label.empty())
		current_->act();
}

void wizard_driver::press_cancel()
{
	// Unlike press_continue's quit, Cancel asks check_can_close and closes the step before
	// quitting.
	if (!current_ || !current_->check_can_close(ins_btn_cancel))
		return;
	current_->close();
	// Set before quit() so run_frame never runs the closed step again.
	quitting_ = true;
	if (host_)
		host_->quit();
}

void wizard_driver::step_list(std::vector<std::string>& titles, int& current_index) const
{
	titles.clear();
	current_index = -1;
	if (!current_ || !current_->owner)
		return;
	for (const wizard_func* s : current_->owner->steps)
		titles.push_back(s->title);
	// index_of gives -1 when the current step is not in its owner's list.
	current_index = current_->owner->index_of(current_);
}
