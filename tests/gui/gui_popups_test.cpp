// Floating windows: layers and front-to-back order, the desktop-covering mode, timed hides
// reversing from the current progress, and a zero duration acting at once.
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

class gui_windows : public gui_frames {
protected:
	void SetUp() override
	{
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
	table_controller* content(const char* name)
	{
		auto* c = new table_controller(name);
		c->set_this_as_my_root_widget(new gui_unary_container(-1, nullptr));
		return c;
	}
	gui_floating_window_controller* record(gui_widget_controller* c)
	{
		for (auto* w : mgr->windows)
			if (w->content == c)
				return w;
		return nullptr;
	}
	gui_floating_window_mgr* mgr;
};

TEST_F(gui_windows, HigherLayersStayInFrontAndShowingBringsAWindowToTheFrontOfItsLayer)
{
	table_controller* a = content("a");
	table_controller* b = content("b");
	table_controller* top = content("top");
	mgr->create_window(a, 0, window_style_none, true);
	mgr->create_window(top, 2, window_style_plain, true);
	mgr->create_window(b, 0, window_style_none, true);
	ASSERT_EQ(mgr->windows.size(), 3u);
	EXPECT_EQ(mgr->windows[0]->content, top);
	EXPECT_EQ(mgr->windows[1]->content, b);
	EXPECT_EQ(mgr->windows[2]->content, a);
	mgr->set_window_visible(a, true, effect_none, 0);
	EXPECT_EQ(mgr->windows[1]->content, a);
	// The desktop's children follow the list: index 0 is drawn on top.
	EXPECT_EQ(mgr->desktop()->get_nth_child(0), record(top)->frame);
	EXPECT_EQ(a->activations, 1);
}

TEST_F(gui_windows, DesktopModeCoversTheDesktopAndFollowsItsSize)
{
	table_controller* a = content("a");
	mgr->create_window(a, 0, window_style_none, true);
	mgr->set_window_positioning_mode(a, pos_mode_desktop, -1);
	frame({0, 0, 800, 600});
	EXPECT_EQ(rect(a->get_root_widget()), (std::array<int, 4>{0, 0, 800, 600}));
	frame({0, 0, 1000, 700});
	EXPECT_EQ(rect(a->get_root_widget()), (std::array<int, 4>{0, 0, 1000, 700}));
}

TEST_F(gui_windows, HidingDuringAShowReversesFromTheCurrentProgress)
{
	table_controller* a = content("a");
	mgr->create_window(a, 0, window_style_plain, false);
	frame();
	mgr->set_window_visible(a, true, effect_fade, 1.0f);
	gui_floating_window_frame* f = record(a)->frame;
	for (int i = 0; i < 12; ++i)
		frame();  // 0.4 s of a 1 s fade in
	const float p = mgr->desktop()->get_window_xon_state(f);
	EXPECT_NEAR(p, 0.4f, 0.01f);
	mgr->set_window_visible(a, false, effect_fade, 1.0f);
	frame();
	EXPECT_NEAR(mgr->desktop()->get_window_xon_state(f), 0.4f - 1.0f / 30, 0.01f);
	EXPECT_TRUE(a->get_parent_controller() != nullptr);  // still served while it fades
	for (int i = 0; i < 12; ++i)
		frame();  // p x duration = 0.4 s later it is gone
	EXPECT_EQ(mgr->desktop()->get_window_xon_state(f), 0.0f);
	EXPECT_EQ(f->get_parent(), nullptr);
	EXPECT_EQ(record(a)->get_parent_controller(), nullptr);
	EXPECT_EQ(a->deactivations, 1);
}

TEST_F(gui_windows, ZeroDurationShowsAndHidesAtOnce)
{
	table_controller* a = content("a");
	mgr->create_window(a, 0, window_style_plain, false);
	mgr->set_window_visible(a, true, effect_fade, 0);
	EXPECT_EQ(mgr->desktop()->get_window_xon_state(record(a)->frame), 1.0f);
	EXPECT_TRUE(mgr->window_is_visible(a));
	mgr->set_window_visible(a, false, effect_fade, 0);
	EXPECT_EQ(record(a)->frame->get_parent(), nullptr);
	EXPECT_FALSE(mgr->window_is_visible(a));
}

}  // namespace
