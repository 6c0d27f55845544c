// Each transition effect draws the window's picture part way: half way through, a white
// window over black shows at about half strength, the zoom's picture shrunk towards the
// desktop's lower left corner, the blur's softened at its edges but whole inside.
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_clear.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

class gui_transition_draw : public gui_frames {
protected:
	void SetUp() override
	{
		env = draw_gl_env::get();
		if (!env)
			GTEST_SKIP() << "no display for an OpenGL context";
		mgr = new gui_floating_window_mgr();
		g_window_mgr = mgr;
		gui_widget_controller::set_root_controller(mgr);
	}
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete mgr;
		gui_frames::TearDown();
	}
	// The desktop drawn into the target; the red channel at (x, y).
	int red_at(int x, int y)
	{
		OGL_draw_context* ctx = OGL_main_draw_context();
		env->begin(0, 0, 0, 1);
		ctx->init(4096, 4096);
		ctx->start_using_ctx();
		const int all[4] = {0, 0, draw_gl_env::size, draw_gl_env::size};
		gui_draw_loop_recursive(ctx, mgr->get_root_widget(), 1.0f, all, all);
		ctx->stop_using_ctx();
		env->end();
		return env->pixel(x, y)[0];
	}
	draw_gl_env* env = nullptr;
	gui_floating_window_mgr* mgr = nullptr;
};

TEST_F(gui_transition_draw, HalfWayEachEffectShowsThePictureAtAboutHalfStrength)
{
	struct effect_case {
		gui_window_effect effect;
		int x, y;          // a point the picture covers half way
		int out_x, out_y;  // one it does not (the zoom's picture is still small)
	} cases[] = {{effect_fade, 100, 100, 200, 200}, {effect_blur, 100, 100, 200, 200}, {effect_zoom, 60, 60, 140, 140}};
	for (const effect_case& c : cases) {
		auto* content = new table_controller("white");
		auto* w = new gui_unary_container(-1, nullptr);
		w->add_decorator(new gui_decorator_solid_bkgnd(w, 72, 1));
		content->set_this_as_my_root_widget(w);
		mgr->create_window(content, 1, window_style_plain, false);
		const int r[4] = {50, 50, 150, 150};
		mgr->set_window_position(content, r);
		frame({0, 0, draw_gl_env::size, draw_gl_env::size});
		mgr->set_window_visible(content, true, c.effect, 1.0f);
		for (int i = 0; i < 15; ++i)
			frame({0, 0, draw_gl_env::size, draw_gl_env::size});  // half a second of a one-second show
		const int half = red_at(c.x, c.y);
		EXPECT_GT(half, 80) << c.effect;
		EXPECT_LT(half, 180) << c.effect;
		// Outside the picture nothing is drawn; once shown the window is plain white.
		EXPECT_EQ(red_at(c.out_x, c.out_y), 0) << c.effect;
		for (int i = 0; i < 20; ++i)
			frame({0, 0, draw_gl_env::size, draw_gl_env::size});
		EXPECT_EQ(red_at(100, 100), 255) << c.effect;
		mgr->destroy_window(content, destroy_delete_content);
		frame({0, 0, draw_gl_env::size, draw_gl_env::size});
	}
}

}  // namespace
