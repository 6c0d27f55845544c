// Switcher: the page shown, its slide, swipes that turn or spring back, and focus that never
// rests on a page out of sight. Slider: thumb grabs, track presses, clamping and swipes.
#include <cmath>
#include <string>
#include <vector>

#include "core/GUI/controls/gui_button.h"
#include "core/GUI/controls/gui_slider.h"
#include "core/GUI/controls/gui_switcher.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "gui_fixture.h"

namespace {

// Slider limits, besides the recorded values, edits and commands.
class value_controller : public recording_controller {
public:
	// Every recorded value, edit and command goes through this controller; the name only labels
	// it.
	value_controller() : recording_controller("controls") {}
	// The id is ignored, so every control asks for the same limits; the slider tests set low and
	// high for each case.
	void get_control_limits(int, float& lo, float& hi) override { lo = low, hi = high; }
	float low = 0, high = 1;
};

// A point on the middle row of the 50-unit-high pages.
click_event_info_t along(float x, float y = 25)
{
	click_event_info_t i;
	// The default y of 25 is the middle of the 50-unit frame that frame_ lays out.
	i.x = x, i.y = y;
	return i;
}

// A switcher over three pages with ids 10, 11 and 12, as the root of a controller.
class gui_switcher_test : public gui_frames {
protected:
	// Builds switcher 9 over pages 10, 11 and 12, makes it the root, and lays out one frame so
	// that each test starts from a shown page.
	void make(bool swipeable, bool animated, bool focusable_pages = false, int width = 400)
	{
		sw = new gui_switcher(9, &c, nullptr, swipeable, animated);
		for (int i = 0; i < 3; ++i) {
			pages[i] = new fixed_widget(sw, 10, 10, focusable_pages);
			pages[i]->set_id(10 + i);
		}
		// The value is set before the first frame, so the switcher starts at page 10 (page
		// position 0); the animation test measures its slide from there.
		c.values[9] = 10;
		c.set_this_as_my_root_widget(sw);
		// TearDown clears this again, because the controller is a member that dies with the
		// fixture.
		gui_widget_controller::set_root_controller(&c);
		// Stored so that each later frame_ call repeats the same width.
		width_ = width;
		frame_();
	}
	void frame_() { frame({0, 0, width_, 50}); }
	void TearDown() override
	{
		// Clears the root controller before the base teardown runs, as the first test does by hand
		// before it deletes its own controller.
		gui_widget_controller::set_root_controller(nullptr);
		gui_frames::TearDown();
	}
	value_controller c;
	gui_switcher* sw = nullptr;
	// Indexed by id minus 10, which is how the tests map a value to its page.
	fixed_widget* pages[3] = {};
	int width_ = 400;
};

TEST_F(gui_frames, SwitcherShowsTheChildWhoseIdIsTheValueAndOnlyItTakesClicks)
{
	table_controller* c = new table_controller("switch");
	auto* sw = new gui_switcher(9, c, nullptr, false, false);
	fixed_widget* a = new fixed_widget(sw, 10, 10);
	a->set_id(76);
	fixed_widget* b = new fixed_widget(sw, 10, 10);
	b->set_id(77);
	c->set_this_as_my_root_widget(sw);
	c->values[9] = 77;
	gui_widget_controller::set_root_controller(c);
	frame({0, 0, 40, 20});
	EXPECT_EQ(rect(b), (std::array<int, 4>{0, 0, 40, 20}));
	// The page that is not shown sits one frame width to the left, at -40..0, because it comes
	// before the shown page.
	EXPECT_EQ(rect(a), (std::array<int, 4>{-40, 0, 0, 20}));
	std::vector<gui_widget*> out;
	// The point x = 0 lies on page a's right edge, yet only b and the switcher are listed: only
	// the shown page takes clicks.
	sw->get_all_click_eligible_widgets_recursive(0, 10, 0, 1, out);
	EXPECT_EQ(out, (std::vector<gui_widget*>{b, sw}));
	c->values[9] = 76;
	// Not animated, so the new page is in place after a single frame.
	frame({0, 0, 40, 20});
	EXPECT_EQ(rect(a), (std::array<int, 4>{0, 0, 40, 20}));
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

TEST_F(gui_switcher_test, NoChildWithTheValueShowsNothing)
{
	make(false, false);
	// -1 matches none of the ids 10, 11 or 12.
	c.values[9] = -1;
	frame_();
	int v[4];
	for (fixed_widget* p : pages)
		EXPECT_FALSE(p->get_visible_bounds(v));
	std::vector<gui_widget*> out;
	// With no page shown, only the switcher itself can take the press.
	sw->get_all_click_eligible_widgets_recursive(10, 10, 0, 1, out);
	EXPECT_EQ(out, (std::vector<gui_widget*>{sw}));
}

TEST_F(gui_switcher_test, AnimationEasesEveryFrameWithoutInputAndSnaps)
{
	make(false, true);
	c.values[9] = 12;
	frame_();
	// One frame of 1/30 s covers 7/30 of the way.
	EXPECT_NEAR(sw->page_position(), 2 * 7.0 / 30, 1e-4);
	// Each page's left edge is (index - position) * width, rounded: with position 0.4667, page 1
	// is at 0.5333 * 400 = 213.
	EXPECT_EQ(pages[1]->bounds()[0], static_cast<int>(std::lround((1 - sw->page_position()) * 400)));
	float last = sw->page_position();
	int frames = 1;
	// The cap of 100 frames keeps a switcher that never settles from looping forever.
	while (sw->page_position() != 2.0f && frames < 100) {
		EXPECT_TRUE(sw->repack_bits() & repack_self) << "a moving switcher asks for the next layout";
		frame_();
		++frames;
		// Rising on every frame means the ease never overshoots or goes back.
		EXPECT_GT(sw->page_position(), last);
		last = sw->page_position();
	}
	// 2 * (23/30)^k falls below 0.001 at k = 29.
	EXPECT_EQ(frames, 29);
	// Once it snaps to exactly 2, the switcher stops asking for layouts.
	EXPECT_FALSE(sw->repack_bits() & repack_self);
	EXPECT_EQ(rect(pages[2]), (std::array<int, 4>{0, 0, 400, 50}));
	// Page 0 is two widths to the left: (0 - 2) * 400 = -800.
	EXPECT_EQ(rect(pages[0]), (std::array<int, 4>{-800, 0, -400, 50}));
}

struct swipe_case {
	const char* name;
	int start_id;
	std::vector<float> drags;  // pointer x after a press at 300
	int want_id;
	float want_page_while_dragged;
};

// Page position while dragging is start minus dx / 400. For example, past half a page: 300 to 90
// is 210 left, 0.525, which turns. Short slow drag: 90 units, 0.225, which springs back. Flick too
// short: 50 units in all. Against the drag: the last step goes 10 back to the right. Past either
// end, 300 or 400 units of pointer move the position only 0.2 past the end.
TEST_F(gui_switcher_test, SwipesTurnOnePageOrSpringBack)
{
	// 400 wide: half a page is 200 units, a flick needs 60.
	const std::vector<swipe_case> cases = {
	    {"past half a page", 10, {200, 90}, 11, 0.525f},
	    {"back past half a page", 11, {400, 510}, 10, 0.475f},
	    {"short slow drag",
	     10,
	     {297, 294, 291, 288, 285, 282, 279, 276, 273, 270, 267, 264, 261, 258, 255,
	      252, 249, 246, 243, 240, 237, 234, 231, 228, 225, 222, 219, 216, 213, 210},
	     10,
	     0.225f},
	    {"flick", 10, {280, 240, 230}, 11, 0.175f},
	    {"flick too short", 10, {290, 260, 250}, 10, 0.125f},
	    {"flick against the drag", 10, {250, 200, 210}, 10, 0.225f},
	    {"before the first page", 10, {400, 600}, 10, -0.2f},
	    {"after the last page", 12, {100, -300}, 12, 2.2f},
	};
	// Swipeable but not animated, so the frame after the release puts the position exactly on the
	// chosen page.
	make(true, false);
	for (const swipe_case& k : cases) {
		SCOPED_TRACE(k.name);
		c.values[9] = static_cast<float>(k.start_id);
		frame_();
		// Cleared for each case, so only this swipe's "set " is counted.
		c.edits.clear();
		// A result of 0 means the press was consumed; it lands on the switcher, which then holds
		// the mouse through the drags.
		ASSERT_EQ(gui_event_dispatcher::event_mouse_down(along(300), 1), 0);
		EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], sw);
		for (float x : k.drags)
			gui_event_dispatcher::event_mouse_drag(along(x));
		EXPECT_NEAR(sw->page_position(), k.want_page_while_dragged, 1e-4);
		gui_event_dispatcher::event_mouse_up(along(k.drags.back()));
		EXPECT_EQ(c.values[9], k.want_id);
		// An edit is recorded only when the release turns the page.
		EXPECT_EQ(c.edits, k.want_id == k.start_id ? "" : "set ");
		frame_();
		EXPECT_EQ(sw->page_position(), static_cast<float>(k.want_id - 10));
		EXPECT_EQ(sw->get_focus_child(), pages[k.want_id - 10]);
	}
}

