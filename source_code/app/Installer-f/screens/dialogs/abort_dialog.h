#pragma once
// The two-choice question with a long explanation for each choice: cancel an install in
// progress, go on after an install error, a very large download. The continue choice is the
// upper row and the safe answer.
#include <string>

#include "app/Installer-f/screens/dialogs/question_dialog.h"

class abort_dialog : public question_dialog {
public:
	enum { cmd_abort = 0, cmd_continue = 1 };

	// Every text already translated.
	abort_dialog(const std::string& title, const std::string& message, const std::string& abort_label,
	             const std::string& abort_detail, const std::string& continue_label,
	             const std::string& continue_detail);
	void btn_command_received(int command) override;

	bool abort = false;

protected:
	bool is_command(int id) const override { return id == cmd_abort || id == cmd_continue; }
};
