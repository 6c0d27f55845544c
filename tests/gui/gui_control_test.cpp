// Controllers: root switching, activation walks, deferred deletion, provider push rules,
// bindings polled every frame, and keys routed through the commander chain.
#include <cmath>
#include <memory>
#include <limits>
#include <string>

#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/control/gui_modal.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

// Counts every message it receives and ignores both arguments; the tests compare the count with
// the pushes they expect.
struct counter : UTL_listener {
	int heard = 0;
	void ReceiveMessage(long, long) override { ++heard; }
};

// Gives the controller a new unary container as its root widget and returns the same pointer, so a
// controller can be made and rooted in one expression.
table_controller* with_root(table_controller* c)
{
	c->set_this_as_my_root_widget(new gui_unary_container(-1, nullptr));
	return c;
}

TEST_F(gui_frames, SwitchingTheRootToItselfSendsNothing)
{
	table_controller a("a");
	gui_widget_controller::set_root_controller(&a);
	EXPECT_EQ(a.activations, 1);
	gui_widget_controller::set_root_controller(&a);
	EXPECT_EQ(a.activations, 1);
	EXPECT_EQ(a.deactivations, 0);

	table_controller b("b");
	gui_widget_controller::set_root_controller(&b);
	EXPECT_EQ(a.deactivations, 1);
	EXPECT_EQ(b.activations, 1);
	// tight_loop_exit still deactivates b on the way out, but it does not count a second
	// activation for a.
	gui_widget_controller::set_root_controller(&a, tight_loop_exit);
	EXPECT_EQ(b.deactivations, 1);
	EXPECT_EQ(a.activations, 1);  // a modal loop's return does not reactivate
	gui_widget_controller::set_root_controller(&b, tight_loop_enter);
	EXPECT_EQ(a.deactivations, 1);  // entering one does not deactivate
	// a and b are locals, so the global root is cleared before they are destroyed at the end of
	// the test.
	gui_widget_controller::set_root_controller(nullptr);
}

TEST_F(gui_frames, ChildOfAnInactiveControllerIsActivatedWithItsAncestor)
{
	table_controller* parent = with_root(new table_controller("parent"));
	table_controller* child = with_root(new table_controller("child"));
	// The child is attached while its parent is not yet active, so it receives no activation until
	// the parent becomes root.
	parent->internal_add_child_widget_controller(child, true, parent->get_root_widget());
	EXPECT_EQ(child->activations, 0);
	gui_widget_controller::set_root_controller(parent);
	EXPECT_EQ(child->activations, 1);
	gui_widget_controller::set_root_controller(nullptr);
	EXPECT_EQ(child->deactivations, 1);
	delete parent;  // deletes the child too
}

TEST_F(gui_frames, SiblingRemovedDuringThePreFrameWalkIsNotServed)
{
	// Static, so the capture-free on_pre lambda below can name it.
	static table_controller* victim;
	table_controller* root = with_root(new table_controller("root"));
	table_controller* killer = with_root(new table_controller("killer"));
	victim = with_root(new table_controller("victim"));
	root->internal_add_child_widget_controller(killer, true, root->get_root_widget());
	root->internal_add_child_widget_controller(victim, true, root->get_root_widget());
	// killer is added before victim, so it runs first in the pre-frame walk and takes victim out
	// before victim's turn comes.
	killer->on_pre = [](table_controller* self) {
		self->get_parent_controller()->internal_remove_child_widget_controller(victim, true, nullptr);
	};
	gui_widget_controller::set_root_controller(root);
	frame();
	EXPECT_EQ(killer->pre_frames, 1);
	EXPECT_EQ(victim->pre_frames, 0);
	gui_widget_controller::set_root_controller(nullptr);
	// Once it is removed from root, victim is deleted here on its own, and root is deleted after
	// it.
	delete victim;
	delete root;
}

