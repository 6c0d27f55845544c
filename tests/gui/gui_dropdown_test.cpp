// The drop-down: its list opens in a floating window as radio items with a separator for "-",
// a chosen item reaches the provider and closes the list, the separator cannot be chosen, the
// keys open, move, choose and close, and a press outside the list closes it.
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/controls/gui_dropdown.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/popups/gui_dropdown_list_wc.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/theme/gui_theme.h"
#include "gui_fixture.h"

namespace {

class os_controller : public table_controller {
public:
	os_controller() : table_controller("dd") {}
	int dd_get_num_items(int) override { return 4; }
	std::string dd_get_label_for_id(int, int i) override
	{
		static const char* labels[] = {"Windows", "-", "macOS", "Linux"};
		return i >= 0 && i < 4 ? labels[i] : "";
	}
	int dd_get_nth_id(int, int n) override { return n; }
	void dd_set_id_selected(int, int i) override { chosen.push_back(i), selected = i; }
	int dd_get_id_selected(int) override { return selected; }
	int selected = 3;
	std::vector<int> chosen;
};

class gui_dropdowns : public gui_frames {
protected:
	void SetUp() override
	{
		mgr = new gui_floating_window_mgr();
		g_window_mgr = mgr;
		gui_widget_controller::set_root_controller(mgr);
		c = new os_controller();
		gui_builder b(c, &g_pln_theme, 1.0f);
		b.START_col(align_left, align_top, "page");
		b.ADD_dropdown_v11(0);
		b.END_col();
		b.finish();
		dd = dynamic_cast<gui_dropdown*>(c->get_root_widget()->get_nth_child(0));
		mgr->create_window(c, 0, window_style_none, true);
		mgr->set_window_positioning_mode(c, pos_mode_desktop, -1);
		frame();
	}
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete mgr;
		gui_frames::TearDown();
	}
	gui_widget* list() { return dynamic_cast<gui_widget*>(gui_commander::get_command_focus())->get_parent(); }
	void click(float x, float y)
	{
		gui_event_dispatcher::event_mouse_down(at(x, y), 1);
		gui_event_dispatcher::event_mouse_up(at(x, y));
		frame();
	}
	static void centre(const gui_widget* w, float* x, float* y)
	{
		*x = (w->bounds()[0] + w->bounds()[2]) / 2.0f, *y = (w->bounds()[1] + w->bounds()[3]) / 2.0f;
	}
	gui_floating_window_mgr* mgr = nullptr;
	os_controller* c = nullptr;
	gui_dropdown* dd = nullptr;
};

TEST_F(gui_dropdowns, PressOpensTheListBelowAndChoosingAnItemClosesIt)
{
	ASSERT_NE(dd, nullptr);
	float x, y;
	centre(dd, &x, &y);
	click(x, y);
	ASSERT_TRUE(dd->list_shown());
	// The selected item holds focus; the list hangs under the drop-down, one row per item.
	auto* focused = dynamic_cast<gui_radio_button*>(gui_commander::get_command_focus());
	ASSERT_NE(focused, nullptr);
	EXPECT_EQ(focused->get_id(), 3);
	gui_widget* col = list();
	ASSERT_EQ(col->count_children(), 5);  // three items, the separator, the bottom cap
	EXPECT_EQ(dynamic_cast<gui_radio_button*>(col->get_nth_child(1)), nullptr);
	EXPECT_EQ(col->bounds()[3], dd->bounds()[1]);
	EXPECT_EQ(col->bounds()[0], dd->bounds()[0]);
	EXPECT_TRUE(focused->is_on());
	// The separator cannot be chosen: a press on it leaves the list open.
	centre(col->get_nth_child(1), &x, &y);
	click(x, y);
	EXPECT_TRUE(dd->list_shown());
	EXPECT_TRUE(c->chosen.empty());
	EXPECT_FALSE(dd->is_rad_btn_enabled(0, 1));
	centre(col->get_nth_child(2), &x, &y);
	click(x, y);
	EXPECT_EQ(c->chosen, std::vector<int>{2});
	EXPECT_FALSE(dd->list_shown());
	EXPECT_TRUE(dd->has_focus());
}

TEST_F(gui_dropdowns, KeysOpenMoveChooseAndClose)
{
	dd->try_take_focus();
	const int down = gui_key_down;
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(' ', ' ', down), 1);
	frame();
	ASSERT_TRUE(dd->list_shown());
	// Escape closes without a choice and gives the drop-down its focus back.
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(27, 27, down), 1);
	frame();
	EXPECT_FALSE(dd->list_shown());
	EXPECT_TRUE(dd->has_focus());
	EXPECT_TRUE(c->chosen.empty());
	// Down opens; Up moves to the item above (the separator is passed); Return chooses it.
	gui_commander::dispatch_keyboard_input(0, 40, down);
	frame();
	ASSERT_TRUE(dd->list_shown());
	gui_commander::get_root()->recursive_dispatch_controller_input(cb_up, down);
	frame();
	auto* focused = dynamic_cast<gui_radio_button*>(gui_commander::get_command_focus());
	ASSERT_NE(focused, nullptr);
	EXPECT_EQ(focused->get_id(), 2);
	gui_commander::dispatch_keyboard_input(13, 13, down);
	frame();
	EXPECT_EQ(c->chosen, std::vector<int>{2});
	EXPECT_FALSE(dd->list_shown());
}

TEST_F(gui_dropdowns, PressOutsideTheListClosesItWithoutAChoice)
{
	float x, y;
	centre(dd, &x, &y);
	click(x, y);
	ASSERT_TRUE(dd->list_shown());
	EXPECT_EQ(dd->scroll_wheel(x, y, 1), gui_ate_it);  // the open list takes the wheel
	click(700, 500);
	EXPECT_FALSE(dd->list_shown());
	EXPECT_TRUE(c->chosen.empty());
	// The wheel over a closed drop-down is not its to take.
	EXPECT_EQ(dd->scroll_wheel(x, y, 1), gui_pass_it_up);
}

}  // namespace
