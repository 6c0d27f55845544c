// Resource images: name resolution with density variants, the nine-slice grid, aspect
// control, sprite cells, backgrounds, tiles and the per-frame cache.
#include <gtest/gtest.h>

#include <vector>

#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/gl/OGL_gl.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/OGL/tex/tman_class.h"
#include "draw_gl_env.h"

namespace {

// An RGBA image made of vertical bands of the given colours, each band_w pixels wide.
std::string bands_image(const std::string& name, const std::vector<std::array<unsigned char, 3>>& colours, int band_w,
                        int h)
{
	// Width is band_w times the colour count, so three colours at 10 pixels give a 30-pixel image,
	// and pixel x takes its colour from band x / band_w.
	const int w = band_w * static_cast<int>(colours.size());
	// Four bytes per pixel, rows of w pixels one after another, so the buffer holds w * h * 4
	// bytes.
	std::vector<unsigned char> px(w * h * 4);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			const auto& c = colours[x / band_w];
			unsigned char* p = &px[(y * w + x) * 4];
			// Alpha is always 255, so every band is opaque and the pixel tests read the pure band
			// colour.
			p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
		}
	// The returned full path is what the drawing calls take as the resource name.
	const std::string path = draw_test_dir() + name;
	// EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions returning
	// void, and this one returns the path. A failed write still marks the test as failed.
	EXPECT_TRUE(write_png_to_disk(path, w, h, 4, px.data()));
	return path;
}

// Writes a 1 x 1 opaque PNG; the name-resolution tests only need the file to exist.
void touch(const std::string& name)
{
	const unsigned char p[4] = {1, 2, 3, 255};
	ASSERT_TRUE(write_png_to_disk(draw_test_dir() + name, 1, 1, 4, p));
}

TEST(DrawResourceNames, DensityVariantsAreTriedFirst)
{
	const std::string d = draw_test_dir();
	// btn has plain, @2x and @1.5x files, icon only a plain one, big plain and @4x, tip plain and
	// @2x.
	touch("btn.png");
	touch("btn@2x.png");
	touch("btn@1.5x.png");
	touch("icon.png");
	touch("big@4x.png");
	touch("big.png");
	touch("tip.png");
	touch("tip@2x.png");
	// Each case gives the requested name and interface scale, the file that must be picked and the
	// density reported for it.
	struct name_case {
		std::string name;
		float scale;
		std::string file;
		float density;
	} cases[] = {
	    {d + "btn.png", 1, d + "btn.png", 1},
	    {d + "btn.png", 2, d + "btn@2x.png", 2},
	    {d + "btn.png", 1.5f, d + "btn@1.5x.png", 1.5f},
	    {d + "btn.png", 3, d + "btn.png", 1},  // no @3x: the plain image
	    {d + "icon.png", 2, d + "icon.png", 1},
	    {d + "big.png", 1.5f, d + "big.png", 1},
	    // No @1.5x: the @2x drawn smaller, not the plain one enlarged.
	    {d + "tip.png", 1.5f, d + "tip@2x.png", 2},
	    {d + "tip.png", 1, d + "tip.png", 1},
	    // A name ending in 2x is drawn at twice its size: the variant for twice the scale.
	    {d + "btn2x.png", 1, d + "btn@2x.png", 1},
	    {d + "big2x.png", 2, d + "big@4x.png", 2},
	    {d + "icon2x.png", 1, d + "icon.png", 0.5f},
	    {"white.png", 1, "RESOURCE:white.png", 1},
	};
	// The 2x cases expect the density halved. big2x at scale 2 looks for scale 4, finds big@4x and
	// reports 4 / 2 = 2. icon2x finds only icon.png (density 1) and reports 0.5. A bare name is
	// expected to resolve to its RESOURCE: path.
	for (const name_case& c : cases) {
		SCOPED_TRACE(c.name + " at " + std::to_string(c.scale));
		std::string path;
		// Zeroed so that a call which leaves it unwritten cannot match any expected density, since
		// none of them is 0.
		float density = 0;
		// ASSERT ends the loop at the first name that fails to resolve, because path and density
		// would then mean nothing.
		ASSERT_TRUE(resource_exists(c.name, c.scale, &path, &density));
		EXPECT_EQ(path, c.file);
		EXPECT_FLOAT_EQ(density, c.density);
	}
	std::string path;
	float density;
	// With neither a plain file nor a variant on disk, the call returns false.
	EXPECT_FALSE(resource_exists(d + "nothing.png", 1, &path, &density));
}

