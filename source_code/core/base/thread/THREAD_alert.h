#pragma once
// Raising an alert, from any floor and any thread. Off the main thread the alert is queued for it
// (THREAD_send_exception); on the main thread it goes to what shows alerts, which the application
// shell installs (core/shell/shell/alert.h): the floors below the shell only raise.
#include <string>

enum RADAVI_alert_mode_t {
	alert_mode_lang = 0,      // the language choice
	alert_mode_warning = 1,   // continue after the user has read it
	alert_mode_fatal = 2,     // quit cleanly
	alert_mode_fatal_loc = 3  // fatal with location, exit status 1
};

// An alert raised off the main thread, carried to it.
struct exce_class {
	std::string msg1, msg2, msg3, msg4;
	std::string file;
	int line = 0;
	int mode = 0;
};

void __RADAVI_alert(const std::string& line1, const std::string& line2, const std::string& line3,
                    const std::string& line4, RADAVI_alert_mode_t mode, const char* file, int line);

#define RADAVI_alert(l1, l2, l3, l4, mode) __RADAVI_alert((l1), (l2), (l3), (l4), (mode), __FILE__, __LINE__)

// Shows an alert on the main thread (and quits after a fatal one). Until one is installed, or
// with null, the four lines go to stderr and a fatal alert exits as the shell's does.
typedef void (*alert_show_fn)(const std::string lines[4], RADAVI_alert_mode_t mode, const char* file, int line);
void alert_set_show(alert_show_fn fn);
