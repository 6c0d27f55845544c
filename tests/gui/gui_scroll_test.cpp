// Scrolling: wheel steps and the hand-up at both ends, a focused box of text scrolled by keys,
// zoom around the pointer, focus revealed once per newly focused widget, scroll bars only on
// overflow, the scroll bar's regions and thumb drag, and a press on a button inside a scroller
// becoming a scroll.
#include <cmath>

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/controls/gui_scrollbar.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/layout/gui_scroller.h"
#include "core/OGL/draw/OGL_colors.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

// Content of a fixed size whose children sit at fixed places from its top-left corner.
class board : public gui_widget {
public:
	board(gui_widget* parent, int w, int h) : gui_widget(parent, gui_widget_no_flags), w_(w), h_(h) {}
	void place(gui_widget* c, int x, int y_down, int w, int h) { spots_.push_back({c, {x, y_down, w, h}}); }
	void minimum_width(int& w) override { w = w_; }
	void minimum_height(int, int& h) override { h = h_; }
	void repack() override
	{
		for (auto& s : spots_)
			s.first->set_bounds(bounds()[0] + s.second[0], bounds()[3] - s.second[1] - s.second[3],
			                    bounds()[0] + s.second[0] + s.second[2], bounds()[3] - s.second[1]);
	}

private:
	int w_, h_;
	std::vector<std::pair<gui_widget*, std::array<int, 4>>> spots_;
};

// Content that grows with the scroller's zoom factor.
class zoomed_board : public gui_widget {
public:
	zoomed_board(gui_scroller* s, int size) : gui_widget(s, gui_widget_no_flags), s_(s), size_(size) {}
	void minimum_width(int& w) override { w = static_cast<int>(std::lround(size_ * s_->get_zoom())); }
	void minimum_height(int, int& h) override { h = static_cast<int>(std::lround(size_ * s_->get_zoom())); }

private:
	gui_scroller* s_;
	int size_;
};

class command_controller : public recording_controller {
public:
	command_controller() : recording_controller("scrolling") {}
};

// A scroll controller as the root widget of a controller that is the root, in 100 x 100.
class gui_scroll : public gui_frames {
protected:
	void make(int has_h, int has_v, bool zoom = false)
	{
		c = new command_controller;
		sc = new gui_scroll_controller(has_h, has_v, zoom, "", nullptr, &g_pln_theme);
		s = sc->get_content_area();
		c->set_this_as_my_root_widget(sc);
		run_as_root(c);
	}
	void frame100() { frame({0, 0, 100, 100}); }
	int bar_thickness()
	{
		int t = 0;
		sc->get_scrollbar(1)->get_minimum_width(t);
		return t;
	}
	command_controller* c = nullptr;
	gui_scroll_controller* sc = nullptr;
	gui_scroller* s = nullptr;
};

TEST_F(gui_scroll, WheelStepsThreeLinesAndHandsUpAtEitherEnd)
{
	struct wheel_case {
		float start;
		int delta;
		float after;
		int not_consumed;
	} cases[] = {
	    {0, 1, 0, 1},       // at the top, towards the top
	    {0, -1, 48, 0},     // one notch down: three lines of 16
	    {0, -3, 144, 0},    // three notches
	    {150, 2, 54, 0},    // towards the top
	    {5, 1, 0, 0},       // part of a notch left
	    {300, -1, 300, 1},  // at the bottom, further down
	    {295, -1, 300, 0},  // clamped at the bottom
	    {300, 1, 252, 0},   // back up from the bottom
	};
	make(0, 1);
	new board(s, 50, 400);
	frame100();
	ASSERT_EQ(s->get_range(1), 300);
	for (const wheel_case& k : cases) {
		SCOPED_TRACE(testing::Message() << "start " << k.start << " delta " << k.delta);
		s->scroll_to(0, k.start);
		frame100();
		EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(40, 50, k.delta), k.not_consumed);
		EXPECT_EQ(s->get_y_offset(), k.after);
		frame100();
		// The content's top sits the offset above the scroller's top.
		EXPECT_EQ(s->content()->bounds()[3], 100 + static_cast<int>(k.after));
	}
}