TEST(DrawResourceNames, ScaledNamesForTheInterfaceScale)
{
	// At scale 1 the name is unchanged; at scale 2, "2x" goes just before the extension.
	EXPECT_EQ(gui_scale_res_path("focus_res_major.png", 1), "focus_res_major.png");
	EXPECT_EQ(gui_scale_res_path("focus_res_major.png", 2), "focus_res_major2x.png");
	// The dot in the directory is not taken as an extension. With no extension in the last
	// component, "2x" is appended at the end.
	EXPECT_EQ(gui_scale_res_path("dir.v1/frame", 2), "dir.v1/frame2x");
}

// Box is x1, y1, x2, y2. want_x and want_y are the four grid lines per axis, and want_s the four
// texture coordinates across the image.
struct grid_case {
	const char* what;
	float nat_w, nat_h;
	float box[4];
	pos_t h, v;
	gui_aspect_control_t aspect;
	float want_x[4], want_y[4];
	float want_s[4];
};

TEST(DrawResourceGrid, PlacesAndSlicesPerAxis)
{
	// Nine-slice: 30 x 12 drawn 60 wide keeps caps of 30 / 3 = 10, giving 0, 10, 50, 60. Centred:
	// (25 - 10) / 2 = 7.5 rounds down to 7. Fit: min(40/20, 40/10) = 2 gives 40 x 20 at y 10..30.
	// Cover: max(2, 4) = 4 gives 80 x 40 at x -20..60. Squeezed: 10-pixel caps cannot both fit in
	// 12, so each shrinks to 6 and the middle has no width.
	const grid_case cases[] = {
	    {"nine-slice twice as wide keeps its thirds",
	     30,
	     12,
	     {0, 0, 60, 12},
	     pos_nine_slice,
	     pos_nine_slice,
	     aspect_free,
	     {0, 10, 50, 60},
	     {0, 4, 8, 12},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"plain stretch scales uniformly",
	     30,
	     12,
	     {0, 0, 60, 24},
	     pos_stretch,
	     pos_stretch,
	     aspect_free,
	     {0, 20, 40, 60},
	     {0, 8, 16, 24},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"natural size centred, rounded down",
	     10,
	     10,
	     {0, 0, 25, 25},
	     pos_center,
	     pos_center,
	     aspect_free,
	     {7, 7 + 10 / 3.f, 17 - 10 / 3.f, 17},
	     {7, 7 + 10 / 3.f, 17 - 10 / 3.f, 17},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"start and end",
	     10,
	     10,
	     {0, 0, 40, 40},
	     pos_start,
	     pos_end,
	     aspect_free,
	     {0, 10 / 3.f, 20 / 3.f, 10},
	     {30, 30 + 10 / 3.f, 40 - 10 / 3.f, 40},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"fit inside keeps the aspect, centred",
	     20,
	     10,
	     {0, 0, 40, 40},
	     pos_stretch,
	     pos_stretch,
	     aspect_fit,
	     {0, 40 / 3.f, 80 / 3.f, 40},
	     {10, 10 + 20 / 3.f, 30 - 20 / 3.f, 30},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"cover keeps the aspect and overflows",
	     20,
	     10,
	     {0, 0, 40, 40},
	     pos_stretch,
	     pos_stretch,
	     aspect_cover,
	     {-20, -20 + 80 / 3.f, 60 - 80 / 3.f, 60},
	     {0, 40 / 3.f, 80 / 3.f, 40},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	    {"nine-slice smaller than its caps squeezes them",
	     30,
	     12,
	     {0, 0, 12, 12},
	     pos_nine_slice,
	     pos_nine_slice,
	     aspect_free,
	     {0, 6, 6, 12},
	     {0, 4, 8, 12},
	     {0, 1 / 3.f, 2 / 3.f, 1}},
	};
	for (const grid_case& c : cases) {
		SCOPED_TRACE(c.what);
		gui_resource_grid g;
		// The four values after the natural size are the texture range u0, u1, v0, v1. At 0, 1, 0,
		// 1 the s coordinates fall on exact thirds.
		gui_layout_resource_grid(c.nat_w, c.nat_h, 0, 1, 0, 1, c.box[0], c.box[1], c.box[2], c.box[3], c.h, c.v,
		                         c.aspect, &g);
		for (int i = 0; i < 4; ++i) {
			// The 1e-4 tolerance absorbs the float error in thirds such as 10 / 3.
			EXPECT_NEAR(g.x[i], c.want_x[i], 1e-4) << "x" << i;
			EXPECT_NEAR(g.y[i], c.want_y[i], 1e-4) << "y" << i;
			EXPECT_NEAR(g.s[i], c.want_s[i], 1e-4) << "s" << i;
		}
	}
}

TEST(DrawResourceGrid, SpriteCellsMapIntoTheUsedPartOfTheTexture)
{
	gui_resource_grid g;
	// Cell 2 of 4 columns of an image that fills 3/4 of its padded texture.
	const float us = 0.75f;
	// u runs from 0.75 * 2 / 4 = 0.375 to 0.75 * 3 / 4 = 0.5625: cell 2's share of the used 3/4 of
	// the texture, which s[0] and s[3] must match.
	gui_layout_resource_grid(10, 10, us * 2 / 4, us * 3 / 4, 0, 1, 0, 0, 10, 10, pos_start, pos_start, aspect_free, &g);
	EXPECT_FLOAT_EQ(g.s[0], 0.375f);
	EXPECT_FLOAT_EQ(g.s[3], 0.5625f);
}

class DrawResourcePixels : public draw_ctx_test {};

TEST_F(DrawResourcePixels, NineSliceStretchedKeepsItsCaps)
{
	// Red, green and blue thirds of 10 pixels each, 12 high.
	const std::string img = bands_image("thirds.png", {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}}, 10, 12);
	// The box 20..80 by 20..32 is 60 wide. The 10-pixel caps stay put, so red covers 20..30, green
	// 30..70 and blue 70..80; vertically it is centred.
	gui_plot_resource(&ctx, img, 20, 20, 80, 32, 1.0f, 0, 0, 1, 1, pos_nine_slice, pos_center, aspect_free, 72);
	draw_done();
	struct px_case {
		int x;
		int channel;  // the one that must be lit
	} cases[] = {{21, 0}, {28, 0}, {31, 1}, {50, 1}, {68, 1}, {71, 2}, {78, 2}};
	for (const px_case& c : cases) {
		const std::vector<unsigned char> p = env->pixel(c.x, 26);
		SCOPED_TRACE(c.x);
		// The lit channel must be above 200 and the others below 60, which leaves room for
		// filtering.
		EXPECT_GT(p[c.channel], 200);
		for (int ch = 0; ch < 3; ++ch)
			if (ch != c.channel) {
				EXPECT_LT(p[ch], 60);
			}
	}
	// Pixels just outside the box stay black: column 19 has no red, and column 80, the box's right
	// edge, has no blue.
	EXPECT_EQ(env->pixel(19, 26)[0], 0);
	EXPECT_EQ(env->pixel(80, 26)[2], 0);
}

