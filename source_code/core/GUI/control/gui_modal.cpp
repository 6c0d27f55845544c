#include "core/GUI/control/gui_modal.h"

#include <chrono>
#include <thread>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/base/thread/main_thread.h"

namespace {
gui_modal_frame_fn s_frame = nullptr;
}

void gui_set_modal_frame(gui_modal_frame_fn fn) { s_frame = fn; }

void restore_from_modal_state(int window_state, const std::pair<float, float>& xy, gui_widget_controller* root)
{
	// start_win places the logical area afresh; the offset the loop cleared goes back after it.
	wins.start_win(window_state, wmgr_loop_exit);
	wins.offset_x = static_cast<int>(xy.first);
	wins.offset_y = static_cast<int>(xy.second);
	gui_widget_controller::set_root_controller(root, tight_loop_exit);
}

void gui_run_modal(gui_synchronous_widget_controller* dialog)
{
	SKY_ASSERT_MAIN_THREAD();
	if (!s_frame || !dialog)
		return;
	const int number = wins.number;
	gui_widget_controller* old_root = gui_widget_controller::get_root_controller();
	gui_widget_controller::set_root_controller(dialog, tight_loop_enter);
	const std::pair<float, float> xy(static_cast<float>(wins.offset_x), static_cast<float>(wins.offset_y));
	clear_win_xy();
	// Paced like the main loop: a question left open must not take a whole core from the
	// install working behind it.
	const auto frame_length = std::chrono::milliseconds(33);
	while (!dialog->is_done()) {
		const auto start = std::chrono::steady_clock::now();
		s_frame();
		std::this_thread::sleep_until(start + frame_length);
	}
	restore_from_modal_state(number, xy, old_root);
}