TEST_F(gui_scroll, TextBoxScrollsByPageHomeEndAndArrowsWhileFocused)
{
	const int page_up = 33, page_down = 34, end = 35, home = 36, left = 37, up = 38, down = 40;
	const int repeat = 0;  // a held key's repeats carry neither flag
	struct key_case {
		float start;
		int vkey, flags;
		float after;
		int handled;
	} cases[] = {
	    {0, down, gui_key_down, 16, 1},          // a line
	    {100, up, gui_key_down, 84, 1},          //
	    {0, down, repeat, 16, 1},                // held down, it goes on
	    {0, down, gui_key_up, 0, 1},             // the release only ends it
	    {0, page_down, gui_key_down, 84, 1},     // a page less the line read last
	    {300, page_up, gui_key_down, 216, 1},    //
	    {250, page_down, gui_key_down, 300, 1},  // clamped at the bottom
	    {150, home, gui_key_down, 0, 1},         //
	    {150, end, gui_key_down, 300, 1},        //
	    {0, up, gui_key_down, 0, 1},             // at an end the arrow is still its own
	    {300, down, gui_key_down, 300, 1},       //
	    {100, left, gui_key_down, 100, 0},       // no sideways scrolling here: not its key
	    {100, 'A', gui_key_down, 100, 0},        //
	};
	make(0, 1);
	new board(s, 50, 400);
	sc->set_keyboard_scrolling("focus_res_square.png");
	frame100();
	ASSERT_EQ(s->get_range(1), 300);
	ASSERT_TRUE(sc->try_take_focus());
	for (const key_case& k : cases) {
		SCOPED_TRACE(testing::Message() << "start " << k.start << " key " << k.vkey << " flags " << k.flags);
		s->scroll_to(0, k.start);
		frame100();
		EXPECT_EQ(gui_commander::dispatch_keyboard_input(0, k.vkey, k.flags), k.handled);
		EXPECT_EQ(s->get_y_offset(), k.after);
		frame100();
		EXPECT_EQ(s->content()->bounds()[3], 100 + static_cast<int>(k.after));
	}
}

TEST_F(gui_scroll, TextBoxTakesFocusOnlyWithSomethingToScroll)
{
	make(0, 1);
	board* text = new board(s, 50, 80);
	frame100();
	EXPECT_FALSE(sc->can_take_focus()) << "a plain scroll area is no stop of its own";
	sc->set_keyboard_scrolling("focus_res_square.png");
	EXPECT_FALSE(sc->can_take_focus()) << "the text fits";
	delete text;
	new board(s, 50, 400);
	frame100();
	EXPECT_TRUE(sc->can_take_focus());
	// A press into the text gives it the keys; so does Tab.
	gui_event_dispatcher::event_mouse_down(at(40, 50), 1);
	gui_event_dispatcher::event_mouse_up(at(40, 50));
	EXPECT_TRUE(sc->has_focus());
	c->try_take_focus();
	gui_commander::dispatch_keyboard_input(9, 9, gui_key_down);
	EXPECT_TRUE(sc->has_focus());
}

TEST_F(gui_scroll, InnerScrollerAtItsEndLeavesTheWheelToTheOuterOne)
{
	make(0, 1);
	board* outer = new board(s, 50, 400);
	auto* inner = new gui_scroll_controller(0, 1, false, "", outer, &g_pln_theme);
	new board(inner->get_content_area(), 40, 300);
	outer->place(inner, 0, 50, 50, 100);
	frame100();
	s->scroll_to(0, 50);  // the inner area now fills the outer view
	frame100();
	ASSERT_EQ(rect(inner), (std::array<int, 4>{0, 0, 50, 100}));
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(20, 50, -1), 0);
	EXPECT_EQ(inner->get_content_area()->get_y_offset(), 48);
	EXPECT_EQ(s->get_y_offset(), 50);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(20, 50, 1), 0);
	EXPECT_EQ(inner->get_content_area()->get_y_offset(), 0);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(20, 50, 1), 0);  // inner at its top
	EXPECT_EQ(inner->get_content_area()->get_y_offset(), 0);
	EXPECT_EQ(s->get_y_offset(), 2);
}

