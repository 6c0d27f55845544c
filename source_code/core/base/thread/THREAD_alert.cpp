/*
 * Shows four-line alerts: on the main thread, or before threads exist, through a replaceable
 * function that defaults to stderr; from other threads, as an exception sent to be handled
 * elsewhere.
 */
#include "core/base/thread/THREAD_alert.h"

#include "core/base/thread/THREAD_kit.h"

#include <cstdio>
#include <cstdlib>

namespace {
void show_on_stderr(const std::string lines[4], RADAVI_alert_mode_t mode, const char*, int)
{
	fprintf(stderr, "%s\n%s\n%s\n%s\n", lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
	// Fatal modes exit after printing, with status 1 for fatal_loc and 0 for fatal.
	if (mode == alert_mode_fatal || mode == alert_mode_fatal_loc)
		exit(mode == alert_mode_fatal_loc ? 1 : 0);
}

// Constant-initialised, so it holds a function before any static initialiser raises an alert.
alert_show_fn g_show = show_on_stderr;
}  // namespace

// A null function restores the stderr default, so g_show is never null.
void alert_set_show(alert_show_fn fn) { g_show = fn ? fn : show_on_stderr; }

void __RADAVI_alert(const std::string& line1, const std::string& line2, const std::string& line3,
                    const std::string& line4, RADAVI_alert_mode_t mode, const char* file, int line)
{
	if (THREAD_is_inited() && !THREAD_is_main_thread()) {
		exce_class e;
		e.msg1 = line1;
		e.msg2 = line2;
		e.msg3 = line3;
		e.msg4 = line4;
		e.file = file ? file : "";
		e.line = line;
		e.mode = mode;
		THREAD_send_exception(e);
		return;
	}
	const std::string lines[4] = {line1, line2, line3, line4};
	g_show(lines, mode, file, line);
}
