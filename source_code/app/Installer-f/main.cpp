#include <cstdio>
#include <string>

#include "app/Installer-f/analytics/analytics_recorder.h"
#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/flows/menu/main_menu_existing_install_wizard.h"
#include "app/Installer-f/flows/scenery/add_remove_scenery_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/screens/ins_window.h"
#include "app/Installer-f/shell/RADAVI_init.h"
#include "app/Installer-f/shell/main_start.h"
#include "app/Installer-f/unattended/unattended_host.h"
#include "app/Installer-f/wizard/wizard_driver.h"
#include "core/platform/window/WIN_dpi_scale.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/settings/rate_limit_setting.h"
#include "core/base/log/log.h"
#include "core/shell/settings/stg.h"
#include "core/shell/shell/alert.h"
#include "engine/driver/install_lock.h"
#include "core/base/thread/main_thread.h"

int main(int argc, char** argv)
{
	// Code that only this thread may run checks against it (debug and sanitizer builds).
	main_thread_record();
	// First: an alert raised from here on, also by the command line, shows the shell's way.
	alert_install_shell();
	// --help, --version and the other immediate options print and exit before anything else
	// runs: no display is touched, no log written.
	cmdline.init_unix(argc, argv);
	const std::string misplaced = main_misplaced_path_problem(argc, argv);
	if (!misplaced.empty()) {
		std::fprintf(stderr, "Skyvane Installer: %s\n", misplaced.c_str());
		return 1;
	}
	float scale = 0;
	if (cmdline.has_option(opt_scale) && !WIN_parse_scale_option(cmdline.get_option(opt_scale), &scale)) {
		std::fprintf(stderr, "Skyvane Installer: --scale=%s: the display scale must be 1 or 2.\n",
		             cmdline.get_option(opt_scale).c_str());
		return 1;
	}
	WIN_set_scale_option(scale);
	int max_rate = 0;
	if (cmdline.has_option(opt_max_rate) && !UTL_parse_max_rate(cmdline.get_option(opt_max_rate).c_str(), &max_rate)) {
		std::fprintf(stderr, "Skyvane Installer: --max_rate=%s: the speed limit is a whole number of kilobytes a "
		                     "second (0 for none).\n",
		             cmdline.get_option(opt_max_rate).c_str());
		return 1;
	}
	main_dvd_self_launch();
	const bool wants_window = !cmdline.has_option(opt_unattended);
	const bool window_ok = wants_window && ins_window_display_available();
	if (window_ok)
		ins_window_install();
	RADAVI_init(argc, argv);
	if (wants_window && !window_ok) {
		std::fputs("Skyvane Installer: no display to open the installer window on; run with --unattended.\n", stderr);
		RADAVI_finishup(0);
		return 1;
	}

	unattended_options options;
	const bool unattended = RADAVI_is_unattended();
	if (unattended) {
		std::string problem;
		if (!unattended_read_options(options, problem)) {
			std::fprintf(stderr, "Skyvane Installer: %s\n", problem.c_str());
			RADAVI_finishup(1);
			return 1;
		}
	}

	start_decision decision = main_start_sequence(argc, argv);

	// The chosen wizard lives until the process ends; held in static storage so that it stays
	// reachable to the end (a leak checker then sees it as kept, not lost).
	static wizard_collection* wizard = nullptr;
	if (decision.kind == start_wizard_update)
		wizard = new net_update_wizard(decision.path, nullptr, 0);
	if (decision.kind == start_wizard_full_install)
		wizard = new full_install_wizard(nullptr, 0);
	if (decision.kind == start_wizard_scenery)
		wizard = new add_remove_scenery_wizard(decision.path, decision.force_update, nullptr);
	if (decision.kind == start_wizard_menu_existing)
		wizard = new main_menu_existing_install_wizard();
	if (decision.kind == start_wizard_menu_brand_new)
		wizard = new main_menu_brand_new_wizard();

	// Nothing is sent before consent is known: the option unattended, else an earlier answer
	// stored in the installation named at start; otherwise the licence step's box decides.
	stg.send_analytics = ins_analytics_consent_at_start(unattended, options.send_analytics, decision.path);
	main_set_analytics_hook(ins_analytics_start);
	main_after_wizard_built();
	int status = 0;
	if (unattended) {
		status = unattended_run(wizard->steps.front(), options);
	} else {
		// The window lives until the process ends.
		ins_window_show_main(wizard->steps.front());
		ins_window_run();
	}
	install_lock_release();
	RADAVI_finishup(1);
	return status;
}