TEST_F(gui_scroll, ZoomKeepsTheContentPointUnderThePointer)
{
	struct zoom_case {
		int delta;
		int level;
	} cases[] = {{1, 5}, {-1, 3}, {2, 6}, {3, 7}};
	for (const zoom_case& k : cases) {
		SCOPED_TRACE(testing::Message() << "delta " << k.delta);
		make(0, 0, true);
		new zoomed_board(s, 200);
		frame100();
		s->scroll_to(50, 50);
		frame100();
		// Content point under (30, 60), in units of the unzoomed content.
		const float before_x = (30 - s->content()->bounds()[0]) / s->get_zoom();
		const float before_y = (s->content()->bounds()[3] - 60) / s->get_zoom();
		EXPECT_EQ(before_x, 80);
		EXPECT_EQ(before_y, 90);
		EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(30, 60, k.delta), 0);
		EXPECT_EQ(s->get_zoom_level(), k.level);
		frame100();
		EXPECT_EQ(s->content()->bounds()[2] - s->content()->bounds()[0], std::lround(200 * s->get_zoom()));
		EXPECT_NEAR((30 - s->content()->bounds()[0]) / s->get_zoom(), before_x, 1.0);
		EXPECT_NEAR((s->content()->bounds()[3] - 60) / s->get_zoom(), before_y, 1.0);
	}
}

TEST_F(gui_scroll, ZoomStopsAtTheEndsOfTheTableAndThenHandsUp)
{
	make(0, 0, true);
	new zoomed_board(s, 200);
	frame100();
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(30, 60, 20), 0);
	EXPECT_EQ(s->get_zoom_level(), 10);
	EXPECT_EQ(s->get_zoom(), 8.0f);
	frame100();
	const float x = s->get_x_offset(), y = s->get_y_offset();
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(30, 60, 1), 1);
	EXPECT_EQ(s->get_x_offset(), x);
	EXPECT_EQ(s->get_y_offset(), y);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_wheel(30, 60, -30), 0);
	EXPECT_EQ(s->get_zoom(), 0.25f);
}

TEST_F(gui_scroll, FocusMovingOutOfViewIsRevealedOncePerNewlyFocusedWidget)
{
	make(0, 1);
	board* b = new board(s, 50, 400);
	fixed_widget* first = new fixed_widget(b, 10, 10, true);
	fixed_widget* far = new fixed_widget(b, 10, 10, true);
	b->place(first, 5, 10, 20, 20);  // content y 10..30
	b->place(far, 5, 250, 20, 20);   // content y 250..270
	frame100();
	ASSERT_TRUE(gui_tab_std_nav_handler(false, sc));
	ASSERT_TRUE(first->has_focus());
	s->keep_focus_visible();
	EXPECT_EQ(s->get_y_offset(), 0);  // already in view
	// Tab reaches the control scrolled out of view.
	ASSERT_TRUE(gui_tab_std_nav_handler(false, sc));
	ASSERT_TRUE(far->has_focus());
	s->keep_focus_visible();
	frame100();
	// Its bottom edge ends half its height above the scroller's bottom.
	EXPECT_EQ(s->get_y_offset(), 180);
	EXPECT_EQ(far->bounds()[1], 10);
	// The same widget is not pulled back into view again.
	s->scroll_to(0, 0);
	frame100();
	s->keep_focus_visible();
	EXPECT_EQ(s->get_y_offset(), 0);
	// Focus back on the first one, which is now above the view: revealed.
	s->scroll_to(0, 300);
	frame100();
	ASSERT_TRUE(first->try_take_focus());
	s->keep_focus_visible();
	frame100();
	EXPECT_EQ(s->get_y_offset(), 0);
	EXPECT_EQ(first->bounds()[3], 90);
}

TEST_F(gui_scroll, RevealRectMovesTheLeastOnBothAxes)
{
	make(1, 1);
	new board(s, 400, 400);
	frame100();
	const int t = bar_thickness();
	ASSERT_EQ(rect(s), (std::array<int, 4>{0, t, 100 - t, 100}));
	s->scroll_to(100, 100);
	frame100();
	const int inside[4] = {20, 40, 40, 60};
	s->reveal_rect(inside);
	EXPECT_EQ(s->get_x_offset(), 100);
	EXPECT_EQ(s->get_y_offset(), 100);
	// 20 x 20 sticking out at the right and below: shrunk edges are 10 inside the view.
	const int out[4] = {100 - t - 5, t - 15, 100 - t + 15, t + 5};
	s->reveal_rect(out);
	EXPECT_EQ(s->get_x_offset(), 125);
	EXPECT_EQ(s->get_y_offset(), 125);
	const int left_above[4] = {-50, 150, -30, 170};
	s->reveal_rect(left_above);
	EXPECT_EQ(s->get_x_offset(), 65);
	EXPECT_EQ(s->get_y_offset(), 45);
}