TEST_F(gui_frames, ControllerDeletingItselfInAHandlerLivesToTheEndOfTheFrame)
{
	static bool deleted;
	static bool alive_after_schedule;
	deleted = false;
	table_controller* root = with_root(new table_controller("root"));
	// The second argument is the flag the test watches to learn whether this controller has been
	// destroyed.
	table_controller* self_deleting = with_root(new table_controller("temp", &deleted));
	root->internal_add_child_widget_controller(self_deleting, true, root->get_root_widget());
	self_deleting->on_pre = [](table_controller* self) {
		// Cleared first so that a later frame does not try to remove and schedule a controller
		// that has already been removed.
		self->on_pre = nullptr;
		self->get_parent_controller()->internal_remove_child_widget_controller(self, true, nullptr);
		self->schedule_delete();
		// Reading the name after schedule_delete checks that the object is still usable for the
		// rest of the handler.
		alive_after_schedule = !deleted && self->name() == "temp";
	};
	gui_widget_controller::set_root_controller(root);

	// A modal GUI-only frame holds the deletion back.
	gui_widget_controller::disable_garbage_collection();
	frame();
	EXPECT_TRUE(alive_after_schedule);
	EXPECT_FALSE(deleted);
	EXPECT_EQ(gui_widget_controller::pending_deletions(), 1);
	gui_widget_controller::reenable_garbage_collection();

	frame();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(gui_widget_controller::pending_deletions(), 0);
	gui_widget_controller::set_root_controller(nullptr);
	delete root;
}

