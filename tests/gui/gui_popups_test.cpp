// Floating windows: layers and front-to-back order, the desktop-covering mode, timed hides
// reversing from the current progress for every effect, a zero duration acting at once, the
// modal barrier; the standard popup's keys, postcards and dismissal inside a modal frame.
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/popups/popup_widget_controller.h"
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

TEST_F(gui_windows, EachEffectReversesFromTheCurrentProgressBothWays)
{
	for (gui_window_effect e : {effect_fade, effect_blur, effect_zoom}) {
		table_controller* a = content("a");
		mgr->create_window(a, 0, window_style_plain, false);
		frame();
		mgr->set_window_visible(a, true, e, 1.0f);
		gui_floating_window_frame* f = record(a)->frame;
		for (int i = 0; i < 12; ++i)
			frame();  // 0.4 s of a 1 s show
		EXPECT_NEAR(mgr->desktop()->get_window_xon_state(f), 0.4f, 0.01f) << e;
		mgr->set_window_visible(a, false, e, 1.0f);
		frame();
		EXPECT_NEAR(mgr->desktop()->get_window_xon_state(f), 0.4f - 1.0f / 30, 0.01f) << e;
		EXPECT_TRUE(a->get_parent_controller() != nullptr);  // still served while it goes
		for (int i = 0; i < 5; ++i)
			frame();  // down to about 0.2
		// Shown again half way out: it climbs from where it is, over (1 - p) x duration.
		const float p = mgr->desktop()->get_window_xon_state(f);
		mgr->set_window_visible(a, true, e, 1.0f);
		for (int i = 0; i < 3; ++i)
			frame();
		EXPECT_NEAR(mgr->desktop()->get_window_xon_state(f), p + 0.1f, 0.01f) << e;
		EXPECT_FALSE(f->timer_running()) << e;  // the pending hide is called off
		mgr->set_window_visible(a, false, e, 1.0f);
		for (int i = 0; i < 12; ++i)
			frame();  // p x duration later it is gone
		EXPECT_EQ(mgr->desktop()->get_window_xon_state(f), 0.0f) << e;
		EXPECT_EQ(f->get_parent(), nullptr) << e;
		EXPECT_EQ(record(a)->get_parent_controller(), nullptr) << e;
		EXPECT_EQ(a->deactivations, 1) << e;
		mgr->destroy_window(a, destroy_delete_content);
		frame();
	}
}

// A modal window (layer 2) stands a barrier right behind it that grows with the window's
// progress and keeps presses from the windows below; it goes when the window has gone.
TEST_F(gui_windows, ModalWindowHoldsABarrierOverTheWindowsBelow)
{
	table_controller* main = content("main");
	mgr->create_window(main, 0, window_style_none, true);
	mgr->set_window_positioning_mode(main, pos_mode_desktop, -1);
	table_controller* modal = content("modal");
	mgr->create_window(modal, 2, window_style_plain, false);
	const int r[4] = {300, 200, 500, 400};
	mgr->set_window_position(modal, r);
	frame();
	EXPECT_EQ(mgr->desktop()->barrier()->get_parent(), nullptr);
	mgr->set_window_visible(modal, true, effect_fade, 1.0f);
	for (int i = 0; i < 15; ++i)
		frame();
	gui_widget* barrier = mgr->desktop()->barrier();
	ASSERT_EQ(barrier->get_parent(), mgr->desktop());
	EXPECT_EQ(mgr->desktop()->get_nth_child(0), record(modal)->frame);
	EXPECT_EQ(mgr->desktop()->get_nth_child(1), barrier);
	EXPECT_EQ(mgr->desktop()->get_nth_child(2), record(main)->frame);
	EXPECT_NEAR(barrier->own_opacity(), 0.5f, 0.05f);
	EXPECT_EQ(rect(barrier), (std::array<int, 4>{0, 0, 800, 600}));
	// A press outside the modal window stops at the barrier.
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(at(50, 50), 1), 0);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], barrier);
	gui_event_dispatcher::event_mouse_up(at(50, 50));
	mgr->set_window_visible(modal, false, effect_none, 0);
	frame();
	EXPECT_EQ(barrier->get_parent(), nullptr);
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