TEST_F(gui_scroll, ScrollBarsOnlyWhenTheContentOverflows)
{
	struct bars_case {
		int has_h, has_v, content_w, content_h;
		bool h_bar, v_bar;
	} cases[] = {
	    {1, 1, 50, 50, false, false}, {1, 1, 200, 50, true, false},  {1, 1, 50, 200, false, true},
	    {1, 1, 200, 200, true, true}, {0, 1, 200, 50, false, false}, {0, 1, 50, 200, false, true},
	    {1, 0, 200, 50, true, false}, {1, 0, 50, 200, false, false},
	};
	for (const bars_case& k : cases) {
		SCOPED_TRACE(testing::Message() << "has " << k.has_h << k.has_v << " content " << k.content_w << "x"
		                                << k.content_h);
		make(k.has_h, k.has_v);
		fixed_widget* content = new fixed_widget(s, k.content_w, k.content_h);
		frame100();
		const int t = bar_thickness();
		const int hh = k.h_bar ? t : 0, vw = k.v_bar ? t : 0;
		EXPECT_EQ(rect(s), (std::array<int, 4>{0, hh, 100 - vw, 100}));
		EXPECT_EQ(rect(sc->get_scrollbar(0)), (std::array<int, 4>{0, 0, 100 - vw, hh}));
		EXPECT_EQ(rect(sc->get_scrollbar(1)), (std::array<int, 4>{100 - vw, hh, 100, 100}));
		// Top-left of the content shows; it is exactly as wide (high) as the view on an axis
		// that does not scroll, at least as wide (high) on one that does.
		const int cw = k.has_h ? std::max(k.content_w, 100 - vw) : 100 - vw;
		const int ch = k.has_v ? std::max(k.content_h, 100 - hh) : 100 - hh;
		EXPECT_EQ(rect(content), (std::array<int, 4>{0, 100 - ch, cw, 100}));
	}
}

TEST_F(gui_scroll, MinimumSizeLeavesTheScrollingAxisToTheParent)
{
	make(0, 1);
	new fixed_widget(s, 70, 500);
	int w = 0, h = 0;
	sc->get_minimum_width(w);
	sc->get_minimum_height(w, h);
	EXPECT_EQ(w, 70 + bar_thickness());
	EXPECT_EQ(h, 0);
}

TEST_F(gui_scroll, ProviderValuesGrowUpwardAndAreClampedWhenTheContentShrinks)
{
	make(0, 1);
	fixed_widget* content = new fixed_widget(s, 50, 400);
	frame100();
	const int vw = bar_thickness();
	EXPECT_EQ(s->get_page(0), 100 - vw);
	EXPECT_EQ(s->get_page(1), 100);
	EXPECT_EQ(s->get_range(0), 0);
	EXPECT_EQ(s->get_range(1), 300);
	EXPECT_EQ(s->get_value(1), 300);  // at the top
	s->set_value(1, 100);
	frame100();
	EXPECT_EQ(s->get_y_offset(), 200);
	EXPECT_EQ(content->bounds()[1], 0 - 100);
	// The content shrinks to 250: offset 200 is past its end and comes back to 150.
	delete content;
	new fixed_widget(s, 50, 250);
	frame100();
	EXPECT_EQ(s->get_y_offset(), 150);
	EXPECT_EQ(s->get_value(1), 0);
}

// A provider with fixed numbers, recording what the bar sets.
struct fake_provider : gui_scrollbar_provider {
	float page = 100, value = 150, range = 300;
	float get_page(int) override { return page; }
	float get_value(int) override { return value; }
	void set_value(int, float v) override { value = v; }
	float get_range(int) override { return range; }
};

