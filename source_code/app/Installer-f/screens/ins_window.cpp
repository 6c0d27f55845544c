#include "app/Installer-f/screens/ins_window.h"

#include <algorithm>

#include "app/Installer-f/screens/dialogs/ins_dialogs.h"
#include "app/Installer-f/screens/bodies/ins_step_bodies.h"
#include "app/Installer-f/screens/ins_loading.h"
#include "app/Installer-f/screens/ins_ui_main.h"
#include "app/Installer-f/screens/ins_ui_settings.h"
#include "app/Installer-f/shell/RADAVI_init.h"
#include "app/Installer-f/shell/RADAVI_loop.h"
#include "core/GUI/control/gui_modal.h"
#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/help/help_class.h"
#include "core/GUI/bridge/gui_wmgr_bridge.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "app/Installer-f/screens/shell/radavi_alert_wc.h"
#include "core/GUI/tree/gui_redraw.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/gl/OGL_platform_hooks.h"
#include "core/OGL/tex/tman_class.h"
#include "core/platform/input/WIN_cursor.h"
#include "core/platform/input/keys_class.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/window/WIN_dpi_scale.h"
#include "core/platform/window/WIN_monitors.h"
#include "core/platform/window/WIN_window.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/platform/wmgr/wmgr_positions.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/base/log/log.h"
#include "core/shell/shell/RADAVI_shell.h"

namespace {
const int k_first_w = 800, k_first_h = 600;

void set_display()
{
	OGL_install_platform_hooks();
	gui_install_wmgr_hooks();
	WIN_set_app_deleate(WIN_default_app_delegate());
	keys.keys_io(0);
}

// Centred on the screen the pilot is looking at: the one that holds the pointer. The display
// scale q applies when that screen holds the scaled window with room to spare; the window is then
// q times the logical size in device pixels.
void first_bounds(int bounds[4], float* q)
{
	int left = 0, top = 0, width = 0, height = 0;
	UTL_get_monitor_res(UTL_monitor_under_pointer(), &left, &top, &width, &height, nullptr, nullptr);
	*q = wmgr_startup_scale(width, height, WIN_get_os_dpi_scale());
	const int w = static_cast<int>(k_first_w * *q), h = static_cast<int>(k_first_h * *q);
	bounds[0] = left + std::max(0, (width - w) / 2);
	bounds[1] = top + std::max(0, (height - h) / 2);
	bounds[2] = bounds[0] + w;
	bounds[3] = bounds[1] + h;
}

void open_main_window()
{
	int bounds[4];
	float q = 1;
	first_bounds(bounds, &q);
	// Before the window and anything drawn: fonts and images are made for the scale in force.
	wmgr_set_backing_scale(q);
	skyvane_window* w = wmgr_create_new_window(wmgr_mode_window, wmgr_usage_normal_visuals, bounds, 0, nullptr, 0,
	                                           static_cast<int>(640 * q), static_cast<int>(480 * q), 1);
	if (!w)
		return;  // the window layer has raised its fatal alert
	TEX_init();
	// 1 MB of vertices (4 floats each) and 16384 indices; each flush re-specifies the whole
	// buffer, so a larger one costs the software renderer a clear of it every frame.
	OGL_main_draw_context()->init(1048576 / 16, 16384);
	g_window_mgr = new gui_floating_window_mgr();
	wins.start_win(0, wmgr_loop_none);
	prep_gui_radavi_alerts();
	skyvane_log_write(log_info, "GUI", "Main window open: %d x %d at scale %g", w->pixel_size[0], w->pixel_size[1],
	                  wmgr_get_backing_scale());
}

void widgets_frame() { ins_window_frame(); }

// The main loop's frame: the widgets, then help tips (not shown during a modal loop's frames).
void app_frame()
{
	ins_window_frame();
	help.mouse_help_per_wind(wins.number);
}
}  // namespace

void ins_window_frame()
{
	skyvane_window* main = wmgr_get_main_window();
	if (!main)
		return;
	// Whatever the window was told may change what it shows.
	static unsigned long events_seen = 0;
	if (WIN_events_dispatched() != events_seen) {
		events_seen = WIN_events_dispatched();
		gui_redraw_next_frame();
	}
	int b[4];
	ins_window_bounds(b);
	gui_widget_controller::begin_widgets_per_frame(b);
	// A window at rest skips drawing and swapping; its context stays current from the last
	// frame that drew.
	gui_widget_controller* root = gui_widget_controller::get_root_controller();
	const bool draw = gui_redraw_take(root ? root->get_root_widget() : nullptr);
	if (draw) {
		wmgr_window_begin_render(main, true);
		ins_window_bounds(b);
		gui_widget_controller::monitor_widgets_per_frame(b, b);
	}
	gui_widget_controller::end_widgets_per_frame();
	if (draw)
		wmgr_window_end_render(main, true);
}

void ins_window_bounds(int out[4])
{
	// Logical units: the main window's place on the desktop.
	out[0] = out[1] = out[2] = out[3] = 0;
	wmgr_window_get_global_bounds(wmgr_get_main_window(), out);
}

bool ins_window_display_available() { return WIN_video_available(); }

void ins_window_install()
{
	RADAVI_display_hooks h;
	h.set_display = set_display;
	h.open_main_window = open_main_window;
	h.show_init = plot_init_lights_v11;
	RADAVI_set_display_hooks(h);
	APP_set_frame_work(app_frame);
	gui_set_modal_frame(run_gui_and_nothing_else_one_frame);
	ins_dialogs_install();
	ins_ui_settings_install();
	ins_step_bodies_install();
}

ins_ui_main* ins_window_show_main(wizard_func* first_step)
{
	auto* ui = new ins_ui_main(first_step);
	if (!g_window_mgr)
		return ui;
	g_window_mgr->create_window(ui, 0, window_style_none, true);
	g_window_mgr->set_window_positioning_mode(ui, pos_mode_desktop, -1);
	// Return and Escape reach the window through the focus chain.
	ui->try_take_focus();
	return ui;
}

void ins_window_run() { WIN_run_app(RADAVI_pre_event_proc, RADAVI_post_event_proc); }

void run_gui_and_nothing_else_one_frame()
{
	int shown = 0;
	while (!WIN_cursor_is_visible() && shown < 100) {
		WIN_show_cursor();
		++shown;
	}
	gui_widget_controller::running_gui_in_hacked_mode = true;
	gui_widget_controller::disable_garbage_collection();
	widgets_frame();
	// One event and the run loop, without a second interface frame.
	WIN_event_loop_once(RADAVI_pre_event_proc, nullptr);
	gui_widget_controller::reenable_garbage_collection();
	gui_widget_controller::running_gui_in_hacked_mode = false;
	while (shown-- > 0)
		WIN_hide_cursor();
}
