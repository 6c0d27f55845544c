// Frame time and CPU use of the installer's idle brand-new menu at 30 frames a second, beside
// the floor: a bare window loop that only clears and swaps at the same pace. Run under a display
// (bench/window_bench.sh starts Xvfb with Mesa's software renderer).
//
//   bench_window [--seconds=N]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/screens/ins_window.h"
#include "app/Installer-f/shell/RADAVI_init.h"
#include "app/Installer-f/shell/RADAVI_loop.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_platform_hooks.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/window/WIN_window.h"
#include "core/ui/shell/RADAVI_shell.h"
#include "core/ui/shell/app_clock.h"

namespace {

double cpu_seconds()
{
	rusage u{};
	getrusage(RUSAGE_SELF, &u);
	return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct figures {
	int frames = 0;
	double work = 0, worst = 0;  // seconds of frame work (drawing and swap), without the pacing sleep
	double wall = 0, cpu = 0;
};

void print(const char* what, const figures& f)
{
	std::printf("%-34s %6d frames  %6.2f fps  frame %6.3f ms mean %7.3f ms worst  CPU %5.1f %% of one core\n", what,
	            f.frames, f.frames / f.wall, 1000 * f.work / f.frames, 1000 * f.worst, 100 * f.cpu / f.wall);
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
	WIN_ogl_window_destroy(win);
	return f;
}

figures menu_loop(int argc, char** argv, double seconds)
{
	ins_window_install();
	RADAVI_init(argc, argv);
	auto* wizard = new main_menu_brand_new_wizard();
	ins_window_show_main(wizard->steps.front());
	// Warm up: glyphs, images and the first layout.
	for (int i = 0; i < 10; ++i)
		WIN_event_loop_once(RADAVI_pre_event_proc, RADAVI_post_event_proc);
	APP_set_frame_work(nullptr);
	return paced(seconds, [] {
		WIN_event_loop_once(RADAVI_pre_event_proc, RADAVI_post_event_proc);
		ins_window_frame();
	});
}

}  // namespace

int main(int argc, char** argv)
{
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
	const figures menu = menu_loop(static_cast<int>(args.size()), args.data(), seconds);
	print("floor: bare window, clear + swap", floor);
	print("installer: idle brand-new menu", menu);
	RADAVI_finishup(0);
	return 0;
}
