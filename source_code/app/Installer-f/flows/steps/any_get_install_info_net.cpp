/*
 * Fetches the server list and manifest through a download_directory job, calling do_work once per
 * frame and moving on when the job is done. A failure without error text starts a wait: retry_at
 * holds the application-clock time of the next try, offer turns the screen's action into a retry
 * with the give_up flag, and act ends the wait early. open resets all retry state and skips the
 * step for a readable disc set. close deletes the job and ends any wait.
 */
#include "app/Installer-f/flows/steps/any_get_install_info_net.h"

#include <algorithm>

#include "app/Installer-f/flows/steps/retry_countdown.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "app/Installer-f/flows/steps/new_format.h"
#include "engine/product/sim_info.h"
#include "core/shell/settings/stg.h"
#include "core/shell/shell/app_clock.h"
#include "core/shell/text/translate.h"

any_get_install_info_net::any_get_install_info_net(wizard_collection* owner, bool full, bool demo, bool beta_allowed,
                                                   const any_get_install_info_net_msgs& msgs)
    : wizard_func(owner, UTL_translate_string("Check Servers"), "Get Installation Info from Internet"), full(full),
      demo(demo), beta_allowed(beta_allowed), msgs(msgs)
{
}

any_get_install_info_net::~any_get_install_info_net() { delete job; }

double any_get_install_info_net::retry_wait_seconds(int failed_tries)
{
	// Doubles from 10 seconds for each further failure, capped at 60: tries 1, 2, 3 and 4 wait 10,
	// 20, 40 and 60 seconds (80 is cut to 60).
	double wait = 10;
	for (int i = 1; i < failed_tries && wait < 60; ++i)
		wait *= 2;
	return std::min(wait, 60.0);
}

wizard_offer any_get_install_info_net::offer()
{
	if (retry_at >= 0)
		return {.kind = wiz_offers_retry, .give_up = &give_up};
	return {.kind = wiz_offers_work};
}

void any_get_install_info_net::act()
{
	// Moving the next try to clock time zero leaves no time to wait, so the next go makes a new
	// job at once.
	if (retry_at >= 0)
		retry_at = 0;
}

wizard_func* any_get_install_info_net::open()
{
	failed_error = 0;
	retry_at = -1;
	failed_tries = 0;
	give_up = 0;
	// A disc set found earlier in the flow is the source: nothing to fetch. A disc whose manifest
	// could not be read is no source, or nothing would be installed.
	if (full && sim_info.source == ins_src_dvd && sim_info.version != 0)
		return owner->next_for_step(this);
	return this;
}

void any_get_install_info_net::close()
{
	delete job;
	job = nullptr;
	retry_at = -1;
}

wizard_func* any_get_install_info_net::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = wiz_target_none;

	// A retry_at of -1 means no wait; any other value is the time of the next try.
	if (retry_at >= 0) {
		// give_up is set through the pointer offer hands out; the last failure then becomes the
		// wizard's error.
		if (give_up) {
			owner->error_code = failed_error;
			owner->error_text = error_str(failed_error);
			close();
			return owner->final_step();
		}
		const double left = retry_at - xtim.real_time;
		if (left > 0) {
			std::string what = error_str(failed_error);
			if (!failed_server.empty())
				what += " (server " + failed_server + ")";
			screen.message = retry_failure_message(what, left);
			screen.action_label = UTL_translate_string("Try Again");
			return this;
		}
		// The wait is over: falls through so a fresh job is made below.
		retry_at = -1;
	}

	// The job is made on the first frame and again after each failed try deletes it, so every try
	// starts from scratch; beta builds are asked for only when the setting is on and this wizard
	// allows them.
	if (!job)
		job = new download_directory(demo, full, stg.get_beta != 0 && beta_allowed);

	switch (job->state) {
	case dld_done: close(); return owner->next_for_step(this);
	case dld_failed:
		// A refusal of what the vendor signed comes back the same however often it is asked.
		if (!job->error_text.empty()) {
			owner->error_code = job->error;
			owner->error_text = job->error_text;
			close();
			return owner->final_step();
		}
		failed_error = job->error;
		failed_server = job->error_server;
		// The count is raised first, so the first failure waits retry_wait_seconds(1), 10 seconds;
		// the recursive go shows that countdown in the same frame.
		retry_at = xtim.real_time + retry_wait_seconds(++failed_tries);
		delete job;
		job = nullptr;
		return go(screen);
	case dld_new_format: new_format(demo); return this;
	case dld_manifest: {
		const int i = job->mirror;
		const std::string label =
		    i >= 0 && i < static_cast<int>(server_list.servers.size()) ? server_list.servers[i].name : std::string();
		screen.message = UTL_string_sub(msgs.downloading, label);
		screen.progress_text = UTL_string_sub(msgs.progress, std::to_string(static_cast<int>(job->percent())));
		screen.progress = job->percent() / 100.0f;
		job->do_work();
		return this;
	}
	default:
		screen.message = msgs.contacting;
		screen.progress = job->percent() / 100.0f;
		job->do_work();
		return this;
	}
}
