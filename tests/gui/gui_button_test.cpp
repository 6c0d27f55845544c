// Check boxes and radio buttons read their state from the provider and change it only through a
// complete click; Space acts on the focused button as a click does.
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

// Radio selections from a table, besides the recorded values, edits and commands.
class state_controller : public recording_controller {
public:
	state_controller() : recording_controller("states") {}
	bool is_rad_btn_enabled(int, int button) override { return button != disabled; }
	void set_selected_rad_btn(int group, int button) override { selected[group] = button; }
	int get_selected_rad_btn(int group) override { return selected.count(group) ? selected[group] : -1; }

	std::map<int, int> selected;
};

class gui_buttons : public gui_frames {
protected:
	void SetUp() override
	{
		c = new state_controller;
		root = new gui_unary_container(-1, nullptr);
		c->set_this_as_my_root_widget(root);
		run_as_root(c);
	}
	// Lays the button over the whole root and clicks its middle.
	void click(gui_basic_button* b)
	{
		frame({0, 0, 100, 40});
		b->set_bounds(0, 0, 100, 40);
		click_event_info_t i;
		i.x = 50, i.y = 20;
		gui_event_dispatcher::event_mouse_down(i, 1);
		gui_event_dispatcher::event_mouse_up(i);
	}
	gui_toggle_button* toggle(int id)
	{
		return new gui_toggle_button(id, root, "", "", 6, false, static_cast<gui_font_style>(60), aspect_fit, true,
		                             false, c);
	}
	gui_radio_button* radio(int group, int id, gui_widget* parent)
	{
		return new gui_radio_button(id, parent, "", "", 6, false, static_cast<gui_font_style>(60), aspect_fit, true,
		                            false, c, group);
	}
	state_controller* c;
	gui_unary_container* root;
};

TEST_F(gui_buttons, ToggleShowsTheIntegerPartAndAnyNonZeroValueFlipsToZero)
{
	const struct {
		float before;
		bool shown_on;
		float after;
	} cases[] = {{0, false, 1}, {1, true, 0}, {0.5f, false, 0}, {2, true, 0}, {-1, true, 0}};
	for (const auto& k : cases) {
		gui_toggle_button* t = toggle(7);
		c->values[7] = k.before;
		c->edits.clear();
		EXPECT_EQ(t->is_on(), k.shown_on) << k.before;
		EXPECT_EQ(t->current_phase(), k.shown_on ? 3 : 0) << k.before;
		click(t);
		EXPECT_EQ(c->values[7], k.after) << k.before;
		EXPECT_EQ(c->edits, "begin set end ") << k.before;
		delete t;
	}
}

TEST_F(gui_buttons, DisabledToggleShowsItsStateDimmedAndIgnoresClicks)
{
	gui_toggle_button* t = toggle(7);
	c->values[7] = 1;
	c->disabled = 7;
	EXPECT_EQ(t->current_phase(), 6);
	click(t);
	EXPECT_EQ(c->values[7], 1);
	EXPECT_TRUE(c->edits.empty());
	EXPECT_FALSE(t->can_take_focus());
}

TEST_F(gui_buttons, RadioPhaseFollowsTheGroupSelectionWithoutMessages)
{
	auto* col = new gui_unary_container(-1, root);
	gui_radio_button* a = radio(3, 10, col);
	gui_radio_button* b = radio(3, 11, nullptr);
	click(a);
	EXPECT_EQ(c->selected[3], 10);
	EXPECT_TRUE(a->is_on());
	EXPECT_FALSE(b->is_on());
	// Another control selects b: a shows off at once, it was told nothing.
	c->selected[3] = 11;
	EXPECT_EQ(a->current_phase(), 0);
	EXPECT_EQ(b->current_phase(), 3);
	// A disabled radio button cannot be chosen.
	c->disabled = 10;
	click(a);
	EXPECT_EQ(c->selected[3], 11);
	delete b;
}

TEST_F(gui_buttons, SpaceActsOnTheFocusedButtonOnKeyDownOnly)
{
	auto* b =
	    new gui_action_button(5, root, "", "", 4, false, static_cast<gui_font_style>(60), aspect_free, true, false, c);
	frame({0, 0, 100, 40});
	ASSERT_TRUE(c->try_take_focus());
	ASSERT_TRUE(b->try_take_focus());
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(' ', 32, gui_key_up), 1);
	EXPECT_TRUE(c->commands.empty());
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(' ', 32, gui_key_down), 1);
	EXPECT_EQ(c->commands, std::vector<int>{5});
	// Other keys are left to the controllers above.
	EXPECT_EQ(gui_commander::dispatch_keyboard_input('a', 65, gui_key_down), 0);
	c->disabled = 5;
	gui_commander::dispatch_keyboard_input(' ', 32, gui_key_down);
	EXPECT_EQ(c->commands.size(), 1u);
}

}  // namespace