TEST_F(gui_frames, ControlValuesArePushedWhenTheyChangeNaNAlways)
{
	table_controller* c = with_root(new table_controller("values"));
	counter l;
	c->control_subscribe(7, &l, 0, 0);
	gui_widget_controller::set_root_controller(c);

	frame();
	// Only the first change from 0 to 2 pushes, and the frame after it, with the value unchanged,
	// adds nothing.
	EXPECT_EQ(l.heard, 0);  // a new entry starts at 0: nothing to push
	c->values[7] = 2;
	frame();
	EXPECT_EQ(l.heard, 1);
	frame();
	EXPECT_EQ(l.heard, 1);
	c->values[7] = std::numeric_limits<float>::quiet_NaN();
	// Each of the two frames pushes once, so the count goes from 1 to 3.
	frame();
	frame();
	EXPECT_EQ(l.heard, 3);  // NaN is never equal to what was seen
	c->values[7] = 5;
	// The qualified call reaches the base class's set_control_value directly, bypassing any
	// override in table_controller.
	c->gui_widget_controller::set_control_value(7, 5);  // the control set it: no echo
	frame();
	EXPECT_EQ(l.heard, 3);
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

TEST_F(gui_frames, TextsArePushedByHashAndGoneListenersAreDropped)
{
	table_controller* c = with_root(new table_controller("texts"));
	// Heap-allocated so it can be deleted while still subscribed, which the end of the test relies
	// on.
	counter* l = new counter;
	c->text_subscribe(3, l, 0, 0);
	gui_widget_controller::set_root_controller(c);
	frame();
	EXPECT_EQ(l->heard, 0);  // the empty text is what a new entry has seen
	c->texts[3] = "Continue";
	// Two frames but one push: the second frame finds the same text as the first.
	frame();
	frame();
	EXPECT_EQ(l->heard, 1);
	delete l;
	c->texts[3] = "Quit";
	frame();  // the postcard has no listener left; nothing is called and nothing breaks
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

TEST_F(gui_frames, BindingFollowsAChangeMadeOutsideTheControl)
{
	table_controller* c = with_root(new table_controller("bindings"));
	gui_widget_controller::set_root_controller(c);
	bool flag = false;
	std::string name = "abc";
	abstract_2_way_binding_provider* b = bind_bool(&flag);
	abstract_2_way_binding_provider* s = bind_string(&name, true);
	counter lb, ls;
	// Both providers are subscribed under id -1, the id the bound providers are read with in this
	// test.
	b->control_subscribe(-1, &lb, 0, 0);
	s->text_subscribe(-1, &ls, 0, 0);
	// The first frame finds the bool still false, so nothing is pushed.
	frame();
	EXPECT_EQ(lb.heard, 0);
	flag = true;
	name = "dvd";
	frame();
	EXPECT_EQ(lb.heard, 1);
	EXPECT_EQ(ls.heard, 1);
	EXPECT_EQ(b->get_control_value(-1), 1.0f);
	EXPECT_EQ(name, "DVD");  // upper-cased when the change is noticed
	// With both values now unchanged, this frame pushes nothing more.
	frame();
	EXPECT_EQ(lb.heard, 1);
	delete b;
	delete s;
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

TEST(gui_bindings, ValuesAndTextsConvert)
{
	int n = 5;
	std::unique_ptr<abstract_2_way_binding_provider> i(bind_int(&n, 1, 10));
	const struct {
		float in;
		int out;
	} ints[] = {{10.6f, 10}, {-0.6f, 1}, {3.5f, 4}, {2.4f, 2}};
	for (const auto& c : ints) {
		i->set_control_value(-1, c.in);
		EXPECT_EQ(n, c.out) << c.in;
	}
	float r = 0.25f;
	std::unique_ptr<abstract_2_way_binding_provider> ratio(bind_ratio(&r));
	std::string t;
	// The ratio is shown as a percentage: 0.25 reads as "25%", the text "50" stores 0.5, and a
	// control value of 140 is held to a ratio of 1.
	ratio->get_text(-1, t);
	EXPECT_EQ(t, "25%");
	ratio->set_text(-1, "50");
	EXPECT_FLOAT_EQ(r, 0.5f);
	ratio->set_control_value(-1, 140);
	EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST(gui_commander, KeysReachTheFocusHolderFirstAndBubbleUpThroughTheFilter)
{
	struct keyed : fixed_widget {
		keyed(gui_widget* p, bool takes) : fixed_widget(p, 1, 1, true), takes_(takes) {}
		int handle_keyboard_input(int, int vkey, int) override
		{
			seen.push_back(vkey);
			return takes_;
		}
		std::vector<int> seen;
		bool takes_;
	};
	gui_unary_container root(-1, nullptr);
	keyed* outer = new keyed(&root, true);
	// inner holds focus and declines every key, so a key reaches outer, which takes it, and
	// dispatch returns 1.
	keyed* inner = new keyed(outer, false);
	gui_commander::set_root(&root);
	ASSERT_TRUE(inner->try_take_focus());
	EXPECT_EQ(gui_commander::dispatch_keyboard_input('a', 65, gui_key_down), 1);
	EXPECT_EQ(inner->seen, std::vector<int>{65});
	EXPECT_EQ(outer->seen, std::vector<int>{65});

	// 2047 sets the eleven low bits, 0x001 through 0x400, which are the bits the table below
	// produces; clearing 0x020 lets every key through outer except letters.
	outer->set_key_filter_mask(2047 & ~0x020);  // no letters
	// The masked letter is refused: outer's record stays at one key and dispatch reports 0.
	EXPECT_EQ(gui_commander::dispatch_keyboard_input('b', 66, gui_key_down), 0);
	EXPECT_EQ(outer->seen.size(), 1u);
	gui_commander::set_root(nullptr);
}

TEST(gui_commander, KeyFilterBits)
{
	const struct {
		int ch, vkey, flags, bit;
	} cases[] = {{0, 8, 0, 0x004},    {0, 46, 0, 0x004}, {9, 9, 0, 0x001},   {13, 13, 0, 0x002}, {0, 187, 0, 0x002},
	             {27, 27, 0, 0x008},  {0, 37, 0, 0x010}, {'+', 0, 0, 0x080}, {'7', 0, 0, 0x040}, {'q', 81, 0, 0x020},
	             {' ', 32, 0, 0x100}, {3, 67, 4, 0x200}, {1, 65, 4, 0x400}};
	// Each case maps one character, virtual key and flags triple to the single filter bit it
	// belongs to.
	for (const auto& c : cases)
		EXPECT_EQ(gui_key_filter_bit(c.ch, c.vkey, c.flags), c.bit) << c.ch << "/" << c.vkey;
}

}  // namespace

namespace {

// Answers after three frames.
class three_frame_dialog : public gui_synchronous_widget_controller {
public:
	three_frame_dialog() : gui_synchronous_widget_controller("dialog") {}
	// done_ becomes true on the third pre-frame call and stays true for any later ones.
	void pre_per_frame() override { done_ = ++frames >= 3; }
	void will_become_active(bool) override { ++activations; }
	int frames = 0, activations = 0;
};

void modal_frame()
{
	const int b[4] = {0, 0, 800, 600};
	// Runs one frame with collection held off and the hacked-mode flag raised, restoring both
	// afterwards so the next normal frame sees neither.
	gui_widget_controller::running_gui_in_hacked_mode = true;
	gui_widget_controller::disable_garbage_collection();
	gui_widget_controller::begin_widgets_per_frame(b);
	gui_widget_controller::end_widgets_per_frame();
	gui_widget_controller::reenable_garbage_collection();
	gui_widget_controller::running_gui_in_hacked_mode = false;
}

TEST_F(gui_frames, ModalDialogRunsFramesUntilAnsweredAndGivesTheRootBackUntouched)
{
	table_controller* main = with_root(new table_controller("main"));
	gui_widget_controller::set_root_controller(main);
	three_frame_dialog* dialog = new three_frame_dialog;
	dialog->set_this_as_my_root_widget(new gui_unary_container(-1, nullptr));
	// Non-zero offsets are set so that the checks below show that the modal run left them
	// untouched.
	wins.offset_x = 12, wins.offset_y = 34;
	// gui_run_modal is expected to call this hook once per turn until the dialog is done, which is
	// why exactly three frames are counted.
	gui_set_modal_frame(modal_frame);

	gui_run_modal(dialog);

	EXPECT_TRUE(dialog->is_done());
	EXPECT_EQ(dialog->frames, 3);
	EXPECT_EQ(dialog->activations, 1);
	EXPECT_EQ(main->pre_frames, 0);     // the window behind was not served meanwhile
	EXPECT_EQ(main->deactivations, 0);  // entering the loop does not deactivate it
	EXPECT_EQ(main->activations, 1);    // nor does leaving it reactivate it
	EXPECT_EQ(gui_widget_controller::get_root_controller(), main);
	EXPECT_EQ(wins.offset_x, 12);
	EXPECT_EQ(wins.offset_y, 34);
	gui_set_modal_frame(nullptr);
	gui_widget_controller::set_root_controller(nullptr);
	delete dialog;
	delete main;
}

}  // namespace

namespace {

TEST_F(gui_frames, TabWrapsBothWaysAndSkipsWhatCannotBeSeen)
{
	table_controller* c = with_root(new table_controller("tabs"));
	gui_widget* root = c->get_root_widget();
	root->set_bounds(0, 0, 100, 100);
	fixed_widget* a = new fixed_widget(root, 1, 1, true);
	fixed_widget* hidden = new fixed_widget(root, 1, 1, true);
	fixed_widget* collapsed = new fixed_widget(root, 1, 1, true);
	fixed_widget* b = new fixed_widget(root, 1, 1, true);
	a->set_bounds(0, 0, 10, 10);
	hidden->set_bounds(10, 0, 20, 10);
	hidden->set_opacity(0);
	// Both hidden (opacity 0) and collapsed are expected to be skipped, so Tab moves between a and
	// b alone.
	collapsed->set_bounds(20, 0, 20, 0);  // zero size, like a closed squisher's child
	b->set_bounds(30, 0, 40, 10);
	gui_widget_controller::set_root_controller(c);

	// Shift-Tab is the key-down flag with the shift flag added to it.
	const int tab_down = gui_key_down, shift_tab_down = gui_key_down | gui_key_shift;
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(9, 9, tab_down), 1);
	EXPECT_TRUE(a->has_focus());
	gui_commander::dispatch_keyboard_input(9, 9, tab_down);
	EXPECT_TRUE(b->has_focus());
	gui_commander::dispatch_keyboard_input(9, 9, tab_down);
	EXPECT_TRUE(a->has_focus());  // wrapped
	gui_commander::dispatch_keyboard_input(9, 9, shift_tab_down);
	EXPECT_TRUE(b->has_focus());                                             // and back
	EXPECT_EQ(gui_commander::dispatch_keyboard_input(9, 9, gui_key_up), 1);  // key-up eaten, no move
	EXPECT_TRUE(b->has_focus());
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

TEST_F(gui_frames, TabOnAControllerWithAParentIsLeftToTheNavigationRoot)
{
	table_controller* parent = with_root(new table_controller("parent"));
	table_controller* child = with_root(new table_controller("child"));
	parent->internal_add_child_widget_controller(child, true, parent->get_root_widget());
	// A controller with a parent declines Tab and returns 0; the topmost controller, which has no
	// parent, takes it and returns 1.
	EXPECT_EQ(child->handle_keyboard_input(9, 9, gui_key_down), 0);
	EXPECT_EQ(parent->handle_keyboard_input(9, 9, gui_key_down), 1);
	// The child is still attached here, so deleting the parent removes it too.
	delete parent;
}

}  // namespace
