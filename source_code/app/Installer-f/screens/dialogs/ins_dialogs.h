#pragma once
// The window answers the install questions by asking the person: the abort question and the
// changed-file question become modal dialogs. Installed by the window, never by the unattended
// mode. Main thread only.

void ins_dialogs_install();
