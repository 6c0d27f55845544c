/*
 * Brings the installer up in a fixed order: the command line, the log and its path, system facts
 * for the log and network tags, threads, the default language, the display and main window through
 * hooks set beforehand, and network services. RADAVI_show_init reports progress through the
 * display hook once the window is open. When no fraction is given, it derives one from how many
 * steps have been reported. Helpers turn memory size and processor details into the summary values
 * stored in system_info.
 */
#include "app/Installer-f/shell/RADAVI_init.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Installer-f/shell/system_info.h"
#include "core/base/files/paths.h"
#include "core/base/files/xmap_class.h"
#include "core/sockets/UTL_http.h"
#include "core/base/thread/THREAD_kit.h"
#include "core/base/thread/UTL_stat.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/shell/alert.h"
#include "core/shell/settings/lang_setting.h"
#include "core/base/log/log.h"
#include "core/shell/shell/log_header.h"
#include "core/shell/shell/system_facts.h"
#include "core/shell/text/translate.h"
#include "core/shell/text/translate_load.h"
#include "engine/readers/dvd_directory_reader.h"

system_info_record system_info;

namespace {
RADAVI_display_hooks g_display;
bool g_window_open = false;
// Counts every RADAVI_show_init call, whether or not anything is shown.
int g_loading_counter = 0;

void strip_all(std::string& s, const std::string& what)
{
	for (std::string::size_type p; (p = s.find(what)) != std::string::npos;)
		s.erase(p, what.size());
}

void network_teardown() { UTL_http_shutdown(); }
}  // namespace

void RADAVI_set_display_hooks(const RADAVI_display_hooks& hooks) { g_display = hooks; }

bool RADAVI_is_unattended() { return cmdline.has_option(opt_unattended); }

int RADAVI_memory_class(int ram_mb)
{
	// Rounds RAM up to the next class in gigabytes: 5000 MB is above 4096 and at most 6144, so
	// class 6; anything over 131072 MB is class 128.
	static const int classes[] = {1, 2, 3, 4, 6, 8, 16, 32, 64, 128};
	for (int c : classes)
		if (ram_mb <= c * 1024)
			return c;
	return 128;
}

std::string RADAVI_processor_text(const std::string& brand_in, int cpu_mhz, int cores)
{
	std::string brand = brand_in;
	std::string::size_type at = brand.find('@');
	// The brand ends before the blank that precedes "@ 2.60GHz".
	if (at != std::string::npos)
		brand = brand.substr(0, at == 0 ? 0 : at - 1);
	strip_all(brand, "(R)");
	strip_all(brand, "(TM)");
	// Speed is shown as a 400 MHz band: 2600 MHz gives low = 2400 and the text "2.4-2.8".
	int low = cpu_mhz / 400 * 400;
	char speed[64];
	std::snprintf(speed, sizeof speed, "%0.1f-%0.1f", low / 1000.0, (low + 400) / 1000.0);
	char out[512];
	std::snprintf(out, sizeof out, "%s - Speed: %s GHz - Cores: %d", brand.c_str(), speed, cores);
	return out;
}

// Each step adds 1/18 of progress, kept between 0.02 and 0.9: step 9 gives 0.5, and step 20 gives
// 0.9.
float RADAVI_init_fraction(int counter) { return std::clamp(counter / 18.0f, 0.02f, 0.9f); }

void RADAVI_show_init(const char* text, float fraction)
{
	// The count rises before the window check, so steps taken before the window opens still
	// advance later fractions.
	++g_loading_counter;
	if (!g_window_open || !g_display.show_init)
		return;
	g_display.show_init(UTL_translate_string(text).c_str(),
	                    fraction < 0 ? RADAVI_init_fraction(g_loading_counter) : fraction);
}

void RADAVI_choose_default_language()
{
	translate_install_loader();
	dvd_limit_lang_fn = UTL_limit_lang;
	int lang = UTL_get_default_language();
	// A negative result means no translation matched; index 0 is used.
	if (lang < 0) {
		// English is always there: no alert, only a note for support.
		skyvane_log_write(log_info, "lang", "No translation matches --lang or the locale; the interface is in English.");
		lang = 0;
	}
	UTL_set_lang_index(lang);
}

void RADAVI_init(int argc, const char* const* argv)
{
	// The command line is parsed first because unattended mode and the log path both come from it.
	cmdline.init_unix(argc, argv);
	const bool unattended = RADAVI_is_unattended();

	// The Installer runs with an empty application folder; the folder is only looked up.
	std::string app_folder;
	get_OS_abs_path(os_dir_this_app, app_folder);

	skyvane_log_start();

	// Mount notices are polled by the main loop (RADAVI_pre_event_proc).

	long page = sysconf(_SC_PAGESIZE);
	// sysconf returns -1 on failure, and 4096 is used then.
	system_info.page_size = page > 0 ? static_cast<int>(page) : 4096;
	xmap_class::set_granularity(system_info.page_size);

	std::string log_path;
	if (cmdline.has_option(opt_log_path))
		log_path = cmdline.get_option(opt_log_path);
	else {
		get_OS_abs_path(os_dir_desktop, log_path);
		log_path += "Skyvane Installer Log.txt";
	}
	skyvane_log_open(log_path);  // a log that cannot be opened is silently lost
	// Translation dumps go beside the log, in everything up to and including the last '/', or in
	// an empty folder if the path has no '/'.
	translate_set_dump_folder(log_path.substr(0, log_path.rfind('/') + 1));

	system_facts facts = system_facts_read();
	system_info.memory_class = RADAVI_memory_class(facts.ram_mb);
	system_info.is_64bit = 1;
	system_info.case_sensitive = UTL_volume_is_case_sensitive(app_folder);
	system_info.processor = RADAVI_processor_text(facts.cpu_brand, facts.cpu_mhz, facts.cpu_count);
	system_info.system_version = UTL_http_platform_tag_for(facts.os_pretty_name);
	skyvane_log_write_header(app_folder);

	THREAD_init();
	RADAVI_choose_default_language();

	// Unattended runs skip the display and window hooks, so g_window_open stays false and no
	// progress is shown.
	if (!unattended && g_display.set_display)
		g_display.set_display();
	THREAD_make_workers();

	if (!unattended && g_display.open_main_window) {
		g_display.open_main_window();
		g_window_open = true;
	}

	// Read after RADAVI_choose_default_language has set the index.
	system_info.lang_index = UTL_get_lang_index();

	UTL_http_init();
	// Without network the run continues after a warning; the network teardown is registered only
	// when setup succeeded.
	if (!UTL_http_is_inited())
		RADAVI_alert(
		    "Skyvane could not initialize network services, probably because you are not connected to any network",
		    "You can still fly, but you will not be able to use multiplayer or other network features.", "", "",
		    alert_mode_warning);
	else
		RADAVI_add_teardown(network_teardown);

	RADAVI_show_init("Will initialize plugins.");
	UTL_stat::init_stats();
	UTL_translate_setup_for_lang();
	RADAVI_show_init("Starting application.");
}
