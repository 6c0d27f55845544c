// Help tips: the box width from the text, placement above or flipped below the mouse inside the
// monitor with the anchor following the mouse, and the timing (more than one second of rest,
// three seconds after a key, the widgets asked once per rest).
#include "core/GUI/help/help_class.h"
#include "core/GUI/help/help_tip_wc.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/platform/input/WIN_cursor.h"
#include "core/platform/window/WIN_window.h"
#include "core/platform/wmgr/wmgr_input_record.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

TEST(help_tips, BoxWidthFollowsTheTextAndItsLinesAt300)
{
	EXPECT_EQ(help_class::tip_width(120, 1), 136);
	EXPECT_EQ(help_class::tip_width(299, 1), 315);
	EXPECT_EQ(help_class::tip_width(450, 3), 316);
	EXPECT_EQ(help_class::tip_width(900, 5), 416);
}

TEST(help_tips, PlacementStaysInsideTheMonitorAndFlipsNearTheTop)
{
	const int monitor[4] = {0, 0, 800, 600};
	struct place_case {
		const char* name;
		float mx, my;
		std::array<int, 4> tip, anchor;
		int inverted;
	} cases[] = {
	    {"room above: centred over the mouse, 8 above", 400, 300, {332, 308, 468, 338}, {395, 304, 405, 308}, 0},
	    {"near the top: below, 20 under, anchor on its top", 400, 590, {332, 540, 468, 570}, {395, 570, 405, 574}, 1},
	    {"near the left: 10 in, anchor 4 in from the box", 5, 300, {10, 308, 146, 338}, {14, 304, 24, 308}, 0},
	    {"near the right: 10 in, anchor 4 in from the box", 798, 300, {654, 308, 790, 338}, {776, 304, 786, 308}, 0},
	};
	for (const place_case& c : cases) {
		std::array<int, 4> tip{}, anchor{};
		int inverted = -1;
		help_class::place_tip(monitor, c.mx, c.my, 136, 30, tip.data(), anchor.data(), &inverted);
		EXPECT_EQ(tip, c.tip) << c.name;
		EXPECT_EQ(anchor, c.anchor) << c.name;
		EXPECT_EQ(inverted, c.inverted) << c.name;
	}
}

// A widget that answers a help tip (or none) and counts how often it was asked.
class tip_widget : public gui_widget {
public:
	tip_widget(gui_widget* parent, const std::string& tip) : gui_widget(parent, gui_widget_no_flags), tip_(tip) {}
	gui_event_result get_help_tip(float, float, std::string* tip) override
	{
		++asked;
		if (tip_.empty())
			return gui_pass_it_up;
		*tip = tip_;
		return gui_ate_it;
	}
	gui_event_result cursor_adjust(float, float, mouse_cursor_type* c) override
	{
		if (cursor == mc_default)
			return gui_pass_it_up;
		*c = cursor;
		return gui_ate_it;
	}
	int asked = 0;
	mouse_cursor_type cursor = mc_default;

private:
	std::string tip_;
};

class help_timing : public gui_frames {
protected:
	void SetUp() override
	{
		mgr = new gui_floating_window_mgr();
		g_window_mgr = mgr;
		gui_widget_controller::set_root_controller(mgr);
		page = new table_controller("page");
		auto* root = new gui_unary_container(-1, nullptr);
		with_tip = new tip_widget(root, "Open the installer options");
		page->set_this_as_my_root_widget(root);
		mgr->create_window(page, 0, window_style_none, true);
		mgr->set_window_positioning_mode(page, pos_mode_desktop, -1);
		mnw = mnw_record();
		mnw.x = 400, mnw.y = 300;
	}
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete mgr;
		gui_frames::TearDown();
	}
	// Frames for the given seconds (30 a second), each followed by the help step.
	void run(double seconds)
	{
		for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5); ++i) {
			frame();
			h.mouse_help_per_wind(0);
		}
	}
	help_class h;
	gui_floating_window_mgr* mgr = nullptr;
	table_controller* page = nullptr;
	tip_widget* with_tip = nullptr;
};

