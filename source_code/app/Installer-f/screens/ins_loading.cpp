/*
 * Shows one frame of the loading screen by making it the root controller, running a single
 * interface-only frame, and then restoring the window number, offset and former root.
 */
#include "app/Installer-f/screens/ins_loading.h"

#include <utility>

#include "app/Installer-f/screens/ins_window.h"
#include "core/GUI/control/gui_modal.h"
#include "core/GUI/control/gui_widget_controller.h"
#include "app/Installer-f/screens/shell/ui_screen_loading.h"
#include "core/platform/wmgr/wmgr_wins.h"

void plot_init_lights_v11(const char* text, float fraction)
{
	// Lives until the process ends; shown only during these calls.
	static ui_screen_loading* s_loading = new ui_screen_loading(false);
	s_loading->update(text, fraction);
	// Window number and offset are saved before clear_win_xy so restore_from_modal_state can put
	// them back.
	const int number = wins.number;
	const std::pair<float, float> xy(static_cast<float>(wins.offset_x), static_cast<float>(wins.offset_y));
	gui_widget_controller* old_root = gui_widget_controller::get_root_controller();
	gui_widget_controller::set_root_controller(s_loading, tight_loop_enter);
	clear_win_xy();
	run_gui_and_nothing_else_one_frame();
	restore_from_modal_state(number, xy, old_root);
}
