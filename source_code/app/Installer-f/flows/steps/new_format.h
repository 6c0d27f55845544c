#pragma once
// The step taken when the server list or a manifest is in a newer format than this installer
// reads (the readers answer ins_read_new_format): tell the user, open the vendor's page of the
// newest installer with the desktop's browser (WIN_open_url), end the run.
#include <string>

void new_format(int is_demo);

// Seam: quitting defaults to ending the main loop.
typedef void (*new_format_quit_fn_t)();
extern new_format_quit_fn_t new_format_quit_fn;

// A host without a window (nobody reads the alert or sees a browser) reports the notice in
// words before the quit instead of opening the page: the notice's first line and the page's
// address. None by default.
typedef void (*new_format_report_fn_t)(const std::string& notice, const std::string& url);
extern new_format_report_fn_t new_format_report_fn;
