/*
 * Works out the display scale from four sources and snaps it to 1, 1.5 or 2. The pure functions
 * here (snapping, choosing a source, parsing Xft.dpi, parsing --scale) are separated from the
 * reads of the environment, the X server and SDL. WIN_get_os_dpi_scale gathers all four sources,
 * passes them to WIN_choose_dpi_scale and logs the decision. WIN_set_scale_option fills s_option,
 * which is read at that point.
 */
#include "core/platform/window/WIN_dpi_scale.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/platform/window/WIN_monitors.h"
#include "core/base/log/log.h"

namespace {

// The DPI at which a desktop draws one pixel per logical unit.
constexpr float k_base_dpi = 96.0f;

// The --scale value set through WIN_set_scale_option; 0 means it was not given.
float s_option = 0;

// A positive finite number filling the whole text, else 0.
float positive_number(const char* text)
{
	if (!text || !*text)
		return 0;
	char* end = nullptr;
	const double v = std::strtod(text, &end);
	// Trailing spaces, tabs and newlines are allowed, so "192\n" reads as 192, but "192 dpi" gives
	// 0.
	while (end && (*end == ' ' || *end == '\t' || *end == '\n'))
		++end;
	if (!end || *end || !std::isfinite(v) || v <= 0)
		return 0;
	return static_cast<float>(v);
}

// The X server's resource string, as xrdb left it; only when SDL drives X itself.
float xft_dpi_of_display()
{
	const char* driver = SDL_GetCurrentVideoDriver();
	// Other video drivers, and SDL when it is not using X, leave Xft.dpi unread.
	if (!driver || std::strcmp(driver, "x11") != 0)
		return 0;
	Display* d = XOpenDisplay(nullptr);
	if (!d)
		return 0;
	const float dpi = WIN_xft_dpi_from_resources(XResourceManagerString(d));
	XCloseDisplay(d);
	return dpi;
}

float display_dpi(int display)
{
	float ddpi = 0;
	// 0 when SDL video is not initialised or the display reports no usable DPI.
	if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
		return ddpi;
	return 0;
}

}  // namespace

float WIN_snap_dpi_scale(float ratio)
{
	// Written as a negation so that NaN also gives 1. Example: 1.25 gives 1, 1.3 gives 1.5, 1.75
	// gives 1.5, 1.8 gives 2.
	if (!(ratio > 1.25f))
		return 1.0f;
	if (ratio <= 1.75f)
		return 1.5f;
	return 2.0f;
}

float WIN_choose_dpi_scale(const WIN_scale_sources& s, const char** source)
{
	const char* from = "default";
	float scale = 1.0f;
	// The first source that is set decides, and the rest are not looked at. E.g. Xft.dpi 144 with
	// no option and no GDK_SCALE gives 144/96 = 1.5.
	if (s.option > 0) {
		from = "--scale", scale = WIN_snap_dpi_scale(s.option);
	} else if (const float g = positive_number(s.gdk_scale); g > 0) {
		from = "GDK_SCALE", scale = WIN_snap_dpi_scale(g);
	} else if (s.xft_dpi > 0) {
		from = "Xft.dpi", scale = WIN_snap_dpi_scale(s.xft_dpi / k_base_dpi);
	} else if (s.display_dpi > 0) {
		from = "display DPI", scale = WIN_snap_dpi_scale(s.display_dpi / k_base_dpi);
	}
	if (source)
		*source = from;
	return scale;
}

float WIN_xft_dpi_from_resources(const char* resources)
{
	if (!resources)
		return 0;
	// Builds a temporary resource database from the string, so the display's own database is not
	// touched.
	XrmInitialize();
	XrmDatabase db = XrmGetStringDatabase(resources);
	if (!db)
		return 0;
	char* type = nullptr;
	XrmValue value{};
	float dpi = 0;
	if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
		dpi = positive_number(value.addr);
	XrmDestroyDatabase(db);
	return dpi;
}

bool WIN_parse_scale_option(const std::string& text, float* scale)
{
	// Only the exact texts are accepted; "1.0", " 2" or "1.5" are rejected and *scale is left as
	// it was.
	if (text != "1" && text != "2")
		return false;
	*scale = text == "1" ? 1.0f : 2.0f;
	return true;
}

void WIN_set_scale_option(float scale) { s_option = scale > 0 ? scale : 0; }

float WIN_get_os_dpi_scale()
{
	WIN_scale_sources s;
	s.option = s_option;
	s.gdk_scale = std::getenv("GDK_SCALE");
	s.xft_dpi = xft_dpi_of_display();
	s.display_dpi = display_dpi(UTL_monitor_under_pointer());
	const char* from = nullptr;
	const float scale = WIN_choose_dpi_scale(s, &from);
	skyvane_log_write(log_info, "OGL", "Display scale %g from %s (--scale %g, GDK_SCALE %s, Xft.dpi %g, display %g dpi)",
	                  scale, from, s.option, s.gdk_scale ? s.gdk_scale : "unset", s.xft_dpi, s.display_dpi);
	return scale;
}
