// Presses through the dispatcher: a command once per complete click, on release and inside
// the button; none for a release outside, a disabled button or a swipe handed to a scroller;
// a widget deleted while it holds the mouse is forgotten.
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

class command_controller : public recording_controller {
public:
	command_controller() : recording_controller("commands") {}
};

// Takes drags handed up from below, as a scroller does.
class drag_stealer : public gui_unary_container {
public:
	drag_stealer() : gui_unary_container(-1, nullptr, gui_widget_steals_drags) {}
	gui_event_result click_down(float, float, int, int) override
	{
		++downs;
		return gui_ate_it;
	}
	int downs = 0;
};

class gui_dispatch : public gui_frames {
protected:
	void SetUp() override
	{
		c = new command_controller;
		root = new drag_stealer;
		button = new gui_action_button(4, root, "", "", 1, false, static_cast<gui_font_style>(60), aspect_free, true,
		                               false, c);
		c->set_this_as_my_root_widget(root);
		run_as_root(c);
		frame({0, 0, 100, 100});
		button->set_bounds(10, 10, 50, 30);
	}
	command_controller* c;
	drag_stealer* root;
	gui_action_button* button;
};

TEST_F(gui_dispatch, CompleteClickInsideSendsOneCommandOnRelease)
{
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(at(20, 20), 1), 0);
	EXPECT_TRUE(c->commands.empty());
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(at(50, 30)), 0);  // on the edge still counts
	EXPECT_EQ(c->commands, std::vector<int>{4});
}

TEST_F(gui_dispatch, ReleaseOutsideOrDisabledSendsNothing)
{
	gui_event_dispatcher::event_mouse_down(at(20, 20), 1);
	gui_event_dispatcher::event_mouse_up(at(51, 20));
	c->disabled = 4;
	EXPECT_EQ(button->current_phase(), 5);
	gui_event_dispatcher::event_mouse_down(at(20, 20), 1);
	gui_event_dispatcher::event_mouse_up(at(20, 20));
	EXPECT_TRUE(c->commands.empty());
}

TEST_F(gui_dispatch, QuickLongDragBecomesTheScrollersAndSendsNoCommand)
{
	gui_event_dispatcher::event_mouse_down(at(20, 15), 1);
	gui_event_dispatcher::event_mouse_drag(at(20, 35));  // 20 units straight up at once
	EXPECT_EQ(root->downs, 1);
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], root);
	gui_event_dispatcher::event_mouse_up(at(20, 35));
	EXPECT_TRUE(c->commands.empty());
}

TEST_F(gui_dispatch, WidgetDeletedWhileHoldingTheMouseGetsNoRelease)
{
	gui_event_dispatcher::event_mouse_down(at(20, 20), 1);
	delete button;
	EXPECT_EQ(gui_event_dispatcher::mouse_focus[0], nullptr);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(at(20, 20)), 1);
	EXPECT_TRUE(c->commands.empty());
}

TEST_F(gui_frames, PressWithoutARootControllerIsNotConsumed)
{
	click_event_info_t i;
	i.x = 5, i.y = 5;
	EXPECT_EQ(gui_event_dispatcher::event_mouse_down(i, 1), 1);
	EXPECT_EQ(gui_event_dispatcher::event_mouse_up(i), 1);
}

}  // namespace
