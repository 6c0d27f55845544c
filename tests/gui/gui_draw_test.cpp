// The draw walk on a real (hidden, software) OpenGL context: decorators, opacity, clipping and a
// child composited off-screen with pre-multiplied blending; skipped without a display.
#include <cstdlib>

#include "core/GUI/tree/gui_containers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_colors.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_framebuffer.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

class painted : public gui_unary_container {
public:
	painted(gui_widget* parent, int color, gui_widget_flags flags = gui_widget_no_flags)
	    : gui_unary_container(-1, parent, flags)
	{
		// Each painted widget fills its bounds with its colour at full opacity, so a sampled pixel
		// shows which widget covers that point.
		add_decorator(new gui_decorator_solid_bkgnd(this, color, 1.0f));
	}
};

// Draws every child off-screen and puts the picture back at half opacity.
class half_compositor : public painted {
public:
	explicit half_compositor(gui_widget* parent) : painted(parent, 62, gui_widget_composites) {}
	int want_composite_child(int, gui_widget*, const int*) override { return 2; }
	// Draws the child's off-screen picture over its bounds b with the given texture coordinates at
	// opacity 0.5, and counts each call.
	void do_composite_child(int, gui_widget*, OGL_framebuffer* fbo, const float* uv, const int* b) override
	{
		// The quad call takes float corners, so the integer bounds are converted.
		const float r[4] = {float(b[0]), float(b[1]), float(b[2]), float(b[3])};
		OGL_draw_texture_quad(OGL_main_draw_context(), fbo->color_texture(), r, uv, 0.5f);
		++composited;
	}
	int composited = 0;
};

class gui_draw : public draw_gl_test {
protected:
	// Draws the whole tree at opacity 1 into the hidden context, with the full square as both
	// bounds and clip, then reads every pixel back.
	std::vector<unsigned char> draw(gui_widget* root)
	{
		OGL_draw_context* ctx = OGL_main_draw_context();
		env->begin();
		ctx->init(4096, 4096);
		ctx->start_using_ctx();
		const int all[4] = {0, 0, draw_gl_env::size, draw_gl_env::size};
		gui_draw_loop_recursive(ctx, root, 1.0f, all, all);
		ctx->stop_using_ctx();
		env->end();
		return env->read_all();
	}
	std::vector<int> at(const std::vector<unsigned char>& px, int x, int y)
	{
		// Rows are draw_gl_env::size pixels wide with 4 bytes each; the alpha byte is dropped.
		const unsigned char* p = &px[(y * draw_gl_env::size + x) * 4];
		return {p[0], p[1], p[2]};
	}
	// Allows 3 per channel, so rounding in blending does not fail a match.
	static bool near(const std::vector<int>& a, const std::vector<int>& b)
	{
		for (int i = 0; i < 3; ++i)
			if (std::abs(a[i] - b[i]) > 3)
				return false;
		return true;
	}
};

const std::vector<int> k_face{38, 50, 64}, k_white{255, 255, 255};

TEST_F(gui_draw, HiddenSubtreesAreNotDrawnAndClippingParentsCutTheirChildren)
{
	painted root(nullptr, 62);
	root.set_bounds(0, 0, 256, 256);
	painted* hidden = new painted(&root, color_white);
	hidden->set_bounds(100, 100, 150, 150);
	hidden->set_opacity(0);
	painted* clipper = new painted(&root, 62, gui_widget_clips);
	clipper->set_bounds(0, 0, 50, 50);
	painted* wide = new painted(clipper, color_white);
	// The child reaches x = 100, past its clipping parent, which ends at 50.
	wide->set_bounds(0, 0, 100, 40);

	const auto px = draw(&root);
	EXPECT_TRUE(near(at(px, 200, 200), k_face));
	// The opacity-0 subtree is skipped, so the root's colour shows through.
	EXPECT_TRUE(near(at(px, 120, 120), k_face));  // opacity 0
	EXPECT_TRUE(near(at(px, 25, 20), k_white));
	EXPECT_TRUE(near(at(px, 75, 20), k_face));  // outside the clipping parent

	hidden->set_opacity(1);  // back without any layout pass
	EXPECT_TRUE(near(at(draw(&root), 120, 120), k_white));
}

TEST_F(gui_draw, OffScreenChildIsCompositedByItsParent)
{
	half_compositor root(nullptr);
	root.set_bounds(0, 0, 256, 256);
	painted* child = new painted(&root, color_white);
	child->set_bounds(64, 64, 192, 192);
	const auto px = draw(&root);
	// The root has one child, so exactly one composite call is expected.
	EXPECT_EQ(root.composited, 1);
	// White over the face at half opacity.
	const std::vector<int> half{(38 + 255) / 2, (50 + 255) / 2, (64 + 255) / 2};
	EXPECT_TRUE(near(at(px, 128, 128), half))
	    << at(px, 128, 128)[0] << "," << at(px, 128, 128)[1] << "," << at(px, 128, 128)[2];
	// Outside the child only the root's own background is drawn.
	EXPECT_TRUE(near(at(px, 20, 20), k_face));
}

}  // namespace