TEST_F(DrawResourcePixels, SameImageTwiceIsOneTextureAndOneColourCommand)
{
	const std::string img = bands_image("twice.png", {{{200, 200, 200}}}, 8, 8);
	// The shorter form takes only the placement.
	gui_plot_resource(&ctx, img, 0, 0, 8, 8, 1.0f, pos_start, pos_start);
	gui_plot_resource(&ctx, img, 20, 0, 28, 8, 1.0f, pos_start, pos_start);
	int tex = 0, col = 0, draws = 0;
	// Both plots share the image and colour, so they batch into one bind, one colour set and one
	// draw.
	for (const ctx_cmd& c : ctx.pending_commands()) {
		tex += c.kind == ctx_bind_texture;
		col += c.kind == ctx_set_color;
		draws += c.kind == ctx_draw_elements;
	}
	EXPECT_EQ(tex, 1);
	EXPECT_EQ(col, 1);
	EXPECT_EQ(draws, 1);
	// 16 vertices per plot, a 4 x 4 grid of lines, so two plots make 32.
	EXPECT_EQ(ctx.pending_vertices(), 32);
	draw_done();
	// The second copy covers x 20..28; pixel 24 shows its 200 red channel.
	EXPECT_EQ(env->pixel(24, 4)[0], 200);
}

TEST_F(DrawResourcePixels, SpriteCellAndTintColour)
{
	const std::string img =
	    bands_image("sprites.png", {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{255, 255, 255}}}, 8, 8);
	// Column 1 (green), stretched to 32 x 32.
	gui_plot_resource(&ctx, img, 0, 0, 32, 32, 1.0f, 1, 0, 4, 1, pos_stretch, pos_stretch, aspect_free, 72);
	// Column 3 (white) tinted with colour 65 (193, 39, 45) at half opacity over black.
	gui_plot_resource(&ctx, img, 40, 0, 72, 32, 0.5f, 3, 0, 4, 1, pos_stretch, pos_stretch, aspect_free, 65);
	draw_done();
	std::vector<unsigned char> g = env->pixel(16, 16);
	// The centre of the green copy: almost no red, full green.
	EXPECT_LT(g[0], 30);
	EXPECT_GT(g[1], 225);
	std::vector<unsigned char> t = env->pixel(56, 16);
	// 193 / 2 uses integer division (96); the tolerance of 3 covers the rounding of blending.
	EXPECT_NEAR(t[0], 193 / 2, 3);
	EXPECT_NEAR(t[1], 39 / 2, 3);
	EXPECT_NEAR(t[2], 45 / 2, 3);
}

