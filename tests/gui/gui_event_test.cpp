// The dispatcher's rules that no control decides: double clicks by distance and time, a drag
// given up with nobody to take it, a release after the widget left the tree, and timers that
// fire at most once a frame.
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/event/gui_timer.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/platform/input/WIN_keys.h"
#include "gui_fixture.h"

namespace {

// Records what the dispatcher tells it; answers drags as told.
class recording_widget : public fixed_widget {
public:
	explicit recording_widget(gui_widget* parent) : fixed_widget(parent, 10, 10) {}
	gui_event_result click_down(float, float, int, int clicks) override
	{
		seen.push_back("down" + std::to_string(clicks));
		return gui_ate_it;
	}
	gui_event_result click_drag(float, float, int) override
	{
		seen.push_back("drag");
		return drag_answer;
	}
	void click_up(float, float, int) override { seen.push_back("up"); }
	void click_cancel(int) override { seen.push_back("cancel"); }
	std::vector<std::string> seen;
	gui_event_result drag_answer = gui_ate_it;
};

class gui_events : public gui_frames {
protected:
	void SetUp() override
	{
		c = new table_controller("events");
		root = new gui_unary_container(-1, nullptr);
		w = new recording_widget(root);
		c->set_this_as_my_root_widget(root);
		run_as_root(c);
		frame({0, 0, 100, 100});
		// No press before this test's first one counts towards a double click.
		gui_event_dispatcher::down_time[0] = -100;
	}
	void click(float x, float y)
	{
		gui_event_dispatcher::event_mouse_down(at(x, y), 1);
		gui_event_dispatcher::event_mouse_up(at(x, y));
	}
	table_controller* c;
	gui_unary_container* root;
	recording_widget* w;
};

TEST_F(gui_events, SecondPressIsADoubleClickWithinTwoUnitsAndTheDoubleClickTime)
{
	const struct {
		float dx, dy;
		bool late;
		const char* second;
	} cases[] = {
	    {0, 0, false, "down2"},    {2, 2, false, "down2"},  {-2, 2, false, "down2"},
	    {2.9f, 0, false, "down2"},  // positions are compared as whole units
	    {3, 0, false, "down1"},    {0, -3, false, "down1"}, {0, 0, true, "down1"},
	};
	for (const auto& k : cases) {
		w->seen.clear();
		gui_event_dispatcher::down_time[0] = -100;
		click(50, 50);
		if (k.late)
			gui_event_dispatcher::down_time[0] -= static_cast<float>(WIN_get_double_click_time()) + 0.1f;
		click(50 + k.dx, 50 + k.dy);
		ASSERT_EQ(w->seen.size(), 4u);
		EXPECT_EQ(w->seen[0], "down1");
		EXPECT_EQ(w->seen[2], k.second) << k.dx << "," << k.dy << (k.late ? " late" : "");
	}
	// A third quick press is a double click again, never a triple.
	w->seen.clear();
	gui_event_dispatcher::down_time[0] = -100;
	click(50, 50);
	click(50, 50);
	click(50, 50);
	EXPECT_EQ(w->seen, (std::vector<std::string>{"down1", "up", "down2", "up", "down2", "up"}));
}

TEST_F(gui_events, DragGivenUpWithNobodyToTakeItDropsTheMouse)
{
	w->drag_answer = gui_pass_it_up;
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(at(50, 50), 1), 0);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_drag(at(50, 70)), 0);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], nullptr);
	// Later drags and the release are not the toolkit's.
	EXPECT_EQ(gui_event_dispatcher::event_mouse_drag(at(50, 80)), 1);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(at(50, 80)), 1);
	EXPECT_EQ(w->seen, (std::vector<std::string>{"down1", "drag"}));
}

TEST_F(gui_events, ReleaseAfterTheWidgetLeftTheTreeIsACancel)
{
	gui_event_dispatcher::event_mouse_down(at(50, 50), 1);
	// Detached behind the dispatcher's back: still alive, no longer in the root's tree.
	auto* elsewhere = new gui_unary_container(-1, nullptr);
	w->set_parent(elsewhere);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(at(50, 50)), 0);
	EXPECT_EQ(w->seen, (std::vector<std::string>{"down1", "cancel"}));
	delete elsewhere;
}

TEST_F(gui_events, TimerShorterThanAFrameFiresOnceAFrameAndStops)
{
	struct counting_timer : gui_timer {
		counting_timer() : gui_timer(0.01f) {}
		void timer_fired() override { ++fired; }
		int fired = 0;
	} t;
	t.timer_start();
	t.timer_start();  // starting twice changes nothing
	for (int i = 0; i < 3; ++i)
		frame();
	EXPECT_EQ(t.fired, 3);
	t.timer_stop();
	frame();
	EXPECT_EQ(t.fired, 3);
}

}  // namespace
