#pragma once
// One installer run per installation. Two runs on one folder (a timer's and a person's) would
// each clear the other's temporary files and download everything twice, so a run holds an
// exclusive, non-blocking flock on a file in the installation's download folder while it works
// there. The kernel drops the lock when the process ends, a crash too; nothing is ever waited
// for, and no other run's file is ever removed.
//
// The lock is the process's: one installation at a time, taken again at no cost. Child
// processes do not inherit it (O_CLOEXEC).
#include <string>

#include "core/base/errors/err_code.h"

// The lock file's name inside ins_spool_folder(dest). What clears that folder must keep it:
// removed while held, the next run would make a new file and take a lock of its own.
extern const char* const install_lock_file_name;

// dest: the installation folder, ending with "/". Makes dest and its download folder when
// missing (never through a link) and locks the file there. 0 when this process holds the lock
// for dest afterwards, or when the folder cannot hold a lock at all (read-only, no lock support,
// a link in the way: logged, the run goes on unlocked as before). Taking it again for the same
// folder returns 0; taking it for another folder releases the one held first. Refused with
// err_make(err_dom_ins, ins_err_install_busy), logged with the folder, while another process
// holds it.
err_code_t install_lock_take(const std::string& dest);

// Releases the lock held, if any, and removes its file (and the download folder when that
// leaves it empty).
void install_lock_release();

bool install_lock_held();
// The installation folder whose lock is held; empty when none.
std::string install_lock_folder();