TEST(gui_scrollbar_regions, PressesMoveTowardsThePressAndTheThumbDragsByTravel)
{
	struct press_case {
		float start, at;
		gui_scrollbar::region_t region;
		float after;
	} cases[] = {
	    {150, 5, gui_scrollbar::before_track, 140},        // arrow: a tenth of a page
	    {150, 205, gui_scrollbar::after_track, 160},       // the other arrow
	    {150, 50, gui_scrollbar::track_before_thumb, 50},  // track: a page
	    {150, 150, gui_scrollbar::track_after_thumb, 250},
	    {150, 100, gui_scrollbar::thumb, 150},   // the thumb itself does not jump
	    {5, 5, gui_scrollbar::before_track, 0},  // clamped at both ends
	    {295, 205, gui_scrollbar::after_track, 300},
	    {250, 199, gui_scrollbar::track_after_thumb, 300},  // the page is clamped too
	    {250, 200, gui_scrollbar::after_track, 260},        // the track's end belongs to the arrow
	};
	for (int axis = 0; axis < 2; ++axis)
		for (const press_case& k : cases) {
			SCOPED_TRACE(testing::Message() << "axis " << axis << " start " << k.start << " at " << k.at);
			fake_provider p;
			p.value = k.start;
			gui_scrollbar bar(axis, &p, -1, nullptr, nullptr);
			if (axis == 0)
				bar.set_bounds(0, 0, 214, 14);
			else
				bar.set_bounds(0, 0, 14, 214);
			const float x = axis == 0 ? k.at : 7, y = axis == 0 ? 7 : k.at;
			EXPECT_EQ(bar.region_at(k.at), k.region);
			EXPECT_EQ(bar.click_down(x, y, 0, 1), gui_ate_it);
			bar.click_up(x, y, 0);
			EXPECT_FLOAT_EQ(p.value, k.after);
		}
}

TEST(gui_scrollbar_regions, ThumbLengthFollowsThePageAndDragMovesByTravelTimesRangeOverRoom)
{
	fake_provider p;
	gui_scrollbar bar(1, &p, -1, nullptr, nullptr);
	bar.set_bounds(0, 0, 14, 214);
	float e[6];
	bar.get_edges(e);
	// Track 14..200 (186 long); thumb 186 x 100 / 400; value 150 of 300 puts it half way.
	EXPECT_FLOAT_EQ(e[1], 14);
	EXPECT_FLOAT_EQ(e[4], 200);
	EXPECT_FLOAT_EQ(e[3] - e[2], 46.5f);
	EXPECT_FLOAT_EQ(e[2], 14 + (186 - 46.5f) / 2);
	ASSERT_EQ(bar.click_down(7, 100, 0, 1), gui_ate_it);
	bar.click_drag(7, 100 + 27.9f, 0);  // 27.9 x 300 / 139.5 = 60
	EXPECT_NEAR(p.value, 210, 1e-3);
	bar.click_drag(7, 100 - 13.95f, 0);  // measured from the press, not the last drag
	EXPECT_NEAR(p.value, 120, 1e-3);
	bar.click_drag(7, 400, 0);
	EXPECT_FLOAT_EQ(p.value, 300);
	bar.click_up(7, 400, 0);
	bar.click_drag(7, 0, 0);  // released: drags do nothing
	EXPECT_FLOAT_EQ(p.value, 300);
	// With nothing beyond the page the thumb fills the track.
	p.range = 0, p.value = 0;
	bar.get_edges(e);
	EXPECT_FLOAT_EQ(e[2], 14);
	EXPECT_FLOAT_EQ(e[3], 200);
}

TEST_F(gui_scroll, ScrollBarMovesTheScrollerContent)
{
	make(0, 1);
	fixed_widget* content = new fixed_widget(s, 50, 400);
	frame100();
	gui_scrollbar* bar = sc->get_scrollbar(1);
	const int t = bar_thickness();
	// A press on the down arrow shows 10 units further down (a tenth of the 100 page).
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(at(100 - t / 2, 2), 1), 0);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], bar);
	gui_event_dispatcher::event_mouse_up(at(100 - t / 2, 2));
	frame100();
	EXPECT_EQ(s->get_y_offset(), 10);
	EXPECT_EQ(content->bounds()[3], 110);
}

TEST_F(gui_scroll, ButtonInsideGivesUpTheClickAndTheScrollerTakesTheDrags)
{
	make(0, 1);
	board* b = new board(s, 50, 400);
	auto* button =
	    new gui_action_button(4, b, "", "", 1, false, static_cast<gui_font_style>(60), aspect_free, true, false, c);
	b->place(button, 10, 20, 40, 20);
	frame100();
	ASSERT_EQ(rect(button), (std::array<int, 4>{10, 60, 50, 80}));
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(at(20, 70), 1), 0);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], button);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_drag(at(20, 50)), 0);  // 20 units down at once
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], s);
	EXPECT_EQ(s->get_y_offset(), 0);                     // the hand-off itself does not scroll
	gui_event_dispatcher::event_mouse_drag(at(20, 62));  // the pointer goes 12 up: so does the content
	gui_event_dispatcher::event_mouse_drag(at(22, 65));
	EXPECT_EQ(s->get_y_offset(), 15);
	gui_event_dispatcher::event_mouse_up(at(22, 65));
	frame100();
	EXPECT_EQ(rect(button), (std::array<int, 4>{10, 75, 50, 95}));
	EXPECT_TRUE(c->commands.empty());
	// A plain click still reaches the button.
	gui_event_dispatcher::event_mouse_down(at(20, 85), 1);
	gui_event_dispatcher::event_mouse_up(at(20, 85));
	EXPECT_EQ(c->commands, std::vector<int>{4});
}

