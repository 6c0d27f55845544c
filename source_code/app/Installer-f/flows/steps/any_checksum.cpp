/*
 * Runs the scan of the destination folder as a wizard step and holds two helpers shared with other
 * steps. open claims a folder that already exists and sets the install filter from the config. go
 * then calls checksum_directory once per frame from scan_position and routes on its result: on to
 * the next step, to the final step with the error, or stays for another slice. close stops a scan
 * left unfinished. scan_error_text formats a failure, and scan_new_destination runs a whole scan
 * in one call.
 */
#include "app/Installer-f/flows/steps/any_checksum.h"

#include <sched.h>

#include "app/Installer-f/flows/steps/claim_installation.h"
#include "engine/scan/checksum_directory.h"
#include "engine/plan/install_dest.h"
#include "engine/plan/install_filter.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/base/files/file_ops.h"
#include "core/base/files/paths.h"
#include "engine/product/sim_info.h"
#include "core/base/log/log.h"
#include "core/shell/text/translate.h"

any_checksum::any_checksum(wizard_collection* owner, const any_checksum_config& config, const any_checksum_msgs& msgs)
    : wizard_func(owner, UTL_translate_string("Scan Existing Files"), "Scan Existing Files"), config(config), msgs(msgs)
{
}

wizard_func* any_checksum::open()
{
	// Each visit starts the scan again from the first file.
	scan_position = 0;
	running = 0;
	// A folder not made yet holds nothing to scan: the install step takes the lock before making it.
	if (dir_exists(dest_dir_path) && !claim_installation(owner))
		return owner->final_step();
	set_install_filter(config.want_sim, config.want_scenery, config.want_extras);
	return this;
}

void any_checksum::close()
{
	// Only a scan left unfinished, by Back or a cancel, still needs stopping; success and failure
	// clear running themselves.
	if (running)
		checksum_directory_kill();
	running = 0;
}

wizard_func* any_checksum::go(wizard_screen& screen)
{
	std::string folder = dest_dir_path;
	set_path_to_os_native_dirchars(folder);
	screen.title = msgs.title;
	screen.message = UTL_string_sub(msgs.scanning, folder);
	screen.back_step = owner->prev_for_step(this);
	screen.next_step = wiz_target_none;

	running = 1;
	float progress = 0;
	// 1 means the scan is complete and 2 that it failed; any other value keeps this step on screen
	// for another slice next frame.
	const int r = checksum_directory(scan_position, config.scan_mode, progress);
	if (r == 1) {
		running = 0;
		return owner->next_for_step(this);
	}
	if (r == 2) {
		std::string path;
		const err_code_t err = static_cast<err_code_t>(checksum_get_error(path));
		owner->error_code = err;
		owner->error_text = scan_error_text(err, path);
		checksum_directory_kill();
		running = 0;
		return owner->final_step();
	}
	screen.progress_text = UTL_string_sub(UTL_translate_string("Scanning %1:number% of %2:total% files."),
	                                      std::to_string(scan_position), std::to_string(sim_info.files.size()));
	screen.progress = progress;
	return this;
}

std::string scan_error_text(err_code_t err, const std::string& path)
{
	const std::string named = error_str_file(err, path);
	// When error_str_file already worked the path into its text, that text differs from the bare
	// error and is returned as it is; otherwise the path is appended, so path "/x/b.txt" gives
	// "<error text>: /x/b.txt".
	if (path.empty() || named != error_str(err))
		return named;
	return named + ": " + path;
}

bool scan_new_destination(err_code_t& err, std::string& path)
{
	int next = 0;
	float progress = 0;
	int r;
	// No frame loop drives this call, so it loops until the scan ends and yields the processor
	// between slices.
	while ((r = checksum_directory(next, 0, progress)) == 0)
		sched_yield();
	if (r != 2)
		return true;
	err = static_cast<err_code_t>(checksum_get_error(path));
	skyvane_log_write(log_error, "INS", "Scanning the new destination %s failed at %s: %s", dest_dir_path.c_str(),
	                  path.c_str(), error_str(err).c_str());
	checksum_directory_kill();
	return false;
}
