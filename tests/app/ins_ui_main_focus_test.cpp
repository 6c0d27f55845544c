// Keyboard focus in the main window over the real screens and their bodies, laid out in a
// floating window as the program does, without a display: Tab runs through the step's content
// first, then the bottom buttons, then the gear, and wraps both ways; every stop can be seen and
// wears a ring; a new screen starts Tab in its content again; a press on an empty part puts
// focus on the content's first control; the licence's terms box scrolls by the keys without
// the arrows moving focus away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Installer-f/flows/demo/demo_install_wizard.h"
#include "app/Installer-f/flows/full/full_install_wizard.h"
#include "app/Installer-f/flows/menu/main_menu_brand_new_wizard.h"
#include "app/Installer-f/flows/step_bodies.h"
#include "app/Installer-f/flows/steps/any_pick_install.h"
#include "app/Installer-f/flows/steps/see_eula.h"
#include "app/Installer-f/flows/update/net_update_wizard.h"
#include "app/Installer-f/screens/bodies/ins_step_bodies.h"
#include "app/Installer-f/screens/ins_ui_main.h"
#include "core/GUI/bridge/gui_wmgr_bridge.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/controls/gui_edit_text.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/layout/gui_scroller.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/shell/shell/app_clock.h"
#include "engine/product/sim_info.h"
#include "support/scratch_dir.h"
#include "support/state_guard.h"

namespace {

const int k_tab = 9, k_space = 32, k_page_down = 34, k_end = 35, k_home = 36, k_up = 38, k_down = 40;

// What a stop is called in the expectations: a button's label, the gear, a kind of control.
std::string name_of(gui_commander* c)
{
	auto* w = dynamic_cast<gui_widget*>(c);
	if (!w)
		return c ? "[" + c->command_debug_name() + "]" : "[nothing]";
	if (auto* b = dynamic_cast<gui_basic_button*>(w))
		return w->get_id() == ins_id_settings ? "[gear]" : b->phase_label(0);
	if (dynamic_cast<gui_scroll_controller*>(w))
		return "[text box]";
	if (dynamic_cast<gui_edit_text*>(w))
		return "[field]";
	return "[" + w->debug_name() + "]";
}

// Ring art of its own, or a ring decorator, that exists.
bool wears_ring(gui_widget* w)
{
	if (w->has_focus_res())
		return gui_image_available(w->get_focus_res());
	for (gui_decorator* d : w->decorators())
		if (dynamic_cast<gui_decorator_focus_ring*>(d))
			return true;
	return false;
}

class window_tab_order : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir.mkdirs("home/desk");
		env.set("HOME", (dir / "home").c_str());
		env.set("XDG_DESKTOP_DIR", (dir / "home/desk").c_str());
		sim_info.clear();
		ins_step_bodies_install();
		mgr = new gui_floating_window_mgr();
		g_window_mgr = mgr;
		gui_widget_controller::set_root_controller(mgr);
	}
	void TearDown() override
	{
		gui_widget_controller::set_root_controller(nullptr);
		delete mgr;
		g_window_mgr = nullptr;
		gui_widget_controller::end_widgets_per_frame();
		set_step_bodies(nullptr);
		sim_info.clear();
	}

	// The window on first_step, as the program opens it.
	void show(wizard_func* first_step)
	{
		ui = new ins_ui_main(first_step);
		mgr->create_window(ui, 0, window_style_none, true);
		mgr->set_window_positioning_mode(ui, pos_mode_desktop, -1);
		ui->try_take_focus();
		frame();
		frame();
	}
	void frame()
	{
		now += 1.0 / 30;
		app_clock_set(now);
		const int bounds[4] = {0, 0, 800, 600};
		gui_widget_controller::begin_widgets_per_frame(bounds);
		gui_widget_controller::end_widgets_per_frame();
	}
	static void key(int vkey, int flags = 0)
	{
		gui_commander::dispatch_keyboard_input(vkey == k_tab || vkey == k_space ? vkey : 0, vkey, gui_key_down | flags);
		gui_commander::dispatch_keyboard_input(0, vkey, gui_key_up | flags);
	}
	static gui_commander* focus() { return gui_commander::get_command_focus(); }
	static click_event_info_t click_at(float x, float y)
	{
		click_event_info_t i;
		i.x = x, i.y = y;
		return i;
	}

	// Tabs once round (and on to the wrap), then Shift-Tabs back round: the stops met going
	// forwards. Each stop must be seen inside the window and wear a ring.
	std::vector<std::string> tab_round(size_t expected)
	{
		std::vector<std::string> names;
		std::vector<gui_commander*> stops;
		for (size_t i = 0; i <= expected; ++i) {
			key(k_tab);
			frame();
			gui_commander* f = focus();
			if (i == expected) {
				EXPECT_EQ(f, stops.empty() ? nullptr : stops[0]) << "Tab did not wrap to the first stop";
				break;
			}
			stops.push_back(f);
			names.push_back(name_of(f));
			auto* w = dynamic_cast<gui_widget*>(f);
			if (!w) {
				ADD_FAILURE() << "stop " << i << " is no widget: " << names.back();
				continue;
			}
			int v[4];
			EXPECT_TRUE(w->get_visible_bounds(v)) << names.back() << " cannot be seen";
			EXPECT_TRUE(v[0] >= 0 && v[1] >= 0 && v[2] <= 800 && v[3] <= 600) << names.back();
			EXPECT_TRUE(wears_ring(w)) << names.back() << " shows no ring";
		}
		for (size_t i = stops.size(); i-- > 0;) {
			key(k_tab, gui_key_shift);
			frame();
			EXPECT_EQ(focus(), stops[i]) << "Shift-Tab to " << names[i];
		}
		return names;
	}

	scratch_dir dir;
	env_guard env;
	gui_floating_window_mgr* mgr = nullptr;
	ins_ui_main* ui = nullptr;
	double now = 500;
};