TEST_F(gui_scroll, BuilderPutsChildrenIntoTheScrolledContent)
{
	c = new command_controller;
	gui_builder b(c, &g_pln_theme, 1.0f);
	b.START_v_scroll_controller();
	gui_widget* area = b.last();
	b.ADD_spacer_v(300);
	gui_widget* spacer = b.last();
	b.END_scroll_controller();
	EXPECT_EQ(b.depth(), 0);
	b.finish();
	auto* made = dynamic_cast<gui_scroll_controller*>(b.root());
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->get_content_area(), area);
	EXPECT_EQ(spacer->get_parent(), area);
	EXPECT_TRUE(made->get_content_area()->scrolls_v());
	EXPECT_FALSE(made->get_content_area()->scrolls_h());
	EXPECT_EQ(made->get_scrollbar(0)->get_parent(), made);
	run_as_root(c);
	frame100();
	EXPECT_EQ(made->get_content_area()->get_range(1), 200);
}

// Drawn on a real (hidden, software) OpenGL context; skipped without a display. Without a
// theme the bars and the corner are filled with the colours that stand in for the art.
class gui_scroll_draw : public draw_gl_test {
protected:
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete c;
		gui_widget_controller::end_widgets_per_frame();
	}
	void frame()
	{
		const int b[4] = {0, 0, 100, 100};
		gui_widget_controller::begin_widgets_per_frame(b);
		gui_widget_controller::end_widgets_per_frame();
	}
	std::vector<unsigned char> draw()
	{
		return render([&](OGL_draw_context& ctx) {
			const int all[4] = {0, 0, draw_gl_env::size, draw_gl_env::size};
			gui_draw_loop_recursive(&ctx, sc, 1.0f, all, all);
		});
	}
	static bool is_color(const std::vector<unsigned char>& px, int x, int y, int color)
	{
		float rgb[3];
		OGL_get_color(color, rgb);
		const unsigned char* p = &px[(y * draw_gl_env::size + x) * 4];
		for (int i = 0; i < 3; ++i)
			if (std::abs(p[i] - rgb[i] * 255) > 3)
				return false;
		return true;
	}
	table_controller* c = nullptr;
	gui_scroll_controller* sc = nullptr;
};

TEST_F(gui_scroll_draw, BarsThumbAndCornerAreDrawnAndDrawingRevealsTheFocus)
{
	c = new table_controller("drawn");
	sc = new gui_scroll_controller(1, 1, false, "", nullptr, nullptr);
	board* b = new board(sc->get_content_area(), 400, 400);
	fixed_widget* far = new fixed_widget(b, 10, 10, true);
	b->place(far, 5, 300, 20, 20);
	c->set_this_as_my_root_widget(sc);
	gui_widget_controller::set_root_controller(c);
	frame();
	ASSERT_TRUE(far->try_take_focus());
	// Bars 14 thick: the vertical one spans 14..100 with arrows of 14 at both ends; the thumb
	// (at least 14 long) sits at the top of its track while the content shows its top.
	const auto px = draw();
	EXPECT_TRUE(is_color(px, 93, 7, 59));    // corner
	EXPECT_TRUE(is_color(px, 93, 78, 55));   // thumb
	EXPECT_TRUE(is_color(px, 93, 40, 59));   // track
	EXPECT_TRUE(is_color(px, 7, 7, 59));     // left arrow
	EXPECT_FALSE(is_color(px, 40, 50, 59));  // the content area has no background
	frame();
	EXPECT_GT(sc->get_content_area()->get_y_offset(), 0);
	int v[4];
	EXPECT_TRUE(far->get_visible_bounds(v));
}

}  // namespace
