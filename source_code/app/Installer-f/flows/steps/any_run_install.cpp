/*
 * Runs the installation as a wizard step and holds the helpers that build its screen. open claims
 * the installation, chooses the files and makes the folders. go then calls install_files once per
 * frame and routes on its result: done writes the analytics preference for a new installation and
 * moves on, next_disc turns the step into a disc prompt, and failed asks whether to stop.
 * Otherwise a progress snapshot becomes a message on servers, time left and outages, with one
 * action button whose meaning shown_button keeps for act. close, or a stop after a failure, kills
 * the install and removes a new installation's folder.
 */
#include "app/Installer-f/flows/steps/any_run_install.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "engine/plan/install_dest.h"
#include "engine/driver/install_driver.h"
#include "engine/plan/install_plan.h"
#include "app/Installer-f/flows/questions.h"
#include "app/Installer-f/flows/steps/claim_installation.h"
#include "app/Installer-f/flows/steps/disk_space.h"
#include "app/Installer-f/flows/steps/retry_countdown.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/ouf_open.h"
#include "engine/disc/dvd_locate.h"
#include "engine/registry/install_registry.h"
#include "engine/product/sim_info.h"
#include "core/platform/window/WIN_app.h"
#include "core/base/log/log.h"
#include "core/shell/shell/app_clock.h"
#include "core/shell/settings/proxy_setting.h"
#include "core/shell/settings/stg.h"
#include "core/shell/text/translate.h"

namespace {
// The optional hook dump_stats calls at the end of a run; it stays empty until
// set_finished_download_reporter installs one.
finished_download_fn s_finished_download;

// Index of the first file the plan wants installed, or -1 when it wants none; it decides which
// disc has to be in first.
int first_wanted_file()
{
	for (size_t i = 0; i < sim_info.files.size(); ++i)
		if (sim_info.files[i].cur().want_install)
			return static_cast<int>(i);
	return -1;
}

// How often the disc prompt looks for the wanted disc without being told of a mount.
constexpr double k_disc_look_seconds = 3;

// A cancelled new installation is removed whole; never a folder that cannot be one.
void delete_new_installation()
{
	// Refuses a path shorter than three characters, one that is not absolute or one without a
	// trailing slash, so "/" or an empty path never reaches the recursive delete.
	if (dest_dir_path.size() < 3 || dest_dir_path[0] != '/' || dest_dir_path.back() != '/') {
		skyvane_log_write(log_error, "INS", "Not deleting the unfinished installation at \"%s\".",
		                  dest_dir_path.c_str());
		return;
	}
	const err_code_t err = recursive_delete_folder(dest_dir_path);
	if (err != 0)
		skyvane_log_write(log_error, "INS", "Recursive delete on %s failed: %s", dest_dir_path.c_str(),
		                  error_str(err).c_str());
}
}  // namespace

void set_finished_download_reporter(finished_download_fn fn) { s_finished_download = std::move(fn); }

// True only when at least one server is shown and each is failing or refused; an empty list, as
// for a disc install, is no outage.
bool every_server_failing(const std::vector<server_line>& servers)
{
	for (const server_line& s : servers)
		if (s.state != server_shown::failing && s.state != server_shown::refused)
			return false;
	return !servers.empty();
}

// The next try is the shortest rest among resting servers, or -1 if none rests: rests of 30 and 12
// seconds give 12. what_failed is last_error or, when that is empty, the first resting server that
// has a cause.
run_install_outage run_install_outage_of(const install_progress& p, const std::string& last_error)
{
	run_install_outage o;
	o.what_failed = last_error;
	for (const install_progress::server& sv : p.servers) {
		if (!sv.resting)
			continue;
		if (o.next_try_seconds < 0 || sv.rest_left_seconds < o.next_try_seconds)
			o.next_try_seconds = sv.rest_left_seconds;
		if (o.what_failed.empty() && sv.rest_cause)
			o.what_failed = error_str(sv.rest_cause) + " (server " + sv.name + ")";
	}
	return o;
}