TEST_F(help_timing, TipAppearsAfterMoreThanASecondOfRestAndAKeyHoldsItOffForThree)
{
	run(1.0 / 30);  // the rest starts with the first frame
	run(29.0 / 30);  // a second less a frame: not yet
	EXPECT_FALSE(h.tip_shown());
	EXPECT_EQ(with_tip->asked, 0);
	run(2.0 / 30);
	EXPECT_TRUE(h.tip_shown());
	EXPECT_EQ(h.tip_text(), "Open the installer options");
	run(1.0);
	EXPECT_EQ(with_tip->asked, 1);  // asked once per rest
	EXPECT_EQ(h.anchor_window()->inverted, 0);
	// A key hides it, and it stays hidden for three seconds though the mouse rests.
	mnw.key_went_down = 1;
	run(1.0 / 30);
	EXPECT_FALSE(g_window_mgr->window_is_visible(h.tip_window()));
	run(2.9);
	EXPECT_FALSE(h.tip_shown());
	run(0.2);
	EXPECT_TRUE(h.tip_shown());
	EXPECT_EQ(with_tip->asked, 2);
	// The mouse moves: it fades out.
	mnw.x += 3;
	run(1.0 / 30);
	EXPECT_FALSE(g_window_mgr->window_is_visible(h.tip_window()));
}

TEST_F(help_timing, RestingOverNoTipShowsNothingAndAsksOnce)
{
	page->set_this_as_my_root_widget(new tip_widget(nullptr, ""));
	auto* none = dynamic_cast<tip_widget*>(page->get_root_widget());
	run(3);
	EXPECT_FALSE(h.tip_shown());
	EXPECT_EQ(h.tip_window(), nullptr);
	EXPECT_EQ(none->asked, 1);
}

// In a real (hidden) main window: the cursor a widget asks for is applied once, again only when
// the type or the dragging flag changes; the hidden types hide the system cursor, the lower right
// corner shows the arrow.
TEST_F(help_timing, CursorIsAppliedOnlyWhenItChanges)
{
	NEED_GL(env);
	WIN_set_create_hidden(true);
	const int b[4] = {0, 0, 800, 600};
	skyvane_window* main = wmgr_create_new_window(wmgr_mode_window, wmgr_usage_normal_visuals, b, 0, nullptr, 0, 0, 0, 1);
	ASSERT_NE(main, nullptr);
	ASSERT_EQ(wmgr_get_main_window(), main);
	wins.win_width = 800;
	with_tip->cursor = mc_handle;
	run(0.2);
	EXPECT_EQ(h.applied_cursor(), mc_handle);
	EXPECT_FALSE(h.applied_dragging());
	EXPECT_EQ(h.cursor_changes(), 1);
	run(0.2);
	EXPECT_EQ(h.cursor_changes(), 1);
	// Holding the left button over the handle: its dragging image; letting go: back.
	mnw.left_held = 1;
	run(0.2);
	EXPECT_TRUE(h.applied_dragging());
	EXPECT_EQ(h.cursor_changes(), 2);
	mnw.left_held = 0;
	run(0.2);
	EXPECT_FALSE(h.applied_dragging());
	EXPECT_EQ(h.cursor_changes(), 3);
	// A hidden cursor hides the system's; the corner shows the arrow and the cursor again.
	with_tip->cursor = mc_hidden;
	run(0.1);
	EXPECT_EQ(h.applied_cursor(), mc_hidden);
	EXPECT_FALSE(WIN_cursor_is_visible());
	mnw.x = 790, mnw.y = 10;
	run(0.1);
	EXPECT_EQ(h.applied_cursor(), mc_default);
	EXPECT_TRUE(WIN_cursor_is_visible());
	EXPECT_EQ(h.cursor_changes(), 5);
	delete main;
}

TEST(help_cursors, LowerRightCornerKeepsTheArrow)
{
	struct corner_case {
		float x, y;
		mouse_cursor_type shown;
	} cases[] = {{790, 10, mc_default}, {785, 0, mc_default}, {800, 15, mc_default},
	             {784, 10, mc_button},  {790, 16, mc_button}, {400, 300, mc_button}};
	for (const corner_case& c : cases)
		EXPECT_EQ(help_class::cursor_for(mc_button, c.x, c.y, 800), c.shown) << c.x << "," << c.y;
}

// The cursor images decode into system cursors; types without an image make none.
TEST(help_cursors, ImagesBecomeCursorsAndTypesWithoutOneMakeNone)
{
	NEED_GL(env);
	EXPECT_NE(help_class::load_cursor(mc_button, false), nullptr);
	EXPECT_NE(help_class::load_cursor(mc_handle, true), nullptr);
	EXPECT_EQ(help_class::load_cursor(mc_default, false), nullptr);
	EXPECT_EQ(help_class::load_cursor(mc_button, true), nullptr);  // no dragging image for it
}

}  // namespace
