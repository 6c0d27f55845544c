#pragma once
// "FILE CHANGES DETECTED": asked by the install plan about a file the user changed that the
// install would overwrite or delete. Keeping the old file is the safe answer. The check box
// "Do this for all files in this directory" is file_modified_apply_to_all and keeps its value
// from one dialog to the next.
#include <string>

#include "app/Installer-f/screens/dialogs/question_dialog.h"
#include "engine/plan/file_conflict_seam.h"

class file_modified_dialog : public question_dialog {
public:
	enum { id_apply_to_all = 10 };

	file_modified_dialog(const std::string& path, bool is_delete);
	// Buttons are file_conflict_replace, file_conflict_keep and file_conflict_cancel.
	void btn_command_received(int command) override;
	// The centred window's secondary button sits in a squisher that opens on this value.
	float get_control_value(int id) override { return id == file_conflict_keep ? 1.0f : 0.0f; }

	// The button pressed; with the check box it makes the plan's answer (file_modified_answered).
	int pressed = file_conflict_keep;

protected:
	bool is_command(int id) const override
	{
		return id == file_conflict_replace || id == file_conflict_keep || id == file_conflict_cancel;
	}
};