TEST_F(window_tab_order, EachScreenTabsThroughItsContentThenTheButtonsThenTheGear)
{
	main_menu_brand_new_wizard menus;
	demo_install_wizard demo(nullptr);
	full_install_wizard full(nullptr, 1);
	net_update_wizard update("", nullptr, 0);
	const struct {
		const char* screen;
		wizard_func* step;
		std::vector<std::string> stops;
	} cases[] = {
	    {"brand-new menu",
	     menus.menu,
	     {"Install a Free Demo of Skyvane", "Install an Skyvane Product Purchase", "Cancel Installation", "[gear]"}},
	    {"licence",
	     demo.eula,
	     {"I agree to the terms of the EULA", "[text box]", "Send diagnostic and usage data to Brightfold",
	      "Learn More", "Cancel Installation"}},
	    {"location", full.pick, {"[field]", "[field]", "Change Destination", "Cancel Installation", "Continue"}},
	    {"update welcome",
	     update.start,
	     {"Check for new betas as well as updates", "Learn More", "Cancel Installation", "Continue", "[gear]"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.screen);
		show(c.step);
		const std::vector<std::string> got = tab_round(c.stops.size());
		EXPECT_EQ(got, c.stops);
		mgr->destroy_window(ui, destroy_delete_content);
		ui = nullptr;
		frame();
	}
}

// Through the brand-new menu into the demo's licence with the keys, as a keyboard user would.
TEST_F(window_tab_order, NewScreenEmptyPressAndTheTermsBoxKeepFocusWhereTheKeysExpectIt)
{
	struct restore_hooks {
		wmgr_toolkit_hooks saved = wmgr_toolkit();
		~restore_hooks() { wmgr_set_toolkit_hooks(saved); }
	} restore;
	gui_install_wmgr_hooks();
	auto window_key = [&](int vkey) {
		const int handled = wmgr_toolkit().keyboard(0, vkey, gui_key_down);
		wmgr_toolkit().keyboard(0, vkey, gui_key_up);
		frame();
		return handled;
	};
	auto press_empty_part = [&] {
		// Below the step list: no control there.
		gui_event_dispatcher::event_mouse_down(click_at(100, 100), 1);
		gui_event_dispatcher::event_mouse_up(click_at(100, 100));
		frame();
	};

	main_menu_brand_new_wizard menus;
	show(menus.menu);
	for (int i = 0; i < 3; ++i)
		key(k_tab);
	// Cancel Installation stays on the next screen; focus does not.
	ASSERT_EQ(name_of(focus()), "Cancel Installation");
	ui->request_wizard_change(menus.demo_install->eula, ins_btn_next);
	frame();
	ASSERT_EQ(ui->current_step(), menus.demo_install->eula);
	EXPECT_EQ(focus(), ui) << "focus stayed with " << name_of(focus());
	key(k_tab);
	EXPECT_EQ(name_of(focus()), "I agree to the terms of the EULA") << "Tab did not start in the new content";

	key(k_tab);
	ASSERT_EQ(name_of(focus()), "[text box]");
	gui_commander* box = focus();
	gui_scroller* text = dynamic_cast<gui_scroll_controller*>(box)->get_content_area();
	ASSERT_GT(text->get_range(1), 0);
	// At the top, Up is the box's own (it does not move focus to the box above); Down and
	// Page Down read on; End goes to the end, where Down stays the box's too.
	const struct {
		int vkey;
		float offset;
	} reading[] = {{k_up, 0},
	               {k_down, 16},
	               {k_page_down, 16 + text->get_page(1) - 16},
	               {k_end, text->get_range(1)},
	               {k_down, text->get_range(1)},
	               {k_home, 0}};
	for (const auto& r : reading) {
		EXPECT_EQ(window_key(r.vkey), 1) << r.vkey;
		EXPECT_EQ(focus(), box) << "key " << r.vkey << " moved focus to " << name_of(focus());
		EXPECT_EQ(text->get_y_offset(), r.offset) << r.vkey;
	}
	key(k_tab);
	EXPECT_EQ(name_of(focus()), "Send diagnostic and usage data to Brightfold") << "Tab leaves the box";

	// A press on an empty part: the content's first control, from wherever focus was.
	press_empty_part();
	EXPECT_EQ(name_of(focus()), "I agree to the terms of the EULA");
	ui->try_take_focus();
	press_empty_part();
	EXPECT_EQ(name_of(focus()), "I agree to the terms of the EULA");

	// Back, pressed from the keyboard, leads to the menu: Tab starts at its first row again, not
	// after Back.
	key(k_tab, gui_key_shift);
	ASSERT_EQ(name_of(focus()), "Back");
	key(k_space);
	frame();
	frame();
	ASSERT_EQ(ui->current_step(), menus.menu);
	key(k_tab);
	EXPECT_EQ(name_of(focus()), "Install a Free Demo of Skyvane");
}

}  // namespace
