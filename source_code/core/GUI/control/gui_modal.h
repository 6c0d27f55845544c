#pragma once
// The modal pattern of dialogs that must be answered before the caller goes on: the dialog
// becomes the root controller without deactivating the old one, GUI-only frames run until it
// is done, and the old root comes back without being reactivated. Main thread only.
#include <utility>

class gui_synchronous_widget_controller;
class gui_widget_controller;

// One GUI-only frame (the shell's run_gui_and_nothing_else_one_frame).
typedef void (*gui_modal_frame_fn)();
void gui_set_modal_frame(gui_modal_frame_fn fn);

// Runs the dialog until is_done(); null frame function: returns at once.
void gui_run_modal(gui_synchronous_widget_controller* dialog);

// Puts back the window number, the window offset and the root controller a modal loop took.
void restore_from_modal_state(int window_state, const std::pair<float, float>& window_xy, gui_widget_controller* root);