namespace {
std::string server_text(const server_line& s)
{
	switch (s.state) {
	case server_shown::sending:
		return UTL_string_sub(UTL_translate_string("Downloading at %1:rate% from %2:server%."), rate_str(s.kb_per_sec),
		                      s.name);
	case server_shown::idle: return UTL_string_sub(UTL_translate_string("Nothing left for %1:server% to send."), s.name);
	case server_shown::refused:
		return UTL_string_sub(UTL_translate_string("%1:server% sent damaged files and is no longer asked."), s.name);
	case server_shown::failing: {
		std::string t = UTL_string_sub(UTL_translate_string("Unable to download from server %1:server%."), s.name);
		if (s.next_try_seconds >= 0)
			t += " " + retry_countdown_text(s.next_try_seconds);
		return t;
	}
	case server_shown::contacting: break;
	}
	return UTL_string_sub(UTL_translate_string("Contacting %1:server%."), s.name);
}
}  // namespace

std::string run_install_message(const std::vector<server_line>& servers, float done, float total,
                                float seconds_receiving, const run_install_outage& outage)
{
	float sum = 0;
	int sending = 0;
	for (const server_line& s : servers)
		if (s.state == server_shown::sending) {
			sum += s.kb_per_sec;
			++sending;
		}
	// Time left is the remaining kilobytes over the summed rate: 5000 kB left at 150 and 100 kB/s
	// gives 20 seconds; it is 0 when nothing is sending or all is done.
	const float seconds_left = sum != 0 && done < total ? (total - done) / sum : 0;

	std::string m;
	// Checked in order: no servers means a disc install, then a full outage, then too early or
	// nothing sending, and only then an estimate.
	if (servers.empty()) {
		m = UTL_translate_string("Installing files from DVD.");
	} else if (every_server_failing(servers)) {
		m = UTL_translate_string("Unable to download. Please check your internet connection.") + "\n";
		if (!outage.what_failed.empty())
			m += outage.what_failed + "\n";
		m += (outage.next_try_seconds >= 0 ? retry_countdown_text(outage.next_try_seconds)
		                                   : UTL_translate_string("The installer will try to download again shortly.")) +
		     "\n" + UTL_translate_string("Press the Back button to cancel installation.");
	} else if (sending == 0 || seconds_receiving < k_time_left_after_s) {
		// A rate of the first second or two says little of the rest: no number rather than a wrong one.
		m = UTL_translate_string("Estimating the time left in the install.");
	} else {
		m = UTL_string_sub(
		    UTL_translate_plural(
		        sending, "About %1:time% left in the install, downloading at %2:rate% from %3:number% download server.",
		        "About %1:time% left in the install, downloading at %2:rate% from %3:number% download servers."),
		    get_time_str_one_unit(seconds_left), rate_str(sum), std::to_string(sending));
	}
	// Each server then gets its own paragraph under the summary.
	for (const server_line& s : servers)
		m += "\n\n" + server_text(s);
	return m;
}

std::vector<server_line> shown_servers(const install_progress& p)
{
	// Each server gets the first state that fits: refused, then failing when resting or silent for
	// k_quiet_shown_failing_s, then sending, then contacting when busy or idle when not. A silent
	// server that is not resting gets no countdown (-1).
	std::vector<server_line> out;
	for (const install_progress::server& sv : p.servers) {
		server_line l;
		l.name = sv.name;
		l.kb_per_sec = sv.kb_per_sec;
		if (sv.refused) {
			l.state = server_shown::refused;
		} else if (sv.resting || sv.quiet_seconds >= k_quiet_shown_failing_s) {
			l.state = server_shown::failing;
			l.next_try_seconds = sv.resting ? sv.rest_left_seconds : -1;
		} else if (sv.kb_per_sec > 0) {
			l.state = server_shown::sending;
		} else {
			l.state = sv.busy ? server_shown::contacting : server_shown::idle;
		}
		out.push_back(l);
	}
	return out;
}

