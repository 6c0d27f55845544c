/*
 * Takes the installation lock on dest_dir_path; when another process holds it, the wizard gets the
 * error code and a text naming the folder in native form, and the person sees a warning unless the
 * run is unattended. release_installation lets the lock go.
 */
#include "app/Installer-f/flows/steps/claim_installation.h"

#include "app/Installer-f/shell/RADAVI_init.h"
#include "core/base/files/paths.h"
#include "core/base/thread/THREAD_alert.h"
#include "core/shell/text/translate.h"
#include "engine/driver/install_lock.h"
#include "engine/plan/install_dest.h"

bool claim_installation(wizard_collection* owner)
{
	const err_code_t err = install_lock_take(dest_dir_path);
	if (err == 0)
		return true;
	// Only this display copy gets native separators; the lock itself was taken with dest_dir_path
	// unchanged.
	std::string shown = dest_dir_path;
	set_path_to_os_native_dirchars(shown);
	owner->error_code = err;
	owner->error_text = error_str_file(err, shown);
	// Unattended, the final step prints the error; nobody would read an alert.
	if (!RADAVI_is_unattended())
		RADAVI_alert(tr("Another installer is updating this copy of Skyvane."), shown,
		             tr("Please wait until it has finished, then try again."), "", alert_mode_warning);
	return false;
}

void release_installation() { install_lock_release(); }