TEST_F(gui_switcher_test, ButtonOnAPageCommandsOnAClickAndHandsASwipeToTheSwitcher)
{
	make(true, true);
	auto* button = new gui_action_button(5, pages[0], "", "", 1, false, static_cast<gui_font_style>(60), aspect_free,
	                                     true, false, &c);
	frame_();
	// The button covers the whole 400 by 50 page, so each press below lands on it.
	button->set_bounds(0, 0, 400, 50);
	gui_event_dispatcher::event_mouse_down(along(300), 1);
	gui_event_dispatcher::event_mouse_drag(along(270));  // 30 units sideways at once: a swipe
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], sw);
	// 300 to 50 is 250 units, more than half a page, so the release turns to page 11.
	gui_event_dispatcher::event_mouse_drag(along(50));
	gui_event_dispatcher::event_mouse_up(along(50));
	// The button lost the mouse to the switcher, so the swipe sends no command.
	EXPECT_TRUE(c.commands.empty());
	EXPECT_EQ(c.values[9], 11);

	c.values[9] = 10;
	// This switcher is animated, so these frames let it slide back from page 11 to page 10 before
	// the next press.
	for (int i = 0; i < 60; ++i)
		frame_();
	gui_event_dispatcher::event_mouse_down(along(300), 1);
	gui_event_dispatcher::event_mouse_up(along(300));
	// A press and release in place is a plain click, and the button sends its id, 5.
	EXPECT_EQ(c.commands, std::vector<int>{5});
}