std::string rate_str(float kilobytes_per_second)
{
	// Cut to whole kilobytes, and that whole number also picks the singular or plural text.
	const int n = static_cast<int>(kilobytes_per_second);
	return UTL_string_sub(UTL_translate_plural(n, "%1:rate% kilobyte/second", "%1:rate% kilobytes/second"),
	                      std::to_string(n));
}

bool UTIL_cancel_install(const std::string& lead_in, const std::string& options, const std::string& stop_label,
                         const std::string& stop_detail, const std::string& continue_label,
                         const std::string& continue_detail)
{
	std::string specific;
	// The engine's own error text goes between lead_in and options; the answer of abort_alert is
	// returned, which go treats as stop.
	install_files_get_error(specific, false);
	return abort_alert(
	    UTL_translate_string("CANCEL INSTALLATION IN PROGRESS?"),
	    UTL_string_sub("%1:general error%\n\n%2:specific error%.\n\n%3:options%", lead_in, specific, options),
	    stop_label, stop_detail, continue_label, continue_detail, question_install_error);
}

err_code_t write_analytics_pref(const std::string& folder, int send_analytics, const std::string& proxy_host)
{
	// Stored as send_analytics + 1, so 0 is written as 1 and 1 as 2; read_analytics_pref takes
	// only 2 as consent.
	std::string body = "_send_analytics " + std::to_string(send_analytics + 1) + "\n";
	if (!proxy_host.empty())
		body += "_proxy_host " + proxy_host + "\n";
	// errno is cleared first, so a failure that sets no errno is reported as EIO.
	errno = 0;
	if (!ouf_write(folder + INS_ANALYTICS_PREF_FILE, ouf_kind_text, 10, "no-copyright-string", body))
		return err_from_errno(errno ? errno : EIO);
	return 0;
}

// 1 for consent, 0 for any other value on the first _send_analytics line, -1 when the file cannot
// be read or has no such line.
int read_analytics_pref(const std::string& folder)
{
	std::ifstream in(folder + INS_ANALYTICS_PREF_FILE);
	std::string line;
	while (std::getline(in, line)) {
		const std::string key = "_send_analytics ";
		if (line.rfind(key, 0) != 0)
			continue;
		const std::string v = line.substr(key.size());
		if (v == "2")
			return 1;
		// Anything else kept under the key is no consent.
		return 0;
	}
	return -1;
}

any_run_install::any_run_install(wizard_collection* owner, int new_installation, const any_run_install_msgs& msgs,
                                 ins_install_type install_type)
    : wizard_func(owner, UTL_translate_string("Install"), "Run Install"), new_installation(new_installation),
      msgs(msgs), install_type(install_type)
{
}

wizard_func* any_run_install::open()
{
	// Every visit starts from a clean state, and the mirrors blamed in an earlier run are
	// forgotten.
	fatal_errors = wanted_file = current_file = running = waiting_for_disc = 0;
	blamed_mirrors.clear();
	// A new installation's folder is known for sure only now; nothing is written before the lock.
	if (!claim_installation(owner))
		return owner->final_step();
	// A cancelled plan or folders that cannot be made go back to the previous step when there is
	// one, otherwise to the final step.
	if (choose_files(1) == plan_cancelled || make_dirs() != 0) {
		wizard_func* back = owner->prev_for_step(this);
		return wiz_is_step(back) ? back : owner->final_step();
	}
	UTL_register_skyvane(dest_dir_path);
	delete_files();
	make_dirs();
	return this;
}

void any_run_install::close()
{
	// Only an unfinished install is killed; a new installation's partial folder is then removed
	// and the stats are reported as incomplete.
	if (running) {
		install_files_kill();
		if (new_installation)
			delete_new_installation();
		dump_stats(false);
	}
	running = 0;
}

bool any_run_install::check_can_close(ins_btn_type)
{
	return abort_alert(UTL_translate_string("CANCEL INSTALLATION IN PROGRESS?"), msgs.cancel_question,
	                   msgs.cancel_label, msgs.cancel_detail, msgs.continue_label, msgs.continue_detail,
	                   question_cancel_install);
}

