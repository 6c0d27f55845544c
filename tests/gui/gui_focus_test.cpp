// Keyboard focus by geometry and by order: the directional map's nodes and links, the arrows
// through a navigation root and the window's key hook, navigation groups, and Tab (in reading
// order through a packer); nothing that cannot be seen is ever focused.
#include <array>
#include <functional>
#include <vector>

#include "core/GUI/controls/gui_switcher.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/event/gui_focus_map.h"
#include "core/GUI/event/gui_focus_subgroup.h"
#include "core/GUI/bridge/gui_wmgr_bridge.h"
#include "core/GUI/layout/gui_packer.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "gui_fixture.h"

namespace {

// Left, bottom, right, top, with y growing upwards: the grid test counts rows from the bottom, and
// focus_up adds one to the row.
typedef std::array<int, 4> rect_t;

// A widget at a fixed rectangle that may take focus.
class spot : public gui_widget {
public:
	// Bounds are set directly, so no layout pass is needed before building a focus map. A null
	// parent makes the spot a root on the stack.
	spot(gui_widget* parent, rect_t r, bool focusable = true, gui_widget_flags flags = gui_widget_no_flags)
	    : gui_widget(parent, flags), focusable_(focusable)
	{
		set_bounds(r.data());
	}
	bool can_take_focus() override { return focusable_; }

private:
	bool focusable_;
};

// Nodes must be gathered before links are calculated, since the links are worked out between the
// populated nodes.
gui_focus_map linked(gui_widget* root)
{
	gui_focus_map m;
	m.populate_widget_hierarchy(root);
	m.auto_calculate_links();
	return m;
}

// The result of get_link is ignored; `to` stays null when there is no link in that direction.
gui_widget* link(const gui_focus_map& m, gui_widget* from, int dir)
{
	gui_widget* to = nullptr;
	m.get_link(from, dir, &to);
	return to;
}

// Cells are 20 wide with gaps of 10. For example, cell[1][1] is {30, 30, 50, 50}, and its left
// neighbour cell[1][0] is {0, 30, 20, 50}.
TEST(gui_focus_map, GridLinksLeadToTheNeighbourInEachDirection)
{
	spot root(nullptr, {0, 0, 100, 100}, false);
	gui_widget* cell[3][3];  // [row from the bottom][column]
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			cell[r][c] = new spot(&root, {30 * c, 30 * r, 30 * c + 20, 30 * r + 20});
	const gui_focus_map m = linked(&root);

	const struct {
		int dir, drow, dcol;
	} steps[] = {{focus_left, 0, -1}, {focus_right, 0, 1}, {focus_down, -1, 0}, {focus_up, 1, 0}};
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			for (const auto& s : steps) {
				// A step off the grid expects no link. From cell[0][0], focus_down gives row -1,
				// so the link must be null.
				const int tr = r + s.drow, tc = c + s.dcol;
				gui_widget* want = tr >= 0 && tr < 3 && tc >= 0 && tc < 3 ? cell[tr][tc] : nullptr;
				EXPECT_EQ(link(m, cell[r][c], s.dir), want) << "row " << r << " column " << c << " dir " << s.dir;
			}

	const struct {
		int dir;
		gui_widget* start;
	} starts[] = {
	    {focus_left, cell[0][0]}, {focus_down, cell[0][0]}, {focus_right, cell[0][2]}, {focus_up, cell[2][0]}};
	for (const auto& s : starts) {
		gui_widget* got = nullptr;
		EXPECT_TRUE(m.get_start_node_for_direction(s.dir, &got));
		EXPECT_EQ(got, s.start) << "dir " << s.dir;
	}
}

// In the second case, both candidates overlap the source's rows and both begin 10 units to its
// right, so only the direct distance separates them. The two "across the way" cases differ only in
// the column's bottom edge, 12 against 15, which decides whether the line to the far node counts
// as crossing it.
TEST(gui_focus_map, MisalignedNodesUseTheFallbackAndTheLineCheck)
{
	// The link from the first rectangle; want is an index, -1 for no link.
	const struct {
		const char* what;
		std::vector<rect_t> rects;
		int dir, want;
	} cases[] = {
	    {"an aligned node beats a nearer one off the line",
	     {{0, 0, 10, 10}, {100, 0, 110, 10}, {12, 11, 22, 21}},
	     focus_right,
	     1},
	    {"equal gaps go to the smaller direct distance",
	     {{0, 0, 10, 10}, {20, 8, 30, 18}, {20, -3, 30, 7}},
	     focus_right,
	     2},
	    {"without an aligned node a steep one loses to a farther straight one",
	     {{0, 0, 10, 10}, {12, 30, 22, 40}, {40, 12, 50, 22}},
	     focus_right,
	     2},
	    {"the same to the left", {{0, 0, 10, 10}, {-12, 30, -2, 40}, {-40, 12, -30, 22}}, focus_left, 2},
	    {"a node across the way is met first", {{0, 0, 10, 10}, {50, 20, 60, 30}, {30, 12, 40, 200}}, focus_right, 2},
	    {"but only when crossed strictly inside its edge",
	     {{0, 0, 10, 10}, {50, 20, 60, 30}, {30, 15, 40, 200}},
	     focus_right,
	     1},
	    {"the same upwards", {{0, 0, 10, 10}, {20, 50, 30, 60}, {12, 30, 200, 40}}, focus_up, 2},
	    {"the same downwards", {{0, 0, 10, 10}, {20, -50, 30, -40}, {12, -40, 200, -30}}, focus_down, 2},
	    {"nothing lies that way", {{0, 0, 10, 10}, {20, 0, 30, 10}}, focus_left, -1},
	};
	for (const auto& c : cases) {
		// The root is far larger than any case's rectangles, so no node is clipped. Each case
		// builds a fresh root on the stack.
		spot root(nullptr, {-1000, -1000, 1000, 1000}, false);
		std::vector<gui_widget*> w;
		for (const rect_t& r : c.rects)
			w.push_back(new spot(&root, r));
		EXPECT_EQ(link(linked(&root), w[0], c.dir), c.want < 0 ? nullptr : w[c.want]) << c.what;
	}
}

// The expected nodes are the leaf, not its parent, because something focusable lies below the
// parent. above_hidden is a node because its only child has zero opacity. The barrier is a node
// although its child is focusable. The zero-opacity, zero-width and dimmed spots (and the dimmed
// spot's child) are all absent.
TEST(gui_focus_map, NodesAreTheVisibleWidgetsWithNothingFocusableBelow)
{
	spot root(nullptr, {0, 0, 100, 100}, false);
	spot* parent = new spot(&root, {0, 0, 40, 40});
	spot* leaf = new spot(parent, {0, 0, 10, 10});
	new spot(parent, {45, 0, 50, 10});  // outside its parent: clipped away
	spot* above_hidden = new spot(&root, {50, 0, 60, 10});
	(new spot(above_hidden, {50, 0, 55, 5}))->set_opacity(0);
	spot* barrier = new spot(&root, {70, 0, 90, 20}, true, gui_widget_focus_barrier);
	new spot(barrier, {70, 0, 80, 10});
	(new spot(&root, {0, 50, 10, 60}))->set_opacity(0);
	new spot(&root, {20, 50, 20, 60});  // zero width, as a collapsed row
	spot* dim = new spot(&root, {50, 50, 90, 90}, false);
	dim->set_opacity(0);
	new spot(dim, {50, 50, 60, 60});
	spot* partly = new spot(&root, {95, 95, 110, 110});

	gui_focus_map m;
	m.populate_widget_hierarchy(&root);
	EXPECT_EQ(m.node_keys(), (std::vector<gui_widget*>{leaf, above_hidden, barrier, partly}));
	const gui_focus_node* n = m.get_node(partly);
	ASSERT_NE(n, nullptr);
	// partly reaches 110 but is clipped to the root's 100 on both axes.
	EXPECT_EQ(rect_t({n->rect[0], n->rect[1], n->rect[2], n->rect[3]}), rect_t({95, 95, 100, 100}));
	EXPECT_TRUE(n->enabled);
	// 15 holds the four direction bits; the entry-mask test clears focus_right from it to refuse
	// one side.
	EXPECT_EQ(n->entry_mask, 15);
}

// a2 sits up and to the right of a1, while r is straight above it outside the space. Only with
// gui_widget_focus_subspace does a1's up link stay inside on a2. The a2 to b link across the
// space's two halves is the same either way.
TEST(gui_focus_map, SubspaceChildrenLinkInsideFirstAndLeaveThroughTheWholeMap)
{
	for (const bool subspace : {true, false}) {
		spot root(nullptr, {0, 0, 100, 100}, false);
		spot* space =
		    new spot(&root, {0, 0, 50, 40}, false, subspace ? gui_widget_focus_subspace : gui_widget_no_flags);
		spot* left = new spot(space, {0, 0, 30, 40}, false);
		spot* right = new spot(space, {30, 0, 50, 40}, false);
		spot* a1 = new spot(left, {0, 0, 10, 10});
		spot* a2 = new spot(left, {20, 30, 30, 40});
		spot* b = new spot(right, {40, 30, 50, 40});
		spot* r = new spot(&root, {0, 50, 10, 60});
		const gui_focus_map m = linked(&root);
		EXPECT_EQ(link(m, a1, focus_up), subspace ? static_cast<gui_widget*>(a2) : r) << subspace;
		EXPECT_EQ(link(m, a2, focus_right), b) << subspace;
	}
}

// A navigation root whose preferred target and edit hook a test sets.
class nav_controller : public table_controller {
public:
	nav_controller() : table_controller("nav") {}
	// With no preferred target the controller names itself, which is why focus starts on nav.
	gui_commander* get_default_focus_target() override { return preferred ? preferred : this; }
	// Runs on the populated map before links are calculated, so a test can change nodes, such as
	// an entry mask, and have the links respect it.
	void edit_focus_targets_before_linking(gui_focus_map& m) override
	{
		if (before)
			before(m);
	}
	gui_commander* preferred = nullptr;
	std::function<void(gui_focus_map&)> before;
};

class gui_focus : public gui_frames {
protected:
	// The huge root keeps every child of the tests inside its bounds, so nothing is clipped away.
	void SetUp() override
	{
		nav = new nav_controller;
		root = new spot(nullptr, {-1000, -1000, 1000, 1000}, false);
		nav->set_this_as_my_root_widget(root);
		run_as_root(nav);
	}
	static int send(controller_button b, int flags)
	{
		// Input goes in at the root commander, the way the navigation root receives it.
		return gui_commander::get_root()->recursive_dispatch_controller_input(b, flags);
	}
	// Key-down then key-up; the answer to the key-down.
	static int press(controller_button b)
	{
		const int handled = send(b, gui_key_down);
		send(b, gui_key_up);
		return handled;
	}
	// Tab arrives as character and key code 9. Shift turns it backwards. Only the key-down's
	// answer is returned.
	static int tab(bool backwards)
	{
		const int flags = gui_key_down | (backwards ? gui_key_shift : 0);
		const int handled = gui_commander::dispatch_keyboard_input(9, 9, flags);
		gui_commander::dispatch_keyboard_input(9, 9, gui_key_up);
		return handled;
	}
	static gui_commander* focus() { return gui_commander::get_command_focus(); }