TEST_F(DrawResourcePixels, BackgroundModesAndTiles)
{
	// Three 4-pixel bands make a 12 x 12 image.
	const std::string img = bands_image("bk.png", {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}}, 4, 12);
	gui_plot_bkgnd(&ctx, "", bkgnd_stretch_both, 0, 0, 100, 100, 1.0f);
	EXPECT_TRUE(ctx.pending_commands().empty()) << "an empty name draws nothing";
	// Horizontal nine-slice at natural height, centred vertically in 0..40: rows 14..25.
	gui_plot_bkgnd(&ctx, img, bkgnd_stretch_h, 0, 0, 100, 40, 1.0f);
	// A tile of the same image from x 0 to 40 at y 50..62: caps of 4, middle repeated whole.
	gui_horizontal_tile(&ctx, img, 0, 50, 40, 62, 1.0f);
	// The 12-pixel height centred in 0..40 starts at (40 - 12) / 2 = 14, so rows 14..25 are green
	// at x 50 and rows 13 and 26 are not.
	draw_done();
	EXPECT_EQ(env->pixel(50, 13)[1], 0);
	EXPECT_GT(env->pixel(50, 14)[1], 200);
	EXPECT_GT(env->pixel(50, 25)[1], 200);
	EXPECT_EQ(env->pixel(50, 26)[1], 0);
	// In 0..40 the caps take 0..4 and 36..40. That leaves 32 pixels, exactly eight whole 4-pixel
	// middle copies.
	EXPECT_GT(env->pixel(1, 55)[0], 200);  // left cap
	EXPECT_GT(env->pixel(6, 55)[1], 200);  // middle copies
	EXPECT_GT(env->pixel(34, 55)[1], 200);
	EXPECT_GT(env->pixel(38, 55)[2], 200);  // right cap
}

TEST_F(DrawResourcePixels, SizesBoundsAndTheFrameCache)
{
	// A single 24 x 9 band, so its size is known.
	const std::string img = bands_image("cache.png", {{{10, 10, 10}}}, 24, 9);
	EXPECT_EQ(gui_resource_x(img), 24);
	EXPECT_EQ(gui_resource_y(img), 9);
	float r[4];
	// pos_end puts the right edge at 100, so x runs 76..100. Centring 9 in 100 gives 45.5, rounded
	// down to 45, so y runs 45..54.
	gui_calc_textured_bounds(img, 0, 0, 100, 100, 1, 1, pos_end, pos_center, aspect_free, r);
	EXPECT_FLOAT_EQ(r[0], 76);
	EXPECT_FLOAT_EQ(r[1], 45);
	EXPECT_FLOAT_EQ(r[2], 100);
	EXPECT_FLOAT_EQ(r[3], 54);
	// Ends the frame before the cache checks.
	draw_done();

	gui_fetch_resource(img);
	// The second fetch uses the object the first one loaded.
	TEX_obj* tex = gui_fetch_resource(img)->tex;
	// The int from ref() is the key tman.get_known_obj looks up.
	const int slot = tex->ref();
	// A purge in the same frame as the fetch keeps the texture.
	gui_purge_unused();
	EXPECT_EQ(tman.get_known_obj(slot), tex) << "used in this frame";
	// After the frame mark, nothing has used the image since, so the next purge releases it and
	// tman no longer knows the slot.
	gui_mark_frame();
	gui_purge_unused();
	EXPECT_EQ(tman.get_known_obj(slot), nullptr) << "unused for a frame: released and purged";
	// A released image is loaded again on the next fetch.
	EXPECT_NE(gui_fetch_resource(img), nullptr) << "fetched again on demand";
}

TEST(DrawResourceMissing, AMissingImageIsFatal)
{
	NEED_GL(env);
	// A missing image ends the process with exit code 1 instead of returning null; EXPECT_EXIT
	// runs it in a death-test child process.
	EXPECT_EXIT(gui_fetch_resource("no_such_image_anywhere.png"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
