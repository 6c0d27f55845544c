// A window at rest skips drawing: each thing that changes the picture asks for exactly the
// frames it needs, and a frame after which nothing changed does not draw.
#include <functional>
#include <string>
#include <vector>

#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/controls/gui_slider.h"
#include "core/GUI/event/gui_timer.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/GUI/tree/gui_redraw.h"
#include "gui_fixture.h"

namespace {

class one_shot_timer : public gui_timer {
public:
	one_shot_timer() : gui_timer(0.05f) {}
	void timer_fired() override
	{
		++fired;
		timer_stop();
	}
	int fired = 0;
};

// A progress bar (a slider on a pushed value), a button and a bound string under one root.
class gui_redraw_test : public gui_frames {
protected:
	void SetUp() override
	{
		c = new recording_controller("redraw");
		root = new gui_unary_container(-1, nullptr);
		auto* col = new gui_unary_container(-1, root);
		const std::string images[5];
		bar = new gui_slider(3, c, col, images, false, 100, 0, false);
		button = new gui_action_button(4, root, "", "", 4, false, static_cast<gui_font_style>(60), aspect_free, true,
		                               false, c);
		binding = bind_string(&bound);
		binding->text_subscribe(-1, bar, 0, 0);
		c->set_this_as_my_root_widget(root);
		run_as_root(c);
		settle();
	}
	void TearDown() override
	{
		delete binding;
		gui_frames::TearDown();
	}
	// One frame, as the window runs it: the frame's work, then whether it draws.
	bool frame_draws()
	{
		frame({0, 0, 200, 40});
		return gui_redraw_take(root);
	}
	// Frames until one does not draw (a change may take a frame to settle).
	void settle()
	{
		for (int i = 0; i < 5 && frame_draws(); ++i) {
		}
		ASSERT_FALSE(frame_draws());
	}
	// Which of the next three frames draw.
	std::vector<bool> next_three()
	{
		std::vector<bool> out;
		for (int i = 0; i < 3; ++i)
			out.push_back(frame_draws());
		return out;
	}

	recording_controller* c = nullptr;
	gui_widget* root = nullptr;
	gui_slider* bar = nullptr;
	gui_action_button* button = nullptr;
	abstract_2_way_binding_provider* binding = nullptr;
	std::string bound;
};

TEST_F(gui_redraw_test, EachChangeDrawsOneFrameAndARestingWindowNone)
{
	const std::vector<std::pair<const char*, std::function<void()>>> changes = {
	    {"nothing", [] {}},
	    {"a layout change", [&] { bar->inval_repack(repack_self); }},
	    {"a pushed value (progress)", [&] { c->values[3] = 0.5f; }},
	    {"a look nothing pushes (disabled button)", [&] { c->disabled = 4; }},
	    {"a changed binding", [&] { bound = "proxy"; }},
	    {"an explicit request", [] { gui_redraw_next_frame(); }},
	};
	for (const auto& [what, change] : changes) {
		SCOPED_TRACE(what);
		change();
		const bool any = std::string(what) != "nothing";
		EXPECT_EQ(next_three(), (std::vector<bool>{any, false, false}));
	}
	// An armed timer draws nothing until it fires.
	one_shot_timer timer;
	timer.timer_start();
	EXPECT_FALSE(frame_draws());
	EXPECT_TRUE(frame_draws());
	EXPECT_EQ(timer.fired, 1);
	EXPECT_FALSE(frame_draws());
}

TEST_F(gui_redraw_test, AHoldDrawsEveryFrameUntilReleasedOrDestroyed)
{
	{
		gui_redraw_hold transition;
		transition.set(true);
		transition.set(true);  // set compares: one hold, not two
		EXPECT_EQ(gui_redraw_holds(), 1);
		EXPECT_EQ(next_three(), (std::vector<bool>{true, true, true}));
		transition.set(false);
		EXPECT_EQ(next_three(), (std::vector<bool>{false, false, false}));
		transition.set(true);
		EXPECT_TRUE(frame_draws());
	}
	EXPECT_EQ(gui_redraw_holds(), 0);
	EXPECT_FALSE(frame_draws());
}

TEST_F(gui_redraw_test, ARequestMadeWhileDrawingIsForTheNextFrame)
{
	gui_redraw_next_frame();
	frame({0, 0, 200, 40});
	ASSERT_TRUE(gui_redraw_take(root));
	gui_redraw_next_frame();  // as a widget's draw might
	EXPECT_EQ(next_three(), (std::vector<bool>{true, false, false}));
}

}  // namespace