	nav_controller* nav;
	spot* root;
};

// With only the controller focused, each arrow starts on the edge it names, unless a preferred
// target is set. try_take_focus on nav puts focus back on the controller between the starts.
TEST_F(gui_focus, ArrowsStartAtTheEdgeOrThePreferredNodeAndActOnKeyDownOnly)
{
	spot* a = new spot(root, {0, 0, 10, 10});
	spot* b = new spot(root, {20, 0, 30, 10});
	spot* c = new spot(root, {40, 0, 50, 10});
	ASSERT_EQ(focus(), nav);

	EXPECT_EQ(press(cb_right), 1);
	EXPECT_EQ(focus(), c);  // the right-most
	nav->try_take_focus();
	EXPECT_EQ(press(cb_left), 1);
	EXPECT_EQ(focus(), a);  // the left-most
	nav->try_take_focus();
	nav->preferred = b;
	EXPECT_EQ(press(cb_up), 1);
	EXPECT_EQ(focus(), b);

	// A key-up is not used and does not move focus.
	EXPECT_EQ(send(cb_right, gui_key_up), 0);
	EXPECT_EQ(focus(), b);
	EXPECT_EQ(press(cb_right), 1);
	EXPECT_EQ(focus(), c);
	EXPECT_EQ(press(cb_right), 1);  // no link: used, and focus stays
	EXPECT_EQ(focus(), c);
	// Entering a group means nothing when focus is not on a subgroup.
	EXPECT_EQ(press(cb_enter_group), 0);
}

// One spot cannot take focus and the other is invisible, so the map has no node and the arrow
// passes.
TEST_F(gui_focus, ArrowsWithNothingToGoToAreNotUsed)
{
	new spot(root, {0, 0, 10, 10}, false);
	(new spot(root, {20, 0, 30, 10}))->set_opacity(0);
	EXPECT_EQ(press(cb_down), 0);
	EXPECT_EQ(focus(), nav);

	table_controller* child = new table_controller("child");
	child->set_this_as_my_root_widget(new spot(nullptr, {0, 0, 10, 10}));
	nav->internal_add_child_widget_controller(child, true, root);
	EXPECT_EQ(child->handle_controller_input(cb_down, gui_key_down), 0);  // not a navigation root
}

// Coming from c with Left means entering b from its right side. Clearing focus_right refuses only
// that entry, so the same b is still reached from a with Right.
TEST_F(gui_focus, AnEntryMaskRefusesTheLinkIntoItsNode)
{
	spot* a = new spot(root, {0, 0, 10, 10});
	spot* b = new spot(root, {20, 0, 30, 10});
	spot* c = new spot(root, {40, 0, 50, 10});
	// b may not be entered from its right side.
	auto mask_b = [b](gui_focus_map& m) { m.get_node(b)->entry_mask = 15 & ~focus_right; };
	const struct {
		bool masked;
		spot* from;
		controller_button button;
		spot* to;
	} cases[] = {{false, c, cb_left, b}, {true, c, cb_left, c}, {true, a, cb_right, b}};
	for (const auto& k : cases) {
		// Cases swap the hook, and the next press follows the new one, so the map cannot be kept
		// from an earlier press.
		nav->before = k.masked ? std::function<void(gui_focus_map&)>(mask_b) : nullptr;
		k.from->try_take_focus();
		// A refused link still counts as used, and focus stays on c.
		EXPECT_EQ(press(k.button), 1);
		EXPECT_EQ(focus(), k.to) << k.masked << " " << k.button;
	}
}

TEST_F(gui_focus, TabAndArrowsNeverLandOnWhatCannotBeSeen)
{
	spot* a = new spot(root, {0, 0, 10, 10});
	(new spot(root, {20, 0, 30, 10}))->set_opacity(0);
	new spot(root, {40, 0, 40, 10});  // collapsed to zero width
	// Which page shows follows the controller's value for id 9; show writes that value and repacks
	// the switcher.
	gui_switcher* pages = new gui_switcher(9, nav, root, false, false);
	pages->set_bounds(60, 0, 100, 10);
	spot* p1 = new spot(pages, {0, 0, 1, 1});
	spot* p2 = new spot(pages, {0, 0, 1, 1});
	p1->set_id(1), p2->set_id(2);
	spot* b = new spot(root, {150, 0, 160, 10});  // beyond where the other page lies
	auto show = [&](int page) {
		nav->values[9] = static_cast<float>(page);
		pages->repack();
	};
	show(1);

	const int arrow = 0, tab_key = 1, shift_tab = 2;
	struct step {
		int key;
		controller_button button;
		spot* want;
	};
	auto run = [&](const std::vector<step>& steps) {
		for (size_t i = 0; i < steps.size(); ++i) {
			const step& s = steps[i];
			// Every step, including one where focus cannot move on from b, must report the key as
			// used.
			EXPECT_EQ(s.key == arrow ? press(s.button) : tab(s.key == shift_tab), 1);
			EXPECT_EQ(focus(), s.want) << "step " << i;
		}
	};
	a->try_take_focus();
	// Right from a passes over the invisible and the collapsed spots to the shown page. Tab from b
	// wraps round to a.
	run({{arrow, cb_right, p1},
	     {arrow, cb_right, b},
	     {arrow, cb_right, b},
	     {arrow, cb_left, p1},
	     {arrow, cb_left, a},
	     {tab_key, cb_none, p1},
	     {tab_key, cb_none, b},
	     {tab_key, cb_none, a},
	     {shift_tab, cb_none, b},
	     {shift_tab, cb_none, p1}});

	// With the second page shown, p2 takes p1's place in both arrows and Tab, and p1 is never
	// visited.
	show(2);
	b->try_take_focus();
	run({{arrow, cb_left, p2}, {arrow, cb_left, a}, {tab_key, cb_none, p2}, {tab_key, cb_none, b}});
}

// The wall cannot take focus and stops Tab from reaching the spot inside it. The subgroup is a
// single stop whose child Tab never visits. Both directions wrap between a and b.
TEST_F(gui_focus, TabWrapsBothWaysOverAFocusBarrier)
{
	spot* a = new spot(root, {0, 0, 10, 10});
	spot* wall = new spot(root, {20, 0, 40, 10}, false, gui_widget_focus_barrier);
	new spot(wall, {20, 0, 30, 10});
	gui_focus_subgroup* group = new gui_focus_subgroup(-1, root, "", true);
	group->set_bounds(50, 0, 70, 10);
	new spot(group, {50, 0, 60, 10});
	spot* b = new spot(root, {80, 0, 90, 10});

	a->try_take_focus();
	const struct {
		bool backwards;
		gui_widget* want;
	} steps[] = {{false, group}, {false, b}, {false, a}, {true, b}, {true, group}, {true, a}, {true, b}};
	for (const auto& s : steps) {
		EXPECT_EQ(tab(s.backwards), 1);
		EXPECT_EQ(focus(), s.want) << s.backwards;
	}
}

TEST_F(gui_focus, TabRunsThroughAPackerInReadingOrderAndThroughPartsInTheOrderGiven)
{
	typedef gui_packer::side_t side;
	// Children packed in index order; want: the indices in the order Tab visits them.
	const struct {
		const char* what;
		std::vector<side> sides;
		std::vector<int> want;
	} cases[] = {
	    {"a row of buttons: one left, two right (the second left of the first)",
	     {gui_packer::side_left, gui_packer::side_right, gui_packer::side_right},
	     {0, 2, 1}},
	    {"a column: top, bottom, then the fill between them",
	     {gui_packer::side_top, gui_packer::side_bottom, gui_packer::side_fill},
	     {0, 2, 1}},
	    {"a box with its button packed right of it", {gui_packer::side_right, gui_packer::side_fill}, {1, 0}},
	};
	for (const auto& c : cases) {
		// Forward Tab must visit in reading order: from the left, or from the top down, wherever
		// each side put a child. In the first case child 2 lies left of child 1, hence 0, 2, 1.
		SCOPED_TRACE(c.what);
		gui_packer* p = new gui_packer("", bkgnd_stretch_both, root, "");
		std::vector<gui_widget*> kids;
		for (side sd : c.sides) {
			p->set_cur_pack_position(sd);
			kids.push_back(new fixed_widget(p, 20, 10, true));
		}
		p->set_bounds(0, 0, 200, 100);
		p->repack();
		// Starting from the controller, the first Tab lands on the first child in reading order.
		nav->try_take_focus();
		for (size_t i = 0; i <= c.want.size(); ++i) {  // once round, and the wrap
			EXPECT_EQ(tab(false), 1);
			EXPECT_EQ(focus(), kids[c.want[i % c.want.size()]]) << "stop " << i;
		}
		// Removing the packer keeps its children out of the next case's Tab order.
		delete p;
	}

	// Parts: the second given comes first, each in its own order.
	spot* first = new spot(root, {0, 0, 10, 10}, false);
	spot* a = new spot(first, {0, 0, 10, 10});
	spot* second = new spot(root, {20, 0, 30, 10}, false);
	spot* b1 = new spot(second, {20, 0, 25, 10});
	spot* b2 = new spot(second, {25, 0, 30, 10});
	nav->try_take_focus();
	// The parts are given with the second first, so b1 and b2 come before a, and the fourth
	// forward step wraps back to b1.
	const std::vector<gui_widget*> parts = {second, first};
	std::vector<gui_commander*> visited;
	for (int i = 0; i < 4; ++i) {
		EXPECT_TRUE(gui_tab_std_nav_handler(false, parts));
		visited.push_back(focus());
	}
	EXPECT_EQ(visited, (std::vector<gui_commander*>{b1, b2, a, b1}));
	// Backwards from b1, the first of the first part, wraps to a, the last of the last part.
	EXPECT_TRUE(gui_tab_std_nav_handler(true, parts));
	EXPECT_EQ(focus(), a);
}

// Its widgets may not enter the focus chain, as a controller that is switched off answers.
class refusing_controller : public table_controller {
public:
	refusing_controller() : table_controller("refusing") {}
	// Refusing here keeps every widget under this controller out of Tab's chain, though its root
	// spot can take focus.
	bool can_be_in_focus_chain() override { return false; }
};

TEST_F(gui_focus, TabPassesOverAWidgetWhoseControllerRefusesFocus)
{
	spot* a = new spot(root, {0, 0, 10, 10});
	(new gui_wc_placeholder(7, root))->set_bounds(20, 0, 30, 10);
	spot* b = new spot(root, {40, 0, 50, 10});
	refusing_controller* off = new refusing_controller;
	off->set_this_as_my_root_widget(new spot(nullptr, {20, 0, 30, 10}));
	// The refusing controller's widget sits between a and b, at placeholder 7's rectangle.
	nav->add_sub_widget_controller(7, off);

	a->try_take_focus();
	EXPECT_EQ(tab(false), 1);
	EXPECT_EQ(focus(), b);
	EXPECT_EQ(tab(true), 1);
	EXPECT_EQ(focus(), a);
}

TEST_F(gui_focus, SubgroupIsEnteredLeftAndKeepsTheArrowsInside)
{
	spot* outside = new spot(root, {0, 100, 10, 110});
	gui_focus_subgroup* group = new gui_focus_subgroup(-1, root, "", true);
	group->set_bounds(0, 0, 10, 60);
	spot* inner = new spot(group, {0, 0, 10, 60}, false);
	spot* top = new spot(inner, {0, 40, 10, 50});
	spot* bottom = new spot(inner, {0, 0, 10, 10});
	// The steps below assume focus begins on the group itself.
	ASSERT_TRUE(group->try_take_focus());

	const struct {
		controller_button button;
		int flags, handled;
		gui_widget* want;
	} steps[] = {
	    {cb_enter_group, gui_key_down, 1, group},  // eaten; entering waits for the key-up
	    {cb_enter_group, gui_key_up, 1, bottom},   // the bottom-most
	    {cb_up, gui_key_down, 1, top},
	    {cb_up, gui_key_down, 1, top},  // stays inside though a widget lies above the group
	    {cb_leave_group, gui_key_down, 1, top},
	    {cb_leave_group, gui_key_up, 1, group},
	    {cb_leave_group, gui_key_down, 0, group},  // the group itself: not for it
	    {cb_back, gui_key_up, 0, group},
	    {cb_enter_group, gui_key_up, 1, bottom},
	    {cb_back, gui_key_down, 1, bottom},
	    {cb_back, gui_key_up, 1, group},
	    {cb_enter_group, gui_key_up, 1, bottom},
	    {cb_enter_group, gui_key_up, 1, group},  // from inside: back to the group
	    {cb_up, gui_key_down, 1, outside},       // outside, the group is one node
	};
	for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
		EXPECT_EQ(send(steps[i].button, steps[i].flags), steps[i].handled) << "step " << i;
		EXPECT_EQ(focus(), steps[i].want) << "step " << i;
	}
}

