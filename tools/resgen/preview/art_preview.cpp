// Draws a mock of the installer window with the generated art through the real renderer
// (resource look-up with "@2x" variants, sprite cells, nine-slice stretching) and saves a
// screenshot, so a person can judge the art in place at backing scale 1 or 2.
// Usage: art_preview --shot=FILE.png [--scale=2]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "art_names.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/font/OGL_font_table.h"
#include "core/OGL/font/OGL_styled_text.h"
#include "core/OGL/gl/OGL_gl.h"
#include "core/OGL/gl/OGL_platform_hooks.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/OGL/tex/tman_class.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/window/WIN_window.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/shell/shell/alert.h"

namespace {

// Logical size of the mock; the window gets k_w * scale by k_h * scale pixels while the projection
// stays in these units.
const int k_w = 800, k_h = 600;
// Set by main before the first draw.
OGL_draw_context* g_ctx;

// Row count of a sprite stack from k_art_images; names not in the table count as one cell.
int rows_of(const char* name)
{
	for (const art_image_info& i : k_art_images)
		if (!strcmp(i.name, name))
			return i.rows;
	return 1;
}

// A frame of a vertical stack, nine-sliced or at natural size.
void frame(const char* name, float l, float b, float r, float t, int f, bool nine = true)
{
	const pos_t p = nine ? pos_nine_slice : pos_center;
	// Plots column 0 of one column and row f of the stack, stretched by nine-slicing or centred at
	// natural size.
	gui_plot_resource(g_ctx, name, l, b, r, t, 1, 0, f, 1, rows_of(name), p, p, aspect_free, 72);
}

void text(int style, float x, float y, const char* s, just_t j = just_left)
{
	gui_font_style_info st;
	// The style numbers passed by callers are cast straight to gui_font_style.
	font_style_from_enum(static_cast<gui_font_style>(style), &st);
	gui_draw_styled_text_no_wrap(g_ctx, &st, x, y, s, 0, 600, j, 1);
}

void button(const char* img, float l, float b, float w, int f, const char* label)
{
	// One frame's height: if gui_resource_y reports 112 for button_minor.png, its four rows give
	// 28.
	const float h = static_cast<float>(gui_resource_y(img) / rows_of(img));
	frame(img, l, b, l + w, b + h, f);
	// Label centred across the button, with its baseline 5 below the vertical middle.
	text(32, l + w / 2, b + h / 2 - 5, label, just_center);
}

void focus(const char* res, float l, float b, float r, float t)
{
	// Grows the bounds by 2 each side, where the rings sit: a button at 240..510 by 420..448 gets
	// its ring at 238..512 by 418..450.
	gui_plot_resource(g_ctx, res, l - 2, b - 2, r + 2, t + 2, 1, pos_nine_slice, pos_nine_slice);
}

void draw()
{
	// The clear colour matches k_c62, the window face.
	glClearColor(38 / 255.f, 50 / 255.f, 64 / 255.f, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	// All plotting happens between start_using_ctx and stop_using_ctx.
	g_ctx->start_using_ctx();

	// Top row: logo and Settings gear, then the separator.
	gui_plot_resource(g_ctx, "logo_ins.png", 18, 546, 18 + 168, 582, 1, pos_start, pos_center);
	// The gear is not nine-sliced in the table, so it is drawn centred at natural size.
	frame("button_settings_gray.png", 758, 552, 782, 576, art_btn_idle, false);
	frame("button_settings_gray.png", 726, 552, 750, 576, art_btn_hover, false);
	gui_plot_bkgnd(g_ctx, "separator_hor_tight.png", bkgnd_stretch_h, 18, 530, 782, 540, 1);

	// Step list: plain and highlighted rows, check marks on passed steps.
	const char* steps[] = {"Welcome", "Network", "Checksums", "Install", "Done"};
	for (int i = 0; i < 5; ++i) {
		// Each rectangle is {left, bottom, right, top}, stepping 40 units down from 480..512.
		const int r[4] = {18, 480 - i * 40, 200, 512 - i * 40};
		// 61 and 59 match the palette's k_c61 highlighted row and k_c59 plain row; the third step
		// is the current one.
		OGL_draw_rounded_box(g_ctx, r, 4, i == 2 ? 61 : 59, 1);
		if (i < 2)
			gui_plot_resource(g_ctx, "icon_check_sm.png", 28, r[1], 40, r[3], 1, pos_start, pos_center);
		text(i == 2 ? 43 : 11, 48, r[1] + 11, steps[i]);
	}

	// Body: title, message, menu buttons in each look.
	text(29, 240, 500, "Checking your installation");
	text(7, 240, 476, "Choose what the installer should do next.");
	button("button_minor.png", 240, 420, 270, art_btn_idle, "Update Skyvane");
	button("button_minor.png", 240, 384, 270, art_btn_hover, "Add or Remove Scenery");
	button("button_minor.png", 240, 348, 270, art_btn_pressed, "Install the Demo");
	button("button_minor.png", 240, 312, 270, art_btn_disabled, "Install from DVD");
	focus("focus_res_minor.png", 240, 420, 510, 448);

	// Controls column.
	frame("dg_checkbox.png", 540, 430, 556, 446, 5, false);
	text(42, 562, 434, "Send usage data");
	frame("dg_checkbox.png", 540, 406, 556, 422, 2, false);
	text(42, 562, 410, "Beta versions");
	// The checkbox ring spans the box and its label.
	focus("focus_res_checkbox.png", 538, 404, 660, 424);
	frame("dg_radiobutton.png", 540, 378, 556, 394, 5, false);
	text(42, 562, 382, "English");
	frame("dg_radiobutton.png", 540, 354, 556, 370, 3, false);
	text(42, 562, 358, "Deutsch");
	gui_plot_bkgnd(g_ctx, "dropdown.png", bkgnd_stretch_h, 540, 310, 740, 338, 1);
	text(39, 548, 319, "Server: Europe 2");
	gui_plot_bkgnd(g_ctx, "dropdown_expanded.png", bkgnd_stretch_h, 540, 270, 740, 298, 1);
	text(39, 548, 279, "Server: automatic");
	const char* items[] = {"automatic", "Europe 1", "-", "America"};
	// List rows go downward from 246, each 24 tall; a separator takes 9.
	float y = 246;
	for (int i = 0; i < 4; ++i) {
		// Trace: rows at 246..270 and 222..246, then the separator at 213..222 and y becomes 189;
		// America sits at 189..213, leaving y at 165.
		if (!strcmp(items[i], "-")) {
			gui_plot_bkgnd(g_ctx, "dropdown_popup_separator.png", bkgnd_stretch_h, 540, y + 15, 740, y + 24, 1);
			y -= 9;
			continue;
		}
		// Frame 5 marks the chosen item, 3 the hovered one, 2 the rest.
		frame("button_rad_v11_dropdown.png", 540, y, 740, y + 24, i == 0 ? 5 : i == 1 ? 3 : 2);
		text(41, 550, y + 7, items[i]);
		y -= 24;
	}
	// With y at 165 the bottom cap covers 181..189, just under the last row.
	gui_plot_bkgnd(g_ctx, "dropdown_expanded_bottom.png", bkgnd_stretch_h, 540, y + 16, 740, y + 24, 1);
	// Row 0 is the plain field, row 1 the same field with a focused border.
	frame("fill_box_text.png", 240, 262, 510, 286, 0);
	text(47, 248, 269, "/home/pilot/Skyvane 11/");
	frame("fill_box_text.png", 240, 228, 510, 252, 1);
	focus("focus_res_tertiary.png", 240, 228, 510, 252);

	// Scroll bar with its buttons, thumb and corner.
	gui_plot_resource(g_ctx, "scrollbar_v.png", 768, 214, 782, 300, 1, pos_start, pos_nine_slice);
	// Row 1 of the two-row stack, the up arrow, sits above the trough; row 0, the down arrow,
	// below it.
	gui_plot_resource(g_ctx, "scroll_btn_v.png", 768, 300, 782, 314, 1, 0, 1, 1, 2, pos_start, pos_start, aspect_free,
	                  72);
	gui_plot_resource(g_ctx, "scroll_btn_v.png", 768, 200, 782, 214, 1, 0, 0, 1, 2, pos_start, pos_start, aspect_free,
	                  72);
	gui_plot_resource(g_ctx, "scrollbar_thumb_v.png", 768, 250, 782, 292, 1, pos_start, pos_nine_slice);
	// The corner sits under the down button.
	gui_plot_resource(g_ctx, "scrollbar_corner.png", 768, 186, 782, 200, 1, pos_start, pos_start);

	// Progress: text, track, filled part and thumb.
	text(7, 240, 190, "Downloading 1,204 files from 3 servers");
	gui_plot_bkgnd(g_ctx, "slider_bg_graph.png", bkgnd_stretch_h, 240, 164, 740, 172, 1);
	// The filled part ends at 540, where the thumb at 532..548 is centred.
	gui_plot_bkgnd(g_ctx, "slider_fg_h_hover.png", bkgnd_stretch_h, 240, 164, 540, 172, 1);
	gui_plot_resource(g_ctx, "slider_handle_empty.png", 532, 160, 548, 176, 1, pos_start, pos_start);

	// A help tip with its anchor over the Settings gear.
	const int tip[4] = {600, 590 - 80, 770, 590 - 56};
	OGL_draw_rounded_box(g_ctx, tip, 4, 72, 1);
	text(47, 608, tip[1] + 8, "Open the installer options");
	gui_plot_resource(g_ctx, "help_tip_anchor_inverted.png", 765, tip[3], 775, tip[3] + 4, 1, pos_start, pos_start);

	// Disclosure triangles and splitter.
	gui_plot_resource(g_ctx, "disclose.png", 240, 124, 252, 136, 1, 0, 0, 2, 1, pos_start, pos_start, aspect_free, 72);
	text(7, 258, 126, "Details");
	gui_plot_resource(g_ctx, "disclose.png", 340, 124, 352, 136, 1, 1, 0, 2, 1, pos_start, pos_start, aspect_free, 72);
	text(7, 358, 126, "Details");
	// Stretched vertically between the step list and the body.
	gui_plot_resource(g_ctx, "splitter_v.png", 216, 120, 224, 512, 1, pos_start, pos_nine_slice);

	// Bottom bar: separator, Cancel, Back (inactive look), Continue with its focus ring.
	gui_plot_bkgnd(g_ctx, "separator_hor_tight.png", bkgnd_stretch_h, 18, 72, 782, 76, 1);
	button("button_tertiary.png", 18, 30, 170, art_btn_idle, "Cancel Installation");
	// Back shows the disabled frame of the outlined-disabled variant.
	button("button_tertiary_disableable.png", 560, 30, 100, art_btn_disabled, "Back");
	button("button_minor_disableable.png", 672, 30, 110, art_btn_idle, "Continue");
	focus("focus_res_minor.png", 672, 30, 782, 58);
	// The glow is plotted before the hovered button, so the button's face covers its inner part.
	focus("focus_res_tertiary_glow_only.png", 400, 30, 500, 58);
	button("button_tertiary.png", 400, 30, 100, art_btn_hover, "Hovered");

	g_ctx->stop_using_ctx();
}

}  // namespace

int main(int argc, char** argv)
{
	// The alert shell is installed before anything can report.
	alert_install_shell();
	std::string shot;
	int scale = 1;
	for (int i = 1; i < argc; ++i) {
		// 7 and 8 are the lengths of the option prefixes.
		if (!strncmp(argv[i], "--shot=", 7))
			shot = argv[i] + 7;
		else if (!strncmp(argv[i], "--scale=", 8))
			scale = atoi(argv[i] + 8) == 2 ? 2 : 1;
	}
	// Exit 2 for a missing --shot or no display; 1 below for window or write failure.
	if (shot.empty() || !WIN_video_available()) {
		fprintf(stderr, "usage: art_preview --shot=FILE.png [--scale=2] (needs a display)\n");
		return 2;
	}
	OGL_install_platform_hooks();
	WIN_ogl_window* win =
	    WIN_ogl_window_create(0, 0, k_w * scale, k_h * scale, k_w * scale, k_h * scale, win_style_titled, nullptr);
	if (!win)
		return 1;
	// The backing scale lets resource look-up pick the "@2x" files at scale 2.
	wmgr_set_backing_scale(static_cast<float>(scale));
	OGL_init_context_state(0);
	TEX_init();
	int pw = k_w * scale, ph = k_h * scale;
	// The real drawable size may differ from the request; pw and ph then size the projection and
	// the read-back.
	WIN_ogl_window_get_drawable_size(win, &pw, &ph);
	// Maps the 800 x 600 logical units onto pw x ph pixels.
	OGL_set_2d_projection(0, 0, k_w, k_h, pw, ph);
	g_ctx = OGL_main_draw_context();
	g_ctx->init(16384, 32768);
	std::vector<unsigned char> px(static_cast<size_t>(pw) * ph * 4);
	for (int f = 0; f < 3; ++f) {  // the first frame rasterises the glyphs
		WIN_event_loop_once(nullptr, nullptr);
		gui_mark_frame();
		draw();
		glFinish();
		if (f == 2) {
			// glReadPixels gives rows bottom first, the order write_png_to_disk takes.
			glReadPixels(0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
			// Alpha is forced opaque so the framebuffer's alpha leaves no holes in the screenshot.
			for (size_t i = 3; i < px.size(); i += 4)
				px[i] = 255;
		}
		gui_purge_unused();
		WIN_ogl_window_swap(win);
	}
	// 0 when the PNG was written, 1 otherwise.
	return write_png_to_disk(shot, pw, ph, 4, px.data()) ? 0 : 1;
}
