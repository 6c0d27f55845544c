#pragma once
// The installation lock as the flows use it: taken as soon as a flow knows the folder it will
// work on, before it scans, deletes or writes anything there; released by the flow's final step
// and at shutdown. Another installer working on the same folder ends this flow on its error
// screen, never touching that run's files.
#include "app/Installer-f/wizard/wizard_collection.h"

// Takes the lock for dest_dir_path. False when another process holds it: the wizard's error is
// set (its text names the folder), the window shows an alert, and the caller goes to the
// wizard's final step.
bool claim_installation(wizard_collection* owner);

// Lets the folder go at the end of a flow.
void release_installation();
