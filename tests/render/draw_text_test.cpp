// Text on screen: styled text in its colour and at its measured width, missing glyphs,
// two-channel fonts, wrapping and justification, the window offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/font/OGL_font_table.h"
#include "core/OGL/gl/OGL_gl.h"
#include "core/OGL/font/OGL_styled_text.h"
#include "core/OGL/tex/TEX_codecs.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "draw_gl_env.h"

namespace {

// The bounds start inverted, so the first lit pixel sets all four of them.
struct extent {
	int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
	int lit = 0;
	unsigned char best[4] = {0, 0, 0, 0};  // the most covered pixel
};

// The pixels that differ from the background (0, 0, 0).
extent lit_pixels(const std::vector<unsigned char>& px)
{
	extent e;
	int best_sum = -1;
	for (int y = 0; y < draw_gl_env::size; ++y)
		for (int x = 0; x < draw_gl_env::size; ++x) {
			const unsigned char* p = &px[(y * draw_gl_env::size + x) * 4];
			const int sum = p[0] + p[1] + p[2];
			// Only pure black counts as background, so faint edge pixels count as lit too.
			if (sum == 0)
				continue;
			++e.lit;
			e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
			e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
			// The brightest pixel is the fully covered inside of a stroke, so its colour is
			// compared without edge blending.
			if (sum > best_sum) {
				best_sum = sum;
				std::copy(p, p + 4, e.best);
			}
		}
	return e;
}

class DrawText : public draw_gl_test {};

TEST_F(DrawText, StyledTextDrawsInItsColourAtItsMeasuredWidth)
{
	// Each case gives the font, the colour index and the RGB the text must show.
	struct style_case {
		int font, color;
		unsigned char rgb[3];
	} cases[] = {{font_roboto_24, 65, {193, 39, 45}},
	             {font_roboto_bold_14, 8, {255, 204, 51}},
	             {font_roboto_bold_14, 57, {29, 160, 242}}};
	for (const style_case& c : cases) {
		SCOPED_TRACE(c.font);
		gui_font_style_info st;
		st.main_font_type = c.font;
		st.main_color = c.color;
		static const char* txt = "HELL";
		const std::vector<unsigned char> px = render([&](OGL_draw_context& ctx) {
			// The text starts at x 20 with its baseline at y 100; it spans all four characters
			// with no wrap width.
			gui_draw_styled_text(&ctx, &st, 20, 100, txt, txt + 4, 0, 0, just_left, 1.0f);
		});
		const extent e = lit_pixels(px);
		ASSERT_GT(e.lit, 0);
		for (int ch = 0; ch < 3; ++ch)
			EXPECT_NEAR(e.best[ch], c.rgb[ch], 3) << "channel " << ch;
		// e.x1 + 1 - 20 is the lit width from the pen start; it must match the measured width
		// within 3 pixels.
		const float w = st.get_main_font()->measure_string(txt);
		EXPECT_GE(e.x0, 20);
		EXPECT_NEAR(e.x1 + 1 - 20, w, 3.0f);
		const OGL_char_info* h = st.get_main_font()->find_char('H');
		// The top of H is its cell height above its off_y.
		EXPECT_NEAR(e.y1 + 1 - 100, h->off_y + h->cell[3] - h->cell[1], 1.0f) << "the capitals' top";
		EXPECT_NEAR(e.y0 - 100, h->off_y, 1.0f) << "on the baseline";
	}
}

TEST_F(DrawText, AMissingGlyphLeavesNoGap)
{
	OGL_font* f = font_from_enum(font_roboto_24);
	const std::string with = "A\xF4\x8F\xBF\xBD"
	                         "B",
	                  without = "AB";  // U+10FFFD is in no face
	auto draw = [&](const std::string& s) {
		return render([&](OGL_draw_context& ctx) { ctx.draw_string(1, f, 72, 72, 30, 100, s, 0, 0, just_left, 1.0f); });
	};
	// Both strings are drawn the same way, each into its own frame.
	const std::vector<unsigned char> a = draw(with), b = draw(without);
	EXPECT_GT(lit_pixels(a).lit, 0);
	// Identical pixels show that the missing character adds no advance and draws nothing.
	EXPECT_EQ(a, b);
}

TEST_F(DrawText, FallbackGlyphsAreDrawn)
{
	OGL_font* f = font_from_enum(font_roboto_24);
	const std::string kanji = "\xE6\x97\xA5";
	const extent e = lit_pixels(
	    render([&](OGL_draw_context& ctx) { ctx.draw_string(1, f, 72, 72, 30, 100, kanji, 0, 0, just_left, 1.0f); }));
	// More than 30 lit pixels show that the glyph really came from the fallback face.
	EXPECT_GT(e.lit, 30);
	const OGL_char_info* c = f->find_char(0x65E5);
	ASSERT_NE(c, nullptr);
	// The lit width matches the glyph cell, and the first lit column sits off_x from the pen
	// start.
	EXPECT_NEAR(e.x1 - e.x0 + 1, c->cell[2] - c->cell[0], 1);
	EXPECT_NEAR(e.x0 - 30, c->off_x, 1);
}

TEST_F(DrawText, OutlinedFontDrawsBothColours)
{
	auto f = std::make_unique<OGL_font>(OGL_font::range_ascii);
	// A bold face loaded as an outline effect of ratio 0.03 at size 40, which must give a
	// two-channel atlas.
	f->clear("RESOURCE:Roboto-Bold.ttf", fx_outline, 0.03f, 0, 40, 1);
	ASSERT_TRUE(f->is_two_channel());
	// Main colour yellow (8), outline red (65).
	const extent e = lit_pixels(render(
	    [&](OGL_draw_context& ctx) { ctx.draw_string(1, f.get(), 8, 65, 20, 100, "IO", 0, 0, just_left, 1.0f); }));
	ASSERT_GT(e.lit, 0);
	const std::vector<unsigned char> px = env->read_all();
	int yellow = 0, red = 0;
	for (size_t i = 0; i < px.size(); i += 4) {
		// Counts pixels close to each colour; the red test excludes the brighter yellow by its
		// upper bound of 205.
		yellow += px[i] > 240 && px[i + 1] > 190 && px[i + 2] < 70;
		red += px[i] > 180 && px[i] < 205 && px[i + 1] < 50;
	}
	EXPECT_GT(yellow, 20);
	EXPECT_GT(red, 20);
	// On failure, the whole frame is saved as a PNG next to the test directory so it can be looked
	// at.
	if (HasFailure())
		write_png_to_disk(draw_test_dir() + "../outline_fail.png", draw_gl_env::size, draw_gl_env::size, 4, px.data());
}

TEST_F(DrawText, JustificationWrappingAndWindowOffset)
{
	OGL_font* f = font_from_enum(font_roboto_18);
	const std::string s = "WIDE";
	const float w = f->measure_string(s);
	struct just_case {
		just_t just;
		float x;
		float want_left;
	} cases[] = {{just_left, 100, 100}, {just_center, 128, 128 - w / 2}, {just_right, 200, 200 - w}};
	for (const just_case& c : cases) {
		SCOPED_TRACE(c.just);
		const extent e = lit_pixels(
		    render([&](OGL_draw_context& ctx) { ctx.draw_string(1, f, 72, 72, c.x, 100, s, 0, 0, c.just, 1.0f); }));
		EXPECT_NEAR(e.x0, c.want_left, 2.5f);
	}
	// Two words at a width that holds one: two lines, one line height apart.
	const extent one = lit_pixels(
	    render([&](OGL_draw_context& ctx) { ctx.draw_string(1, f, 72, 72, 20, 150, "WIDE", 0, 0, just_left, 1.0f); }));
	const extent two = lit_pixels(render([&](OGL_draw_context& ctx) {
		// Width w + 5 holds one "WIDE" but not two, so the second word goes to a new line and both
		// lines end at the same x.
		ctx.draw_string(1, f, 72, 72, 20, 150, "WIDE WIDE", 0, w + 5, just_left, 1.0f);
	}));
	// The two-line text's lowest row lies one line height below the one-line text's.
	EXPECT_NEAR(one.y0 - two.y0, f->get_line_height(), 1.5f);
	EXPECT_EQ(one.x1, two.x1);
	// The window offset moves every text.
	wins.offset_x = 7;
	wins.offset_y = 3;
	const extent moved = lit_pixels(
	    render([&](OGL_draw_context& ctx) { ctx.draw_string(1, f, 72, 72, 20, 150, "WIDE", 0, 0, just_left, 1.0f); }));
	// The offsets are reset at once so later tests draw unmoved.
	wins.offset_x = wins.offset_y = 0;
	EXPECT_EQ(moved.x0, one.x0 + 7);
	EXPECT_EQ(moved.y0, one.y0 + 3);
}

TEST_F(DrawText, NoWrapTextEndsInAnEllipsis)
{
	gui_font_style_info st;
	st.main_font_type = font_roboto_14;
	st.main_color = 72;
	OGL_font* f = st.get_main_font();
	const std::string s = "Continue with the update now";
	// Half the full width forces the text to be cut.
	const float width = f->measure_string(s) / 2;
	const extent e = lit_pixels(render([&](OGL_draw_context& ctx) {
		gui_draw_styled_text_no_wrap(&ctx, &st, 10, 100, s, 0, width, just_left, 1.0f);
	}));
	// The drawn text may not exceed the width by more than a pixel.
	EXPECT_LE(e.x1 + 1 - 10, width + 1);
	// The drawn width equals that of gui_cut_text_to_width's result, so both are expected to cut
	// the text at the same place.
	EXPECT_NEAR(e.x1 + 1 - 10, f->measure_string(gui_cut_text_to_width(f, s, width)), 2.5f);
}

}  // namespace
