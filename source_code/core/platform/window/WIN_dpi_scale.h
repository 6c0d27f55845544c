#pragma once
// The system's display scale: how many device pixels one logical unit of the interface takes.
// Sources, strongest first: the --scale option, GDK_SCALE, the X resource Xft.dpi, the display's
// DPI as SDL reports it. Every answer is one of the scales the window manager accepts: 1, 1.5, 2.
#include <string>

struct WIN_scale_sources {
	float option = 0;                 // --scale; 0 when not given
	const char* gdk_scale = nullptr;  // the GDK_SCALE variable as set; null when unset
	float xft_dpi = 0;                // Xft.dpi; 0 when unset or unreadable
	float display_dpi = 0;            // diagonal DPI of the display; 0 when unknown
};

// The nearest accepted scale; a tie goes to the smaller (120 dpi, 1.25, is 1), above 2 is 2.
float WIN_snap_dpi_scale(float ratio);

// The scale the strongest usable source gives; a source that is unset or unreadable (GDK_SCALE
// "abc" or "0") passes to the next. *source names the one that decided ("default" when none).
float WIN_choose_dpi_scale(const WIN_scale_sources& sources, const char** source = nullptr);

// Xft.dpi from an X resource string ("Xft.dpi:\t192\n..."); 0 when absent or not a positive number.
float WIN_xft_dpi_from_resources(const char* resources);

// The --scale value: "1" or "2"; false for anything else.
bool WIN_parse_scale_option(const std::string& text, float* scale);

// The --scale value to use from now on; 0 forgets it.
void WIN_set_scale_option(float scale);

// The display scale from all sources, read now (the display's DPI is that of the monitor under
// the pointer, where the first window opens). Logs which source decided.
float WIN_get_os_dpi_scale();
