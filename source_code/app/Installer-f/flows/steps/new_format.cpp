/*
 * Tells the user the installer is too old for a newer file format, then either hands the notice
 * and the newest installer's page to a windowless host's report function or opens that page in the
 * browser, and then calls the quit function. Both functions are swappable globals, so a host
 * changes the ending without editing this step.
 */
#include "app/Installer-f/flows/steps/new_format.h"

#include "engine/product/vendor_hosts.h"
#include "core/platform/system/WIN_open_url.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/shell/alert.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"

namespace {

// The default quit only sets sim_is_done; it does not leave at once.
void end_main_loop() { sim_is_done = true; }

}  // namespace

new_format_quit_fn_t new_format_quit_fn = end_main_loop;
new_format_report_fn_t new_format_report_fn = nullptr;

void new_format(int is_demo)
{
	const std::string notice =
	    UTL_translate_string(is_demo ? "This demo installer is too old; a newer one is available for download from "
	                          : "This installer is too old; a newer one is available for download from ") +
	    vendor_site_name() + ".";
	RADAVI_alert(notice, "", UTL_translate_string("Click the button below to get the newest installer."),
	             UTL_translate_string("[ Download Now ]"), alert_mode_warning);
	const std::string url = vendor_page_url(VENDOR_PAGE_NEW_INSTALLER);
	if (new_format_report_fn) {
		skyvane_log_write(log_info, "SYS", "Installer too old for the file format; the newest one is at %s",
		                  url.c_str());
		new_format_report_fn(notice, url);
	} else {
		skyvane_log_write(log_info, "SYS", "Installer too old for the file format; opening %s", url.c_str());
		WIN_open_url(url.c_str());
	}
	if (new_format_quit_fn)
		new_format_quit_fn();
}
