// Frame time and CPU use of the installer's idle brand-new menu at 30 frames a second, beside
// the floor: a bare window loop that only clears and swaps at the same pace; then a screen whose
// progress bar moves every frame, which must still draw 30 frames a second. Run under a display
// (bench/window_bench.sh starts Xvfb with Mesa's software renderer).
//
//   bench_window [--seconds=N]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/screens/ins_ui_main.h"
#include "app/Installer-f/screens/ins_window.h"
#include "app/Installer-f/shell/RADAVI_init.h"
#include "app/Installer-f/shell/RADAVI_loop.h"
#include "app/Installer-f/wizard/wizard_collection.h"
#include "app/Installer-f/wizard/wizard_func.h"
#include "app/Installer-f/wizard/wizard_screen.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_redraw.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_platform_hooks.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/window/WIN_window.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "core/shell/shell/app_clock.h"
#include "core/shell/shell/alert.h"

namespace {

double cpu_seconds()
{
	rusage u{};
	getrusage(RUSAGE_SELF, &u);
	return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct figures {
	int frames = 0;
	long drawn = 0;  // frames that drew and swapped (every frame of the floor)
	double work = 0, worst = 0;  // seconds of frame work (drawing and swap), without the pacing sleep
	double wall = 0, cpu = 0;
};

void print(const char* what, const figures& f)
{
	std::printf("%-34s %6d frames  %6.2f fps  drawn %6.2f fps  frame %6.3f ms mean %7.3f ms worst  CPU %5.1f %% of one "
	            "core\n",
	            what, f.frames, f.frames / f.wall, f.drawn / f.wall, 1000 * f.work / f.frames, 1000 * f.worst,
	            100 * f.cpu / f.wall);
}

// Paced to 30 frames a second: after a frame whose work took under 0.03 s, sleep (0.033 - work).
template <class Work>
figures paced(double seconds, Work work)
{
	figures f;
	const double t_end = app_clock_now() + seconds;
	const double wall0 = app_clock_now(), cpu0 = cpu_seconds();
	double last = 0;
	while (app_clock_now() < t_end) {
		const int ms = APP_frame_sleep_ms(last);
		if (ms > 0)
			std::this_thread::sleep_for(std::chrono::milliseconds(ms));
		const double t0 = app_clock_now();
		work();
		const double dt = app_clock_now() - t0;
		last = dt;
		f.work += dt;
		if (f.frames > 5 && dt > f.worst)
			f.worst = dt;
		++f.frames;
	}
	f.wall = app_clock_now() - wall0;
	f.cpu = cpu_seconds() - cpu0;
	return f;
}

figures floor_loop(double seconds)
{
	OGL_install_platform_hooks();
	WIN_ogl_window* win = WIN_ogl_window_create(60, 60, 800, 600, 800, 600, win_style_titled, nullptr);
	if (!win)
		return figures();
	WIN_ogl_window_set_vsync(win, 0);
	OGL_init_context_state(0);
	figures f = paced(seconds, [&] {
		WIN_event_loop_once(nullptr, nullptr);
		OGL_clear_color_and_depth(0.15f, 0.2f, 0.25f, 1);
		WIN_ogl_window_swap(win);
	});
	f.drawn = f.frames;
	WIN_ogl_window_destroy(win);
	return f;
}

// A step whose progress bar moves on by itself, as an install's does.
class progress_step : public wizard_func {
public:
	explicit progress_step(wizard_collection* w) : wizard_func(w, "Installing", "bench_progress") {}
	wizard_func* go(wizard_screen& s) override
	{
		const double f = std::fmod(app_clock_now() / 20.0, 1.0);
		char text[32];
		std::snprintf(text, sizeof text, "%d%%", static_cast<int>(f * 100));
		s.title = "Installing";
		s.message = "Installing the simulator.";
		s.progress = static_cast<float>(0.01 + 0.98 * f);
		s.progress_text = text;
		return this;
	}
};

class progress_wizard : public wizard_collection {
public:
	progress_wizard() : wizard_collection(nullptr) { add_step(new progress_step(this)); }
};

// The main loop's turn and the window's frame, paced; counts the frames that drew.
figures window_loop(double seconds)
{
	// Warm up: glyphs, images and the first layout.
	for (int i = 0; i < 10; ++i) {
		WIN_event_loop_once(RADAVI_pre_event_proc, RADAVI_post_event_proc);
		ins_window_frame();
	}
	const long drawn0 = gui_redraw_drawn_count();
	figures f = paced(seconds, [] {
		WIN_event_loop_once(RADAVI_pre_event_proc, RADAVI_post_event_proc);
		ins_window_frame();
	});
	f.drawn = gui_redraw_drawn_count() - drawn0;
	return f;
}

// The installer's window on the brand-new menu, left alone; returns the shown window's content.
figures menu_loop(int argc, char** argv, double seconds, gui_widget_controller** shown)
{
	ins_window_install();
	RADAVI_init(argc, argv);
	// The loop below runs the window's frame itself, after each turn.
	APP_set_frame_work(nullptr);
	auto* wizard = new main_menu_brand_new_wizard();
	*shown = ins_window_show_main(wizard->steps.front());
	return window_loop(seconds);
}

// The same window on a step whose progress bar moves every frame.
figures progress_loop(double seconds, gui_widget_controller* menu)
{
	if (g_window_mgr && menu)
		g_window_mgr->destroy_window(menu, destroy_delete_content);
	auto* wizard = new progress_wizard();
	ins_window_show_main(wizard->steps.front());
	return window_loop(seconds);
}

}  // namespace

int main(int argc, char** argv)
{
	alert_install_shell();
	double seconds = 5;
	std::vector<char*> args = {argv[0]};
	for (int i = 1; i < argc; ++i) {
		if (!std::strncmp(argv[i], "--seconds=", 10))
			seconds = std::atof(argv[i] + 10);
		else
			args.push_back(argv[i]);
	}
	if (!WIN_video_available()) {
		std::fprintf(stderr, "bench_window: no display\n");
		return 1;
	}
	// No frame sleep inside the shell's own frame: the loop above paces both runs alike.
	APP_set_sleep([](int) {});
	const figures floor = floor_loop(seconds);
	gui_widget_controller* shown = nullptr;
	const figures menu = menu_loop(static_cast<int>(args.size()), args.data(), seconds, &shown);
	const figures progress = progress_loop(seconds, shown);
	print("floor: bare window, clear + swap", floor);
	print("installer: idle brand-new menu", menu);
	print("installer: running progress bar", progress);
	RADAVI_finishup(0);
	return 0;
}
