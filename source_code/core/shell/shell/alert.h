#pragma once
// The system-wide way to tell the user of a warning or a fatal error: RADAVI_alert raises one
// (core/base/thread/THREAD_alert.h, what the floors below the shell include); the shell shows it here.
#include "core/base/thread/THREAD_alert.h"

#include <string>

// Alerts raised from now on, anywhere, show the shell's way (the seams below, the log, quitting).
// Every program calls it first thing in main; until then the thread kit prints them on stderr.
void alert_install_shell();

// The main loop calls this once per frame: every alert other threads raised since the last
// call is raised here, on the main thread, in order (a fatal one quits after it is read).
void alert_raise_queued();

// Seams filled by the layers above: the modal alert of the toolkit (returns false when it cannot
// show one, so the platform alert is used), the platform's standard alert, and quitting.
typedef bool (*alert_gui_fn)(const std::string lines[4], RADAVI_alert_mode_t mode, const std::string& location);
typedef void (*alert_standard_fn)(const std::string& text);
typedef void (*alert_quit_fn)();
void alert_set_gui(alert_gui_fn fn);
void alert_set_standard(alert_standard_fn fn);
void alert_set_quit(alert_quit_fn fn);

// Replaces quitting after a fatal alert (tests, fuzzing harnesses). The alert is logged, then fn
// runs; fn may throw to unwind to its caller, and when it returns the alert returns too.
typedef void (*alert_fatal_fn)(const std::string lines[4], RADAVI_alert_mode_t mode, const std::string& location);
void alert_set_fatal(alert_fatal_fn fn);
