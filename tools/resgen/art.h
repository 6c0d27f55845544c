#pragma once
// The interface art families and the registry that ties each name of art_names.h to the code
// that draws it.
#include <string>

#include "art_names.h"
#include "canvas.h"

using art_drawer = void (*)(canvas&);

// The drawer for an image or cursor name; null for a name this generator does not draw.
art_drawer art_drawer_for(const std::string& name);

// Draws one image at scale 1 or 2 into a canvas laid out as its table entry says.
canvas art_render(const art_image_info& info, int scale);
canvas art_render_cursor(const art_cursor_info& info);

// Writes every image (plain and "@2x") and every cursor into dir (ending with "/").
// Prints one line per file it could not write; true when all were written.
bool art_write_all(const std::string& dir);

// The desktop icon at the usual hicolor sizes: dir + "NxN/apps/skyvane-installer.png".
constexpr int k_app_icon_sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
bool art_write_app_icons(const std::string& dir);

// "x.png" -> "x@2x.png".
std::string art_2x_name(const std::string& name);

// Families (art_controls.cpp, art_theme.cpp, art_brand.cpp, art_cursors.cpp).
struct art_entry {
	const char* name;
	art_drawer draw;
};
extern const art_entry k_art_controls[];
extern const int k_art_controls_count;
extern const art_entry k_art_theme[];
extern const int k_art_theme_count;
extern const art_entry k_art_brand[];
extern const int k_art_brand_count;
extern const art_entry k_art_cursor_drawers[];
extern const int k_art_cursor_drawers_count;
