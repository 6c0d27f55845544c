// Focus across the floating windows: a press on an empty part of a window keeps the keys with
// it (Return and Escape still reach its controller), a press on a window that lacks focus gives
// it the keys, and a button disabled while holding focus hands it up and shows no ring.
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/tree/gui_widget.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

// Records the keys that reach it.
class key_screen : public recording_controller {
public:
	key_screen() : recording_controller("screen") {}
	int handle_keyboard_input(int, int vkey, int flags) override
	{
		if (flags & gui_key_down)
			keys.push_back(vkey);
		return 1;
	}
	std::vector<int> keys;
};

class gui_window_focus : public gui_frames {
protected:
	void SetUp() override
	{
		mgr = new gui_floating_window_mgr();
		g_window_mgr = mgr;
		gui_widget_controller::set_root_controller(mgr);
		screen = new key_screen();
		gui_builder b(screen, &g_pln_theme, 1.0f);
		b.START_col(align_left, align_top, "page");
		b.ADD_action_button("button_minor.png", 7, "Continue", static_cast<gui_font_style>(32), false, true,
		                    aspect_free, true);
		b.END_col();
		b.finish();
		button = dynamic_cast<gui_basic_button*>(screen->get_root_widget()->get_nth_child(0));
		mgr->create_window(screen, 0, window_style_none, true);
		mgr->set_window_positioning_mode(screen, pos_mode_desktop, -1);
		frame();
	}
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete mgr;
		gui_frames::TearDown();
	}
	void click(float x, float y)
	{
		gui_event_dispatcher::event_mouse_down(at(x, y), 1);
		gui_event_dispatcher::event_mouse_up(at(x, y));
		frame();
	}
	gui_floating_window_mgr* mgr = nullptr;
	key_screen* screen = nullptr;
	gui_basic_button* button = nullptr;
};

TEST_F(gui_window_focus, PressOnAnEmptyPartKeepsTheKeysWithTheWindow)
{
	ASSERT_TRUE(button->try_take_focus());
	click(700, 100);  // nothing there but the window
	EXPECT_TRUE(button->has_focus());
	gui_commander::dispatch_keyboard_input(13, 13, gui_key_down);
	gui_commander::dispatch_keyboard_input(27, 27, gui_key_down);
	EXPECT_EQ(screen->keys, (std::vector<int>{13, 27}));
	// With the focus on the desktop alone, a press on the window gives the window the keys.
	mgr->desktop()->try_take_focus();
	click(700, 100);
	EXPECT_TRUE(screen->is_in_focus_chain());
	gui_commander::dispatch_keyboard_input(13, 13, gui_key_down);
	EXPECT_EQ(screen->keys, (std::vector<int>{13, 27, 13}));
}

TEST_F(gui_window_focus, ButtonDisabledWhileFocusedHandsFocusUpWhenDrawn)
{
	NEED_GL(env);
	ASSERT_TRUE(button->try_take_focus());
	screen->disabled = 7;
	OGL_draw_context* ctx = OGL_main_draw_context();
	env->begin();
	ctx->init(4096, 4096);
	ctx->start_using_ctx();
	const int all[4] = {0, 0, 800, 600};  // the page as laid out, whatever part the target keeps
	gui_draw_loop_recursive(ctx, screen->get_root_widget(), 1.0f, all, all);
	ctx->stop_using_ctx();
	env->end();
	EXPECT_FALSE(button->has_focus());
	EXPECT_TRUE(screen->is_in_focus_chain());
	gui_commander::dispatch_keyboard_input(13, 13, gui_key_down);
	EXPECT_EQ(screen->keys, std::vector<int>{13});
	// It cannot take focus back while disabled.
	EXPECT_FALSE(button->try_take_focus());
}

}  // namespace
