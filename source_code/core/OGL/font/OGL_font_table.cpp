/*
 * Keeps the interface's fixed fonts and the text styles built on them. Each font type has a table
 * row giving its file, size, character range and effect. Fonts are made on first request, kept in
 * a static array and rebuilt in place when the backing scale changes. A style maps to a main font
 * type and a colour, and the style info looks up its font pointers once and caches them.
 */
#include "core/OGL/font/OGL_font_table.h"

#include "core/platform/wmgr/wmgr_window.h"

namespace {

struct font_row {
	const char* var;  // the table's variable name, for the log
	const char* path;
	float size;
	OGL_font::char_range_t range;
	font_fx_type fx;
	float ratio;
};

// Indexed by gui_font_type, so the row order must match that enum.
const font_row k_fonts[font_type_count] = {
    {"s_Font_std", "RESOURCE:DejaVuSans.ttf", 10.5f, OGL_font::range_full, fx_solid, 0},
    {"s_Font_bold", "RESOURCE:DejaVuSansBold.ttf", 10.5f, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Banner", "RESOURCE:Roboto-Regular.ttf", 42, OGL_font::range_ascii, fx_outline, 0.01f},
    {"s_Font_Roboto12", "RESOURCE:Roboto-Regular.ttf", 12, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Roboto13", "RESOURCE:Roboto-Regular.ttf", 13, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Roboto14", "RESOURCE:Roboto-Regular.ttf", 14, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Roboto16", "RESOURCE:Roboto-Regular.ttf", 16, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Roboto18", "RESOURCE:Roboto-Regular.ttf", 18, OGL_font::range_full, fx_solid, 0},
    {"s_Font_Roboto24", "RESOURCE:Roboto-Regular.ttf", 24, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoCondensed13", "RESOURCE:RobotoCondensed-Regular.ttf", 13, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoCondensed18", "RESOURCE:RobotoCondensed-Regular.ttf", 18, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoCondensed24", "RESOURCE:RobotoCondensed-Regular.ttf", 24, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoLight12", "RESOURCE:Roboto-Light.ttf", 12, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoLight24", "RESOURCE:Roboto-Light.ttf", 24, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoBold13", "RESOURCE:Roboto-Bold.ttf", 13, OGL_font::range_full, fx_solid, 0},
    {"s_Font_RobotoBold14", "RESOURCE:Roboto-Bold.ttf", 14, OGL_font::range_full, fx_solid, 0},
};

// Added after the primary face of every font, so it serves as the fallback for characters the
// primary face lacks.
const char* const k_fallback_face = "RESOURCE:TT_NewRodin-B.TTF";

// Null until the first font_from_enum for that type; once made, an entry is kept and reused.
OGL_font* s_fonts[font_type_count] = {};

// Main font type and colour of styles 0..50.
const int k_styles[font_style_count][2] = {
    {0, 72}, {0, 96}, {5, 53}, {5, 72},  {5, 65},  {5, 72},  {5, 55},  {5, 55},  {3, 55},  {3, 65},  {3, 72},
    {6, 55}, {6, 55}, {3, 72}, {3, 55},  {3, 55},  {3, 72},  {11, 72}, {10, 72}, {13, 72}, {12, 72}, {8, 72},
    {5, 55}, {7, 72}, {3, 55}, {15, 55}, {15, 72}, {15, 55}, {14, 55}, {10, 72}, {10, 55}, {5, 72},  {5, 72},
    {5, 72}, {7, 72}, {5, 72}, {3, 72},  {5, 55},  {5, 72},  {5, 55},  {5, 55},  {5, 72},  {4, 72},  {6, 72},
    {6, 53}, {6, 72}, {6, 53}, {3, 53},  {5, 72},  {7, 72},  {2, 72},
};

}  // namespace

namespace {
void make_font(OGL_font* f, const font_row& r, float scale)
{
	// Clear with slant 0 resets the font to the row's file, effect and size at this scale, so the
	// same call both builds and rebuilds a font. The fallback face must be added afterwards so
	// that it stays second in the face stack.
	f->clear(r.path, r.fx, r.ratio, 0, r.size, scale);
	f->add_face(k_fallback_face, r.size);
}
}  // namespace

OGL_font* font_from_enum(gui_font_type type)
{
	// Negative or out-of-range types give null.
	if (type < 0 || type >= font_type_count)
		return nullptr;
	if (!s_fonts[type]) {
		s_fonts[type] = new OGL_font(k_fonts[type].range);
		make_font(s_fonts[type], k_fonts[type], wmgr_get_backing_scale());
	}
	return s_fonts[type];
}

void font_table_set_scale(float scale)
{
	// Only fonts already made are rebuilt, and only when their scale differs. Fonts made later
	// take the window manager's backing scale at creation.
	for (int t = 0; t < font_type_count; ++t)
		if (s_fonts[t] && s_fonts[t]->scale() != scale)
			make_font(s_fonts[t], k_fonts[t], scale);
}

OGL_font* gui_font_style_info::get_main_font() const
{
	// The lookup runs once. Later calls return the cached pointer, even when it is null; the
	// fields are mutable so a const method can fill them.
	if (!main_looked_) {
		main_looked_ = true;
		// -1 means no font. An out-of-range type also ends as null through font_from_enum.
		main_ = main_font_type >= 0 ? font_from_enum(static_cast<gui_font_type>(main_font_type)) : nullptr;
	}
	return main_;
}

OGL_font* gui_font_style_info::get_underlay_font() const
{
	if (!underlay_looked_) {
		underlay_looked_ = true;
		underlay_ = underlay_font_type >= 0 ? font_from_enum(static_cast<gui_font_type>(underlay_font_type)) : nullptr;
	}
	return underlay_;
}

void font_style_from_enum(gui_font_style style, gui_font_style_info* out)
{
	if (!out)
		return;
	*out = gui_font_style_info();
	if (style >= 0 && style < font_style_count) {
		// For example, style 2 is {5, 53}: font type 5 (Roboto 14) in colour 53.
		out->main_font_type = k_styles[style][0];
		out->main_color = k_styles[style][1];
	}
}