void any_run_install::dump_stats(bool complete)
{
	dl_stats s;
	install_get_download_stats(s);
	install_get_blamed_mirrors(blamed_mirrors);
	// The last transfer is kept only for a network source, as bytes (kb_received × 1000) and
	// seconds.
	if (sim_info.source != ins_src_dvd)
		s_last_run_transfer = {static_cast<double>(s.kb_received) * 1000.0, static_cast<double>(s.seconds)};
	// Printed to stdout only when a network install put at least one file in place.
	if (s.files_installed > 0 && sim_info.source != ins_src_dvd) {
		std::printf("Files: %d\n", s.files_installed);
		std::printf("Chunks: %d\n", s.tickets_done);
		std::printf("Total kbytes: %f\n", s.kb_done);
		std::printf("DL Time: %f\n", s.seconds);
		std::printf("DL Rate: %f\n", s.rate_mean);
		std::printf("DL deviation: %f\n", s.rate_stddev);
		std::printf("Retries: %d\n", s.error_count);
		std::printf("Source: %d\n", static_cast<int>(sim_info.source));
		std::printf("Complete: %s\n", complete ? "yes" : "no");
		std::printf("Fatal Errors: %d\n", fatal_errors);
		std::printf("Resumed kbytes: %f\n", s.kb_resumed);
		std::printf("Received kbytes: %f\n", s.kb_received);
		std::printf("Fetched twice kbytes: %f\n", s.kb_twice);
		std::fflush(stdout);
	}
	if (s_finished_download)
		s_finished_download(s, sim_info, complete, fatal_errors, install_type);
}

