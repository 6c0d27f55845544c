/*
 * Shows alerts the shell's way. alert_install_shell hands show_alert to the thread kit, and
 * alert_raise_queued replays alerts queued by other threads through __RADAVI_alert on the main
 * thread. Each alert goes to the fatal seam, or is only logged when alerts are off, or is shown by
 * the toolkit seam with the platform seam as fallback and then boxed in the log. The seams are
 * file-level pointers set by the layers above. g_showing marks an alert on screen, so a nested one
 * falls back to the standard seam and ends the process.
 */
#include "core/shell/shell/alert.h"
#include "core/base/thread/THREAD_kit.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/base/log/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
void print_standard_alert(const std::string& text) { fprintf(stderr, "%s\n", text.c_str()); }

alert_gui_fn g_gui = nullptr;
alert_standard_fn g_standard = print_standard_alert;
alert_quit_fn g_quit = nullptr;
alert_fatal_fn g_fatal = nullptr;
std::atomic<bool> g_showing{false};

// Keeps only the leaf after the last '/': "a/b/alert.cpp" and 42 give "(alert.cpp:42)", and a null
// file gives "(:42)".
std::string location_text(const char* file, int line)
{
	std::string f = file ? file : "";
	std::string::size_type slash = f.find_last_of('/');
	if (slash != std::string::npos)
		f.erase(0, slash + 1);
	return "(" + f + ":" + std::to_string(line) + ")";
}

// Frames the four lines and the location between two rules of '+' and 79 dashes at error level,
// then flushes so the box reaches the log even if the process exits next.
void log_box(const std::string lines[4], const std::string& location)
{
	const std::string rule = "+" + std::string(79, '-');
	skyvane_log_write(log_error, "SYS", "%s", rule.c_str());
	for (int i = 0; i < 4; ++i)
		skyvane_log_write(log_error, "SYS", "| %s", lines[i].c_str());
	skyvane_log_write(log_error, "SYS", "| %s", location.c_str());
	skyvane_log_write(log_error, "SYS", "%s", rule.c_str());
	skyvane_log_flush();
}
}  // namespace

void alert_raise_queued()
{
	// Only the main thread drains the queue; other threads, and calls made before the thread kit
	// starts, return without touching it.
	if (!THREAD_is_inited() || !THREAD_is_main_thread())
		return;
	for (const exce_class& e : THREAD_take_exceptions())
		__RADAVI_alert(e.msg1, e.msg2, e.msg3, e.msg4, static_cast<RADAVI_alert_mode_t>(e.mode), e.file.c_str(), e.line);
}

void alert_set_gui(alert_gui_fn fn) { g_gui = fn; }
// A null seam restores printing on stderr, so g_standard is never null when show_alert calls it.
void alert_set_standard(alert_standard_fn fn) { g_standard = fn ? fn : print_standard_alert; }
void alert_set_quit(alert_quit_fn fn) { g_quit = fn; }
void alert_set_fatal(alert_fatal_fn fn) { g_fatal = fn; }

namespace {
void show_alert(const std::string lines[4], RADAVI_alert_mode_t mode, const char* file, int line)
{
	const std::string location = location_text(file, line);
	const bool fatal = mode == alert_mode_fatal || mode == alert_mode_fatal_loc;

	// The fatal seam takes precedence over no_alerts and over quitting: the alert is logged, and
	// control returns to the raiser unless the seam throws.
	if (fatal && g_fatal) {
		log_box(lines, location);
		g_fatal(lines, mode, location);
		return;
	}

	// With alerts off nothing is shown, and any fatal alert exits with 1 whatever its mode.
	if (cmdline.no_alerts()) {
		log_box(lines, location);
		if (fatal)
			exit(1);
		return;
	}

	skyvane_log_flush();
	// exchange sets the flag and reports whether another alert was already being shown; only the
	// call that set it clears it again.
	const bool reentered = g_showing.exchange(true);
	const bool any_text = !(lines[0].empty() && lines[1].empty() && lines[2].empty() && lines[3].empty());
	// The toolkit's alert returns false when it cannot show one; the platform's takes over.
	bool shown = false;
	if (!reentered && g_gui)
		shown = !any_text || g_gui(lines, mode, location);
	if (!shown)
		g_standard(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3]);
	if (!reentered)
		g_showing.store(false);

	// Language alerts go unlogged unless they arrived nested.
	if (mode != alert_mode_lang || reentered)
		log_box(lines, location);
	skyvane_log_flush();
	if (fatal || reentered) {
		if (g_quit)
			g_quit();
		// fatal_loc and every nested alert exit with 1, plain fatal with 0; a nested non-fatal
		// alert also ends the process here.
		exit(mode == alert_mode_fatal_loc || reentered ? 1 : 0);
	}
}
}  // namespace

void alert_install_shell() { alert_set_show(show_alert); }