TEST_F(gui_switcher_test, TabNeverReachesAPageOutOfSight)
{
	const bool kinds[][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
	for (const auto& k : kinds) {
		SCOPED_TRACE(testing::Message() << "swipeable " << k[0] << ", animated " << k[1]);
		make(k[0], k[1], true);
		// Each id is reached from the previous one, so every step slides by one or two pages.
		for (int id : {11, 12, 11, 10}) {
			c.values[9] = static_cast<float>(id);
			frame_();  // animated: both pages are partly in sight while they slide
			// Two Tabs in a row both land on the current page, so focus never moves to a neighbour
			// that is still sliding out.
			for (int tab = 0; tab < 2; ++tab) {
				EXPECT_TRUE(gui_tab_std_nav_handler(false, sw));
				EXPECT_EQ(gui_commander::get_command_focus(), pages[id - 10]);
			}
			int v[4];
			for (int i = 0; i < 3; ++i)
				EXPECT_EQ(pages[i]->get_visible_bounds(v), i == id - 10);
			// 40 frames are more than the 29 that a two-page slide took above, so each slide has
			// ended before the next id.
			for (int i = 0; i < 40; ++i)
				frame_();
		}
	}
}

TEST_F(gui_switcher_test, FocusLeavesAPageThatWentAwayForOneThatCannotHoldIt)
{
	make(false, false, true);
	ASSERT_TRUE(pages[0]->try_take_focus());
	// A fourth page, id 20, that cannot take focus.
	auto* still = new fixed_widget(sw, 10, 10, false);
	still->set_id(20);
	c.values[9] = 20;
	frame_();
	// Focus leaves page 0 even though the page now shown cannot hold it.
	EXPECT_NE(gui_commander::get_command_focus(), pages[0]);
	EXPECT_EQ(sw->get_focus_child(), still);
	c.values[9] = 11;
	frame_();
	// When a focusable page is shown again, the switcher's focus child follows it.
	EXPECT_EQ(sw->get_focus_child(), pages[1]);
}

// A slider with a thumb of a given length instead of an image's.
class thumbed_slider : public gui_slider {
public:
	thumbed_slider(gui_controls_provider* p, int thumb, bool swipe_aware)
	    : gui_slider(5, p, nullptr, images, swipe_aware, 100, 0.4f, false), thumb_(thumb)
	{
	}

protected:
	// A fixed length replaces the one that the slider would take from its image.
	int thumb_length() override { return thumb_; }

private:
	// One shared array of five empty image names for every slider built here.
	static inline const std::string images[5] = {};
	int thumb_;
};

struct slider_case {
	const char* name;
	float low, high, start;
	int thumb, left, right;
	float press, drag;
	gui_event_result want_press;
	float want_after_press, want_after_drag;
	const char* want_events;  // after the release
};

// The track is 200 units long for values 0..10, so 20 units make 1. At 5, the thumb's middle is at
// 200 and a 10-unit thumb covers 195..205. A press at 204 grabs it 4 units right of its middle; a
// drag to 254 puts the middle at 250, (250 - 100) / 20 = 7.5. A press at 150 misses the thumb and
// jumps to 2.5, and the drag after it changes nothing. With no track length, the value is the
// middle of the range, 5.
TEST(gui_slider_test, PressesAndDrags)
{
	// The track runs from left to right; the thumb's middle stands at the value.
	const slider_case cases[] = {
	    {"thumb keeps its grab offset", 0, 10, 5, 10, 100, 300, 204, 254, gui_ate_it, 5, 7.5f, "begin set end "},
	    {"track press jumps and ends the edit", 0, 10, 5, 10, 100, 300, 150, 250, gui_ate_it, 2.5f, 2.5f,
	     "begin set end "},
	    {"clamped at the top", 0, 10, 5, 10, 100, 300, 200, 900, gui_ate_it, 5, 10, "begin set end "},
	    {"clamped at the bottom", 0, 10, 5, 10, 100, 300, 196, -500, gui_ate_it, 5, 0, "begin set end "},
	    {"no thumb: a press on the value is a track press", 0, 10, 5, 0, 100, 300, 200, 260, gui_ate_it, 5, 5,
	     "begin set end "},
	    {"degenerate track gives the mid value", 0, 10, 1, 0, 100, 100, 100, 100, gui_ate_it, 5, 5, "begin set end "},
	    {"equal limits pass the press up", 3, 3, 3, 10, 100, 300, 200, 250, gui_pass_it_up, 3, 3, ""},
	};
	for (const slider_case& k : cases) {
		SCOPED_TRACE(k.name);
		// A fresh controller and slider for each case, so the edits start empty.
		value_controller c;
		c.low = k.low, c.high = k.high;
		c.values[5] = k.start;
		thumbed_slider s(&c, k.thumb, false);
		s.set_bounds(k.left, 0, k.right, 20);
		EXPECT_EQ(s.click_down(k.press, 10, 0, 1), k.want_press);
		EXPECT_FLOAT_EQ(c.values[5], k.want_after_press);
		// A press that is passed up gets no drag or release.
		if (k.want_press == gui_pass_it_up)
			continue;
		EXPECT_EQ(s.click_drag(k.drag, 10, 0), gui_ate_it);
		EXPECT_FLOAT_EQ(c.values[5], k.want_after_drag);
		s.click_up(k.drag, 10, 0);
		EXPECT_EQ(c.edits, k.want_events);
		EXPECT_FALSE(s.editing());
	}
}

TEST(gui_slider_test, SwipeAcrossIsGivenUpAndUndecidedDragsLeaveTheValue)
{
	struct {
		const char* name;
		float x, y;
		gui_event_result want;
		float want_value;
		const char* want_events;
	} cases[] = {
	    {"across the track", 206, 40, gui_pass_it_up, 5, "begin end "},
	    {"along the track", 234, 12, gui_ate_it, 6.5f, "begin set "},
	};
	for (const auto& k : cases) {
		SCOPED_TRACE(k.name);
		value_controller c;
		c.low = 0, c.high = 10;
		c.values[5] = 5;
		// Swipe-aware: a drag must first show whether it goes along the track or across it.
		thumbed_slider s(&c, 10, true);
		s.set_bounds(100, 0, 300, 20);
		ASSERT_EQ(s.click_down(204, 10, 0, 1), gui_ate_it);
		// Within 5 units nothing is decided yet, however long it takes.
		EXPECT_EQ(s.click_drag(207, 11, 0), gui_ate_it);
		EXPECT_EQ(s.click_drag(201, 9, 0), gui_ate_it);
		EXPECT_FLOAT_EQ(c.values[5], 5);
		// Across: 30 units off the track's row gives up the drag, and the edit begins and ends
		// with the value still 5. Along: with the 4-unit grab, the thumb's middle is at 230, (230
		// - 100) / 20 = 6.5; the edit stays open because the button is still held.
		EXPECT_EQ(s.click_drag(k.x, k.y, 0), k.want);
		EXPECT_FLOAT_EQ(c.values[5], k.want_value);
		EXPECT_EQ(c.edits, k.want_events);
	}
}

}  // namespace