wizard_func* any_run_install::go(wizard_screen& screen)
{
	screen.title = msgs.title;
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = wiz_target_none;
	const int file_count = static_cast<int>(sim_info.files.size());

	// While a disc is awaited nothing is installed: the screen is a prompt and install_files is
	// not called.
	if (running && waiting_for_disc) {
		// The disc number comes from the file that asked for it; an index out of range falls back
		// to disc 0, shown as DVD number 1.
		const int disc = wanted_file >= 0 && wanted_file < file_count ? sim_info.files[wanted_file].cur().disk : 0;
		screen.title = msgs.disc_title;
		screen.message =
		    UTL_string_sub(UTL_translate_string("Please insert DVD number %1:disk number%, then wait a few "
		                                        "moments for the DVD to be recognized by your computer."),
		                   std::to_string(disc + 1));
		// A mount is noticed at once; a disc the watch could not tell apart is found within a few
		// seconds anyway, so the prompt never stays up for a disc that is in.
		screen.action_label = UTL_translate_string("Check Again");
		shown_button = button::check_again;
		const double now = xtim.real_time;
		if (disc_looked_at < 0)
			disc_looked_at = now;
		// Looks for the disc on a mount notice, on Check Again, or every k_disc_look_seconds
		// otherwise; each look resets the timer.
		if (g_new_disc_flag || look_now || now - disc_looked_at >= k_disc_look_seconds) {
			g_new_disc_flag = 0;
			look_now = false;
			disc_looked_at = now;
			if (UTIL_verify_disk()) {
				waiting_for_disc = 0;
				disc_looked_at = -1;
			}
		}
		return this;
	}

	// The disc found before the licence may have been changed since: one that is not the first
	// needed would fail every file of it, so it is asked for as a later disc is.
	if (!running && sim_info.source == ins_src_dvd) {
		// With no wanted file no disc is asked for and the install starts at once.
		const int first = first_wanted_file();
		want_file_disk = first;
		if (first >= 0 && !UTIL_verify_disk()) {
			wanted_file = first;
			running = 1;
			waiting_for_disc = 1;
			disc_looked_at = xtim.real_time;
			// The recursive go enters the disc prompt above in this same frame.
			return go(screen);
		}
	}

	running = 1;
	// Any result other than the three handled below means work goes on and falls through to the
	// progress screen.
	const int r = install_files(wanted_file, current_disk, current_file);
	switch (r) {
	case install_files_done: {
		running = 0;
		// Only a new installation gets the analytics preference, together with the proxy host; a
		// write failure is logged and does not stop the wizard.
		if (new_installation) {
			std::string proxy;
			UTL_get_proxy_host(proxy);
			const std::string folder = dest_dir_path + INS_ANALYTICS_PREF_FOLDER;
			const err_code_t err = write_analytics_pref(folder, stg.send_analytics, proxy);
			if (err != 0)
				skyvane_log_write(log_error, "INS", "Could not write %s%s: %s", folder.c_str(), INS_ANALYTICS_PREF_FILE,
				                  error_str(err).c_str());
		}
		dump_stats(true);
		return owner->next_for_step(this);
	}
	case install_files_next_disc:
		// The disc of wanted_file is now needed; the current disc is ejected and forgotten so the
		// prompt waits for the next one.
		want_file_disk = wanted_file;
		waiting_for_disc = 1;
		disc_looked_at = xtim.real_time;
		if (!sim_info.dvd_root.empty()) {
			eject_dvd(sim_info.dvd_root);
			sim_info.dvd_root.clear();
		}
		return this;
	case install_files_failed: {
		++fatal_errors;
		// Stopping kills the install and removes a new installation's folder, while continuing
		// keeps the step running; either way the error is recorded on the wizard.
		const bool stop =
		    UTIL_cancel_install(msgs.error_lead_in, msgs.error_options, msgs.error_stop_label, msgs.error_stop_detail,
		                        msgs.error_continue_label, msgs.error_continue_detail);
		if (stop) {
			running = 0;
			install_files_kill();
			if (new_installation)
				delete_new_installation();
		}
		std::string text;
		owner->error_code = install_files_get_error(text, true);
		owner->error_text = text;
		// After a continue the next frame calls install_files again.
		if (!stop)
			return this;
		dump_stats(false);
		return owner->next_for_step(this);
	}
	default: break;
	}

	install_progress p;
	install_get_progress(p);
	net_silent_seconds = p.net_silent_seconds;
	// Progress follows the first unwritten file when the engine reports one, else current_file; a
	// known kilobyte total overrides that file's start fraction, so 250 of 1000 kB shows 0.25.
	const int shown_file = p.first_unwritten >= 0 ? p.first_unwritten : current_file;
	float progress = shown_file < file_count ? sim_info.files[shown_file].cur().progress_start : 1.0f;
	if (p.kb_total > 0)
		progress = p.kb_done / p.kb_total;
	screen.progress = progress;
	// Once all has arrived, or past the last file, the text is Finishing up instead of a file
	// path.
	screen.progress_text = !p.all_arrived && shown_file < file_count
	                           ? UTL_string_sub(UTL_translate_string("Installing: %1:file%"),
	                                            sim_info.files[shown_file].cur().path)
	                           : UTL_translate_string("Finishing up...");
	const auto shown = shown_servers(p);
	// Reset each frame and set together with the action label, so act always does what the visible
	// button says.
	shown_button = button::none;
	if (install_files_paused()) {
		screen.message = UTL_translate_string("Downloads are paused. What has arrived is kept.");
		screen.action_label = UTL_translate_string("Resume");
		shown_button = button::resume;
		return this;
	}
	run_install_outage outage;
	// When every server is failing, Try Again is offered with the outage; otherwise Pause is
	// offered only while servers are shown and data is still missing.
	if (every_server_failing(shown)) {
		std::string last_error;
		install_files_get_error(last_error, false);
		outage = run_install_outage_of(p, last_error);
		screen.action_label = UTL_translate_string("Try Again");
		shown_button = button::try_again;
	} else if (!shown.empty() && !p.all_arrived) {
		screen.action_label = UTL_translate_string("Pause");
		shown_button = button::pause;
	}
	screen.message = run_install_message(shown, p.kb_done, p.kb_total, p.seconds_receiving, outage);
	return this;
}

void any_run_install::act()
{
	// Outside a running install the action is ignored.
	if (!running)
		return;
	switch (shown_button) {
	case button::check_again: look_now = true; break;
	case button::try_again: install_files_try_now(); break;
	case button::pause: install_files_pause(true); break;
	case button::resume: install_files_pause(false); break;
	case button::none: break;
	}
}
