#pragma once
// The window side of the shell: the display and drawing set-up, the main window, the interface
// frame that the main loop runs, and the GUI-only frame of modal loops. Unattended runs never
// install it.

// Gives RADAVI_init its display steps and the main loop its frame work; call before RADAVI_init.
void ins_window_install();
// Whether a display can be opened at all.
bool ins_window_display_available();
// Creates the Installer window around the first step and makes it fill the main window.
class wizard_func;
class ins_ui_main;
ins_ui_main* ins_window_show_main(wizard_func* first_step);
// Runs the main loop until quit.
void ins_window_run();

// Steps 2 and 3 of the interface frame: widgets, layout and drawing into the main window.
void ins_window_frame();

// One frame of the interface only (no wizard loop turn beyond one event), for modal loops.
void run_gui_and_nothing_else_one_frame();

// The logical bounds of the main window (left, bottom, right, top).
void ins_window_bounds(int out[4]);