// An empty group cannot be focused or entered. Adding a child allows focus until
// set_can_focus(false) forbids it.
TEST(gui_focus_subgroup, TakesFocusOnlyWhenAllowedAndFilled)
{
	gui_focus_subgroup group(-1, nullptr, "", true);
	EXPECT_FALSE(group.can_take_focus());
	EXPECT_EQ(group.handle_controller_input(cb_enter_group, gui_key_up), 0);
	new spot(&group, {0, 0, 10, 10});
	EXPECT_TRUE(group.can_take_focus());
	group.set_can_focus(false);
	EXPECT_FALSE(group.can_take_focus());
}

// Eats the arrow keys, as a text field does.
class arrow_eater : public spot {
public:
	using spot::spot;
	// 37 to 40 are the Windows arrow keys, and the comparison turns into 1 or 0.
	int handle_keyboard_input(int, int vkey, int) override { return vkey >= 37 && vkey <= 40; }
};

TEST_F(gui_focus, ArrowKeysMoveFocusThroughTheWindowKeyHook)
{
	struct restore_hooks {
		// The hooks are copied before gui_install_wmgr_hooks replaces them, and they are put back
		// when the test ends, even after a failed expectation.
		wmgr_toolkit_hooks saved = wmgr_toolkit();
		~restore_hooks() { wmgr_set_toolkit_hooks(saved); }
	} restore;
	gui_install_wmgr_hooks();
	spot* a = new spot(root, {0, 0, 10, 10});
	spot* b = new spot(root, {20, 0, 30, 10});
	// The field lies above a, so Up from a reaches it. From then on, the field's own handling
	// takes Down before navigation can.
	spot* field = new arrow_eater(root, {0, 20, 10, 30});
	a->try_take_focus();

	const struct {
		int vkey, flags, handled;
		gui_widget* want;
	} keys[] = {
	    {39, gui_key_down, 1, b},                                // Right
	    {39, gui_key_up, 0, b},       {37, gui_key_down, 1, a},  // Left
	    {40, gui_key_down, 1, a},                                // Down: nothing below, still used
	    {38, gui_key_down, 1, field},                            // Up
	    {40, gui_key_down, 1, field},                            // the field has it first
	    {65, gui_key_down, 0, field},                            // not an arrow
	};
	for (const auto& k : keys) {
		EXPECT_EQ(wmgr_toolkit().keyboard(0, k.vkey, k.flags), k.handled) << k.vkey << "/" << k.flags;
		EXPECT_EQ(focus(), k.want) << k.vkey << "/" << k.flags;
	}
}

}  // namespace
