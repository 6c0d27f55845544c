#pragma once
// A chooser for one folder, run as a child process: zenity, else kdialog.
#include <sys/types.h>

#include <string>

// The chooser as a child process that the caller polls once a frame, so the window keeps
// drawing while it is open. The window's keys and clicks are dropped meanwhile, never queued
// for after it (WIN_hold_input).
class WIN_folder_chooser {
public:
	WIN_folder_chooser() = default;
	~WIN_folder_chooser();  // one still open is closed
	WIN_folder_chooser(const WIN_folder_chooser&) = delete;
	WIN_folder_chooser& operator=(const WIN_folder_chooser&) = delete;

	// Opens it; false when no chooser is installed or it could not start (logged). initial_folder
	// as for WIN_pick_folder.
	bool start(const char* title, const char* initial_folder);
	bool running() const { return pid_ > 0; }
	// Never waits. True once, when the chooser has ended: answer() is then the chosen local
	// folder, or empty when it was cancelled or the answer is not an existing local folder.
	bool poll();
	const std::string& answer() const { return answer_; }

private:
	void end(int status);
	pid_t pid_ = -1;
	int out_fd_ = -1;
	std::string out_;
	std::string answer_;
};

// The same, waiting for the answer. Returns a malloc'ed local path (the caller frees it), or null when the user cancels, the
// answer is not an existing local folder, or no chooser is installed. initial_folder, when
// given, is a "file://" URL (or an absolute path) of the folder shown first. The desktop
// choosers have no place for message and prompt; they are kept for the callers' sake.
char* WIN_pick_folder(const char* title, const char* message, const char* prompt, const char* initial_folder);

// The chooser WIN_pick_folder would run ("zenity" or "kdialog"), or null when neither is
// installed, so a caller can tell that apart from a cancelled choice.
const char* WIN_folder_chooser_name();
