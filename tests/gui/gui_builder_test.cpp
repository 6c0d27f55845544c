// Builder calls that make interactive controls: a check box on a bound bool, and a focus
// barrier that keeps Tab out of its contents.
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "gui_fixture.h"

namespace {

// Each test builds into a fresh table_controller, which SetUp hands to run_as_root before the test
// body runs.
class gui_builder_controls : public gui_frames {
protected:
	void SetUp() override { run_as_root(c = new table_controller("built")); }
	table_controller* c = nullptr;
};

TEST_F(gui_builder_controls, CheckBoxOnABoundBoolFlipsItAndFollowsOutsideChanges)
{
	bool flag = false;
	gui_builder b(c, &g_pln_theme, 1.0f);
	b.START_col(align_h_fill, align_top, "col");
	b.ADD_toggle_button_std_text("Send usage data", bind_bool(&flag), static_cast<gui_font_style>(7));
	// The toggle is taken while it is the builder's last widget; a wrong widget type yields null,
	// and the ASSERT_NE below stops the test there.
	auto* box = dynamic_cast<gui_toggle_button*>(b.last());
	b.END_col();
	b.finish();
	ASSERT_NE(box, nullptr);
	frame({0, 0, 300, 100});

	int r[4];
	box->get_bounds(r);
	ASSERT_FALSE(gui_rect_empty(r));
	click_event_info_t at;
	// The click lands in the centre of the box, halfway between its opposite edges on each axis.
	at.x = (r[0] + r[2]) / 2.0f, at.y = (r[1] + r[3]) / 2.0f;
	gui_event_dispatcher::event_mouse_down(at, 1);
	gui_event_dispatcher::event_mouse_up(at);
	EXPECT_TRUE(flag);
	EXPECT_TRUE(box->is_on());

	// The bool changes outside the control, and only a frame passes: the box showing off with
	// phase 0 proves the binding is read again each frame.
	flag = false;
	frame({0, 0, 300, 100});
	EXPECT_FALSE(box->is_on());
	EXPECT_EQ(box->current_phase(), 0);
}

TEST_F(gui_builder_controls, FocusBarrierIsOneStopThatTabDoesNotEnter)
{
	// A 20 by 20 fixed_widget built with its last argument true; one instance goes before the
	// barrier and one inside it.
	struct focusable : fixed_widget {
		explicit focusable(gui_widget* p) : fixed_widget(p, 20, 20, true) {}
	};
	gui_builder b(c, &g_pln_theme, 1.0f);
	b.START_col(align_h_fill, align_top, "col");
	b.ADD_custom_widget(new focusable(nullptr));
	gui_widget* outside = b.last();
	b.START_focus_barrier();
	b.START_col(align_h_fill, align_top, "inside");
	b.ADD_custom_widget(new focusable(nullptr));
	b.END_col();
	b.END_focus_barrier();
	b.END_col();
	b.finish();
	frame({0, 0, 300, 100});
	ASSERT_TRUE(c->try_take_focus());

	// Each Tab is reported as handled, yet focus lands on the outside widget every time, so the
	// widget behind the barrier is never reached.
	for (int i = 0; i < 3; ++i) {
		EXPECT_TRUE(gui_tab_std_nav_handler(false, c->get_root_widget()));
		EXPECT_EQ(gui_commander::get_command_focus(), outside) << i;
	}
}

}  // namespace
