/*
 * Reports monitors, their bounds and display modes through SDL video, and reports when a requested
 * mode is already the desktop mode. When SDL video is not initialised, the functions return
 * neutral values: one monitor, zero bounds and depth, monitor 0, no modes and 0. Pixel formats are
 * turned into depths so that modes can be compared by a single bit count.
 */
#include "core/platform/window/WIN_monitors.h"

#include <SDL2/SDL.h>

#include "core/base/log/log.h"

namespace {

bool video_up() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// An index outside the SDL display range falls back to display 0.
int display_for(int index)
{
	const int n = video_up() ? SDL_GetNumVideoDisplays() : 0;
	return (index >= 0 && index < n) ? index : 0;
}

}  // namespace

// Packed 24-bit formats are counted as 32 alongside the 8-bit-per-channel ones; 10-bit ARGB gives
// 30, and any format not listed gives 0.
int WIN_depth_of_pixel_format(uint32_t f)
{
	switch (f) {
	case SDL_PIXELFORMAT_ARGB2101010: return 30;
	case SDL_PIXELFORMAT_RGB888:
	case SDL_PIXELFORMAT_BGR888:
	case SDL_PIXELFORMAT_RGBX8888:
	case SDL_PIXELFORMAT_BGRX8888:
	case SDL_PIXELFORMAT_ARGB8888:
	case SDL_PIXELFORMAT_RGBA8888:
	case SDL_PIXELFORMAT_ABGR8888:
	case SDL_PIXELFORMAT_BGRA8888:
	case SDL_PIXELFORMAT_RGB24:
	case SDL_PIXELFORMAT_BGR24: return 32;
	case SDL_PIXELFORMAT_RGB555:
	case SDL_PIXELFORMAT_BGR555:
	case SDL_PIXELFORMAT_ARGB1555:
	case SDL_PIXELFORMAT_RGBA5551:
	case SDL_PIXELFORMAT_ABGR1555:
	case SDL_PIXELFORMAT_BGRA5551:
	case SDL_PIXELFORMAT_RGB565:
	case SDL_PIXELFORMAT_BGR565: return 16;
	case SDL_PIXELFORMAT_INDEX8: return 8;
	default: return 0;
	}
}

int UTL_count_monitors()
{
	const int n = video_up() ? SDL_GetNumVideoDisplays() : 0;
	// Never below 1, even when SDL reports no displays or has not started.
	return n > 0 ? n : 1;
}

void UTL_get_monitor_res(int index, int* left, int* top, int* width, int* height, int* depth, int* refresh)
{
	// Zeroed first, so every output is 0 when video is down and depth is 0 when the mode query
	// fails.
	SDL_Rect r{0, 0, 0, 0};
	SDL_DisplayMode m{};
	if (video_up()) {
		const int d = display_for(index);
		SDL_GetDisplayBounds(d, &r);
		if (SDL_GetCurrentDisplayMode(d, &m) != 0)
			m = SDL_DisplayMode{};
	}
	// Each output pointer may be null, and that value is then skipped.
	if (left)
		*left = r.x;
	if (top)
		*top = r.y;
	if (width)
		*width = r.w;
	if (height)
		*height = r.h;
	if (depth)
		*depth = WIN_depth_of_pixel_format(m.format);
	if (refresh)
		*refresh = m.refresh_rate;
}

int UTL_monitor_under_pointer()
{
	if (!video_up())
		return 0;
	int x = 0, y = 0;
	// Global screen coordinates, compared with each display's bounds in the same space.
	SDL_GetGlobalMouseState(&x, &y);
	const SDL_Point p{x, y};
	const int n = UTL_count_monitors();
	for (int i = 0; i < n; ++i) {
		SDL_Rect r{0, 0, 0, 0};
		if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r))
			return i;
	}
	// A pointer outside every display, or a failed bounds query, gives display 0.
	return 0;
}

void UTL_get_all_monitor_modes(int index, void (*callback)(int, int, int, int, void*), void* ref)
{
	if (!callback || !video_up())
		return;
	const int d = display_for(index);
	const int n = SDL_GetNumDisplayModes(d);
	// Modes that SDL fails to report are skipped; the callback gets width, height, depth, refresh
	// and ref.
	for (int i = 0; i < n; ++i) {
		SDL_DisplayMode m;
		if (SDL_GetDisplayMode(d, i, &m) == 0)
			callback(m.w, m.h, WIN_depth_of_pixel_format(m.format), m.refresh_rate, ref);
	}
}

int UTL_set_monitor_res(int index, int width, int height, int depth, int refresh)
{
	if (!video_up())
		return 0;
	const int d = display_for(index);
	const int n = SDL_GetNumDisplayModes(d);
	int found = -1;
	SDL_DisplayMode want{};
	// When several modes match, the last one in SDL's list is the one kept.
	for (int i = 0; i < n; ++i) {
		SDL_DisplayMode m;
		if (SDL_GetDisplayMode(d, i, &m) != 0)
			continue;
		if (m.w == width && m.h == height && WIN_depth_of_pixel_format(m.format) == depth &&
		    m.refresh_rate == refresh) {
			found = i;
			want = m;
		}
	}
	if (found < 0)
		return 0;
	SDL_DisplayMode cur;
	// Only the case where the desktop already runs the wanted mode reports success; the comparison
	// uses the exact pixel format rather than the depth.
	if (SDL_GetDesktopDisplayMode(d, &cur) == 0 && cur.w == want.w && cur.h == want.h && cur.format == want.format &&
	    cur.refresh_rate == want.refresh_rate)
		return 1;
	// SDL switches modes only for a window in exclusive full screen, never for the desktop
	// as a whole; the display keeps its mode.
	skyvane_log_write(log_error, "OGL", "Could not set display mode: %d", -1);
	return 0;
}
