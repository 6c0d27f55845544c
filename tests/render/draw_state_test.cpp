// Transform stacks, scissor rectangles, blend modes and the framebuffer pool.
#include <gtest/gtest.h>

#include "core/OGL/draw/OGL_blend.h"
#include "core/OGL/gl/OGL_framebuffer.h"
#include "core/OGL/gl/OGL_gl.h"
#include "core/OGL/draw/OGL_matrix.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/gl/OGL_state.h"
#include "core/OGL/tex/tman_class.h"
#include "core/shell/settings/UTL_cmdline.h"
#include "core/shell/shell/app_clock.h"
#include "draw_gl_env.h"

namespace {

// Each test gets its own state record, so stacks start fresh and other tests are untouched.
class DrawState : public ::testing::Test {
protected:
	// Turns alerts off, saves the current state record so TearDown can put it back, then installs
	// this test's record with a 200 x 200 viewport.
	void SetUp() override
	{
		cmdline.force_no_alerts();
		saved = OGL_state_current();
		OGL_state_set_current(&rec);
		rec.viewport[0] = rec.viewport[1] = 0;
		rec.viewport[2] = rec.viewport[3] = 200;
	}
	// Runs even when the test fails, so later tests see the state record they had before.
	void TearDown() override { OGL_state_set_current(saved); }
	OGL_state_record rec;
	OGL_state_record* saved = nullptr;
};

TEST_F(DrawState, OrthoMapsTheBoxOntoClipSpace)
{
	OGL_MatrixMode(GL_PROJECTION);
	OGL_LoadIdentity();
	// x maps to 2x / 800 - 1 and y to 2y / 600 - 1, so (200, 450) becomes (-0.5, 0.5).
	OGL_Ortho(0, 800, 0, 600, -1, 1);
	float out[3];
	struct point_case {
		float x, y, cx, cy;
	} cases[] = {{0, 0, -1, -1}, {800, 600, 1, 1}, {400, 300, 0, 0}, {200, 450, -0.5f, 0.5f}};
	for (const point_case& c : cases) {
		OGL_matrix_transform(OGL_get_projection(), c.x, c.y, out);
		EXPECT_NEAR(out[0], c.cx, 1e-6);
		EXPECT_NEAR(out[1], c.cy, 1e-6);
		// The third output is expected to be 1 for every point.
		EXPECT_NEAR(out[2], 1, 1e-6);
	}
}

TEST_F(DrawState, StacksPushPopAndMarkChanges)
{
	OGL_MatrixMode(GL_MODELVIEW);
	const unsigned s0 = OGL_modelview_serial();
	OGL_PushMatrix();
	OGL_Translatef(10, 20, 0);
	OGL_Scalef(2, 2, 1);
	// Any change to the model-view matrix must raise its serial.
	EXPECT_GT(OGL_modelview_serial(), s0);
	float out[3];
	// (1, 1) is scaled to (2, 2), then translated to (12, 22): the later call acts on the point
	// first.
	OGL_matrix_transform(OGL_get_modelview(), 1, 1, out);
	EXPECT_FLOAT_EQ(out[0], 12);
	EXPECT_FLOAT_EQ(out[1], 22);
	OGL_PopMatrix();
	OGL_matrix_transform(OGL_get_modelview(), 1, 1, out);
	// Popping restores the identity pushed from.
	EXPECT_FLOAT_EQ(out[0], 1);
	// The projection stack is separate and does not touch the model-view serial.
	const unsigned s1 = OGL_modelview_serial();
	OGL_MatrixMode(GL_PROJECTION);
	OGL_PushMatrix();
	OGL_Ortho(0, 2, 0, 2, -1, 1);
	OGL_PopMatrix();
	EXPECT_EQ(OGL_modelview_serial(), s1);
	// A fresh stack holds one entry, so push then pop leaves depth 1.
	EXPECT_EQ(rec.projection.depth(), 1);
}

TEST_F(DrawState, OverflowAndUnderflowAreFatal)
{
	struct stack_case {
		unsigned mode;
		int pushes;  // -1: pop the last entry
	} cases[] = {{GL_PROJECTION, 10}, {GL_MODELVIEW, 40}, {GL_MODELVIEW, -1}};
	for (const stack_case& c : cases) {
		SCOPED_TRACE(c.pushes);
		// Each case runs in a child process so the fatal exit cannot end the run. exit(0) marks a
		// case that did not die, which fails the exit-code-1 check.
		EXPECT_EXIT(
		    {
			    OGL_MatrixMode(c.mode);
			    if (c.pushes < 0)
				    OGL_PopMatrix();
			    for (int i = 0; i < c.pushes; ++i)
				    OGL_PushMatrix();
			    exit(0);
		    },
		    ::testing::ExitedWithCode(1), "");
	}
	// One below the limit is fine.
	OGL_MatrixMode(GL_PROJECTION);
	// Nine pushes reach depth 10, the deepest projection stack that is accepted.
	for (int i = 0; i < 9; ++i)
		OGL_PushMatrix();
	EXPECT_EQ(rec.projection.depth(), 10);
}

TEST_F(DrawState, ScissorRectangleGoesThroughTheTransformToPixels)
{
	OGL_MatrixMode(GL_PROJECTION);
	OGL_Ortho(0, 100, 0, 100, -1, 1);  // 2 pixels per unit on a 200 x 200 viewport
	OGL_MatrixMode(GL_MODELVIEW);
	// Each case gives a model-view x translation, a rectangle as x, y, width, height in units, and
	// the expected pixel rectangle.
	struct sc_case {
		float tx;
		float r[4];
		int want[4];
	} cases[] = {
	    {0, {10, 20, 30, 40}, {20, 40, 60, 80}},
	    {5, {10, 20, 30, 40}, {30, 40, 60, 80}},
	    {0, {10.2f, 20.2f, 10, 10}, {20, 40, 21, 21}},  // left and bottom down, right and top up
	    {0, {10, 10, -5, 4}, {10, 20, 10, 8}},          // a negative width flips, never negative
	};
	for (const sc_case& c : cases) {
		OGL_LoadIdentity();
		OGL_Translatef(c.tx, 0, 0);
		int px[4];
		// Writes x, y, width, height in whole viewport pixels.
		OGL_scissor_rect_for_mv(c.r[0], c.r[1], c.r[2], c.r[3], px);
		EXPECT_EQ(std::vector<int>(px, px + 4), std::vector<int>(c.want, c.want + 4)) << c.tx << " " << c.r[0];
	}
}

TEST(DrawBlend, ModesCombineAsSpecified)
{
	NEED_GL(env);
	struct blend_case {
		ogl_blend_func target;
		ogl_blend_mode mode;
		float src;  // white at this alpha over grey 0.5, alpha 0.5
		int want_rgb, want_a;
	} cases[] = {
	    {ogl_blend_window, ogl_blend_normal, 0.5f, 191, 128},  // a: 0.5 x 0.5 + 0.5 x 0.5
	    {ogl_blend_window, ogl_blend_glow, 0.5f, 255, 191},
	    {ogl_blend_window, ogl_blend_premultiplied, 0.5f, 255, 191},  // src taken as already multiplied
	    {ogl_blend_texture, ogl_blend_normal, 0.5f, 191, 191},        // alpha: 1 x 0.5 + 0.5 x 0.5 = 0.75
	    {ogl_blend_texture, ogl_blend_glow, 0.5f, 255, 128},          // alpha kept
	};
	for (const blend_case& c : cases) {
		SCOPED_TRACE(std::to_string(c.target) + "/" + std::to_string(c.mode));
		// Each case starts from a fresh grey 0.5 frame with alpha 0.5.
		env->begin(0.5f, 0.5f, 0.5f, 0.5f);
		// The push and pop around each change restore the blend state, which is checked after the
		// loop.
		OGL_push_blend_func();
		OGL_set_blend_func(c.target);
		OGL_set_blend_mode(c.mode);
		// All four channels are enabled, so the alpha result can be read back.
		glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
		OGL_grayrect(0, 0, 16, 16, 1.0f, c.src);
		OGL_pop_blend_func();
		env->end();
		const std::vector<unsigned char> p = env->pixel(8, 8);
		EXPECT_NEAR(p[0], c.want_rgb, 2);
		EXPECT_NEAR(p[3], c.want_a, 2);
	}
	EXPECT_EQ(OGL_get_blend_func(), ogl_blend_window);
	EXPECT_EQ(OGL_get_blend_mode(), ogl_blend_normal);
}

TEST(DrawFboPool, EightToLendThenNone)
{
	NEED_GL(env);
	OGL_framebuffer* lent[8];
	for (int i = 0; i < 8; ++i) {
		lent[i] = gui_borrow_fbo(16, 16, fbo_purpose_composite);
		ASSERT_NE(lent[i], nullptr) << i;
		// No borrower may get a framebuffer already lent.
		for (int j = 0; j < i; ++j)
			EXPECT_NE(lent[i], lent[j]);
	}
	// The ninth request finds every slot lent and gets null.
	EXPECT_EQ(gui_borrow_fbo(16, 16, fbo_purpose_composite), nullptr);
	// Returned so that later tests can borrow again.
	for (OGL_framebuffer* f : lent)
		gui_return_fbo(f);
}

TEST(DrawFboPool, PrefersTheSamePurposeAndFreesIdleMemory)
{
	NEED_GL(env);
	// The test clock sets the borrow and return times that the idle check compares.
	app_clock_set(100.0);
	OGL_framebuffer* snap = gui_borrow_fbo(32, 32, fbo_purpose_snapshot);
	ASSERT_NE(snap, nullptr);
	// Setting a render size makes the framebuffer build a colour texture. Its GL name is kept to
	// check later that it was deleted.
	snap->set_render_size(32, 32);
	ASSERT_TRUE(snap->complete());
	ASSERT_NE(snap->color_texture(), nullptr);
	const unsigned tex_name = snap->color_texture()->gl_name();
	gui_return_fbo(snap);
	// The request asks for 8 x 8 but gets the same 32 x 32 framebuffer, because it has the same
	// purpose.
	EXPECT_EQ(gui_borrow_fbo(8, 8, fbo_purpose_snapshot), snap) << "the same purpose first";
	gui_return_fbo(snap);
	app_clock_set(104.0);
	// Returned at 100 and checked at 104, 4 seconds idle, so it is kept. At 106.5, 6.5 seconds
	// idle, it is emptied.
	gui_clean_fbo_cache_per_frame();
	EXPECT_EQ(snap->width(), 32) << "returned 4 seconds ago: kept";
	app_clock_set(106.5);
	gui_clean_fbo_cache_per_frame();
	EXPECT_EQ(snap->width(), 0);
	EXPECT_EQ(snap->color_texture(), nullptr);
	// The texture's GL name is gone only after tman's purge.
	tman.purge_unused_texes();
	EXPECT_FALSE(glIsTexture(tex_name)) << "its memory is given back";
	for (int i = 0; i < 8; ++i) {
		OGL_framebuffer* f;
		bool in_use;
		gui_fbo_purpose p;
		double t;
		ASSERT_TRUE(gui_fbo_pool_entry(i, &f, &in_use, &p, &t));
		// The emptied entry's time is expected to read -1.
		if (f == snap) {
			EXPECT_EQ(t, -1);
		}
	}
}

TEST(DrawFboPool, RendersIntoItsTexture)
{
	NEED_GL(env);
	OGL_framebuffer* f = gui_borrow_fbo(8, 8, fbo_purpose_scratch);
	ASSERT_NE(f, nullptr);
	f->set_render_size(8, 8, fbo_color);
	f->begin_render();
	// Sized to the 8 x 8 framebuffer, so the read at (4, 4) falls inside the clear.
	glViewport(0, 0, 8, 8);
	glClearColor(0, 1, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	unsigned char px[4];
	// Read while the framebuffer is still bound, before end_render.
	glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
	f->end_render();
	OGL_forget_viewport();
	EXPECT_EQ(px[1], 255);
	EXPECT_EQ(px[0], 0);
	gui_return_fbo(f);
}

}  // namespace