// A listener that records the postcards it hears.
class postcard_log : public UTL_listener {
public:
	void ReceiveMessage(long m, long p) override { heard.push_back({m, p}); }
	std::vector<std::array<long, 2>> heard;
};

class test_popup : public popup_widget_controller {
public:
	test_popup(const std::string& cancel, UTL_listener* l, bool* deleted)
	    : popup_widget_controller("TITLE", "Done", cancel, l, 0, 60, 7, 8, 0), deleted_(deleted)
	{
	}
	~test_popup() override { *deleted_ = true; }
	void build_main_content_area(gui_builder& b) override { b.ADD_text_static("content", static_cast<gui_font_style>(7)); }

private:
	bool* deleted_;
};

class gui_popup : public gui_windows {
protected:
	test_popup* open(const std::string& cancel)
	{
		auto* p = new test_popup(cancel, &log, &deleted);
		p->build_window();
		mgr->create_window(p, 2, window_style_plain, true);
		frame();
		return p;
	}
	static const int down = gui_key_down;
	postcard_log log;
	bool deleted = false;
};

TEST_F(gui_popup, KeysPressTheButtonsThatExist)
{
	struct key_case {
		const char* cancel;
		bool escape_may_confirm;
		int vkey;
		int flags;
		std::vector<std::array<long, 2>> heard;  // nothing: the popup stays
	} cases[] = {
	    {"", false, 27, down, {}},                  // no Cancel: Escape does nothing
	    {"", true, 27, down, {{0, 60}}},            // unless Escape may confirm
	    {"Cancel", true, 27, down, {{7, 8}}},       // Cancel exists: Escape cancels
	    {"Cancel", false, 13, down, {{0, 60}}},     // Return confirms
	    {"", false, 187, down, {{0, 60}}},          // and so does Enter
	    {"Cancel", false, 13, gui_key_up, {}},      // key-up does nothing
	};
	for (const key_case& k : cases) {
		log.heard.clear();
		deleted = false;
		test_popup* p = open(k.cancel);
		p->escape_may_confirm = k.escape_may_confirm;
		std::string text;
		p->get_text(popup_id_title, text);
		EXPECT_EQ(text, "TITLE");
		EXPECT_EQ(p->is_cmnd_btn_enabled(popup_cmd_cancel), std::string(k.cancel) != "");
		EXPECT_EQ(popup_widget_controller::open_popups(), 1);
		EXPECT_EQ(p->handle_keyboard_input(0, k.vkey, k.flags), k.heard.empty() ? 0 : 1) << k.cancel << k.vkey;
		EXPECT_EQ(log.heard, k.heard) << k.cancel << " " << k.vkey;
		if (k.heard.empty())
			p->dismiss();
		EXPECT_EQ(popup_widget_controller::open_popups(), 0);
		EXPECT_FALSE(mgr->has_window(p));
		frame();
		EXPECT_TRUE(deleted) << k.cancel << " " << k.vkey;
	}
}

// Dismissed inside a modal GUI-only frame, the popup's window goes at once but the controller
// lives until a frame that collects garbage: its caller is still on the stack.
TEST_F(gui_popup, DismissInAModalFrameDeletesOnlyAfterIt)
{
	test_popup* p = open("");
	gui_widget_controller::running_gui_in_hacked_mode = true;
	gui_widget_controller::disable_garbage_collection();
	p->btn_command_received(popup_cmd_confirm);
	frame();
	EXPECT_FALSE(mgr->has_window(p));
	EXPECT_FALSE(deleted);
	gui_widget_controller::reenable_garbage_collection();
	gui_widget_controller::running_gui_in_hacked_mode = false;
	EXPECT_EQ(log.heard, (std::vector<std::array<long, 2>>{{0, 60}}));
	frame();
	EXPECT_TRUE(deleted);
}

}  // namespace
