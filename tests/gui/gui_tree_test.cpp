// Invalidation bits, pure moves, the minimum-height cache, hit-test edges and child order.
#include <array>
#include <vector>

#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

// root > mid > leaf, laid out once so that every bit is clear.
struct chain {
	// The root lives inside the struct; mid and leaf hang beneath it through their parent
	// arguments, so each test's chain is a fresh three-level tree.
	gui_unary_container root{-1, nullptr};
	gui_unary_container* mid = new gui_unary_container(-1, &root);
	fixed_widget* leaf = new fixed_widget(mid, 10, 10);
	chain()
	{
		const int r[4] = {0, 0, 100, 100};
		gui_repack_recursive(&root, r);
		// The minimum sizes are asked for after the layout pass, so that together they leave every
		// bit clear, which the first test asserts before invalidating anything.
		int w, h;
		root.get_minimum_width(w);
		root.get_minimum_height(100, h);
		mid->get_minimum_width(w);
		mid->get_minimum_height(100, h);
		leaf->get_minimum_width(w);
		leaf->get_minimum_height(100, h);
	}
};

// One row per invalidation: the bits given to the leaf, then the bits expected afterwards on the
// leaf, mid and root.
struct inval_case {
	int bits;
	int leaf, mid, root;
};

TEST(gui_tree, InvalidationBitsTravelUpTransformed)
{
	// The repack_min_width row traced: the leaf keeps 4; mid gets 4 plus repack_self (1); root
	// then sees that 1 turned into repack_child (2) as well, ending at 7.
	const inval_case cases[] = {
	    {repack_self, 1, 2, 2},                   // 1 becomes 2 above
	    {repack_child, 2, 2, 2},                  // 2 stays 2
	    {repack_min_width, 4, 4 | 1, 4 | 1 | 2},  // 4 also asks the parent to lay out again
	    {repack_min_height, 8, 8 | 1, 8 | 1 | 2},
	};
	for (const inval_case& c : cases) {
		// A fresh chain per row keeps bits set by one row out of the next.
		chain t;
		ASSERT_EQ(t.root.repack_bits() | t.mid->repack_bits() | t.leaf->repack_bits(), 0);
		t.leaf->inval_repack(static_cast<gui_repack_bits>(c.bits));
		EXPECT_EQ(t.leaf->repack_bits(), c.leaf) << c.bits;
		EXPECT_EQ(t.mid->repack_bits(), c.mid) << c.bits;
		EXPECT_EQ(t.root.repack_bits(), c.root) << c.bits;
	}
}

TEST(gui_tree, OnlyNewlySetBitsTravelUp)
{
	chain t;
	t.leaf->inval_repack(repack_self);
	// Only the ancestors are cleared, so the leaf's repack_self stays set and the second call has
	// nothing new to pass upward.
	t.mid->clear_repack_bits(repack_all);
	t.root.clear_repack_bits(repack_all);
	t.leaf->inval_repack(repack_self);  // already set: nothing above hears of it
	EXPECT_EQ(t.mid->repack_bits(), 0);
	EXPECT_EQ(t.root.repack_bits(), 0);
}

TEST(gui_tree, NewWidgetStartsDirtyAndOneLayoutPassCleansTheTree)
{
	gui_unary_container root(-1, nullptr);
	fixed_widget* leaf = new fixed_widget(&root, 10, 10);
	EXPECT_EQ(leaf->repack_bits(), repack_all);
	const int r[4] = {0, 0, 50, 50};
	gui_repack_recursive(&root, r);
	// repacks counts calls to the leaf's repack, so it shows whether a pass did any work.
	EXPECT_EQ(leaf->repacks, 1);
	EXPECT_EQ(leaf->repack_bits() & (repack_self | repack_child), 0);
	EXPECT_EQ(root.repack_bits() & (repack_self | repack_child), 0);
	gui_repack_recursive(&root, r);
	EXPECT_EQ(leaf->repacks, 1);  // nothing invalidated: no work
}

TEST(gui_tree, PureMoveShiftsTheSubtreeWithoutRepacking)
{
	chain t;
	const int repacks = t.leaf->repacks;
	// Same size, shifted by (30, 40): the leaf, filling the chain, moves with it, and no bit is
	// set.
	t.root.set_bounds(30, 40, 130, 140);
	EXPECT_EQ((std::array<int, 4>{t.leaf->bounds()[0], t.leaf->bounds()[1], t.leaf->bounds()[2], t.leaf->bounds()[3]}),
	          (std::array<int, 4>{30, 40, 130, 140}));
	EXPECT_EQ(t.root.repack_bits() | t.mid->repack_bits() | t.leaf->repack_bits(), 0);
	// With no new rectangle the pass finds no bits, and the leaf's repack count stays unchanged.
	gui_repack_recursive(&t.root, nullptr);
	EXPECT_EQ(t.leaf->repacks, repacks);
}

TEST(gui_tree, MinimumHeightGoesStaleOnlyWhenTheWidthChanges)
{
	fixed_widget w(nullptr, 10, 10);
	w.set_bounds(0, 0, 100, 20);
	int h;
	w.get_minimum_height(100, h);  // cached for width 100
	w.clear_repack_bits(repack_all);

	// Changing only the height keeps the height cached for width 100; going from 100 to 80 wide
	// marks it stale.
	w.set_bounds(0, 0, 100, 60);  // taller only
	EXPECT_EQ(w.repack_bits() & repack_min_height, 0);
	w.set_bounds(0, 0, 80, 60);  // narrower
	EXPECT_NE(w.repack_bits() & repack_min_height, 0);

	w.get_minimum_height(80, h);
	w.clear_repack_bits(repack_all);
	w.set_bounds(0, 0, 120, 60);
	// Clearing after the step to 120 leaves the check below to judge only the step back to 80, the
	// width the cache was filled for.
	w.clear_repack_bits(repack_all);
	w.set_bounds(0, 0, 80, 60);  // back to the width of the cached value
	EXPECT_EQ(w.repack_bits() & repack_min_height, 0);
}

TEST(gui_tree, MinimumHeightIsForTheWidthAsked)
{
	// Like wrapped text: the narrower, the taller.
	struct wraps : fixed_widget {
		using fixed_widget::fixed_widget;
		// 1000 / width, so 50 wide gives 20 and 100 wide gives 10; a width of zero gives 0 rather
		// than dividing by it.
		void minimum_height(int width, int& h) override { h = width > 0 ? 1000 / width : 0; }
	};
	wraps w(nullptr, 10, 10);
	w.set_bounds(0, 0, 100, 20);
	int h = 0;
	w.get_minimum_height(50, h);  // asked at another width than its own, as a minimum size is
	EXPECT_EQ(h, 20);
	// Bits are cleared so that asking at 100 is judged against the cache alone; both asks at 100
	// must give 10.
	w.clear_repack_bits(repack_all);
	w.get_minimum_height(100, h);
	EXPECT_EQ(h, 10);
	w.get_minimum_height(100, h);
	EXPECT_EQ(h, 10);
}

TEST(gui_tree, StillDirtyChildKeepsTheParentsChildBitForTheNextFrame)
{
	struct restless : fixed_widget {
		using fixed_widget::fixed_widget;
		// Each repack marks itself dirty again, so one pass can never leave it clean.
		void repack() override { inval_repack(repack_self); }
	};
	gui_unary_container root(-1, nullptr);
	new restless(&root, 1, 1);
	const int r[4] = {0, 0, 10, 10};
	gui_repack_recursive(&root, r);
	// repack_child stays on the root so that the next frame's pass visits the child again.
	EXPECT_NE(root.repack_bits() & repack_child, 0);
}

TEST(gui_tree, ClicksIncludeEdgesHoverExcludesRightAndTop)
{
	gui_unary_container root(-1, nullptr);
	root.set_bounds(0, 0, 100, 100);
	fixed_widget* w = new fixed_widget(&root, 1, 1);
	w->set_bounds(10, 10, 20, 20);
	std::vector<gui_widget*> out;
	// (20, 20) is the top-right corner of w's 10..20 box and still counts; the deepest widget
	// comes first.
	EXPECT_EQ(root.get_all_click_eligible_widgets_recursive(20, 20, 0, 1, out), 2);
	EXPECT_EQ(out, (std::vector<gui_widget*>{w, &root}));
	out.clear();
	// 20.5 lies past w's right edge, so only the root is hit.
	EXPECT_EQ(root.get_all_click_eligible_widgets_recursive(20.5f, 15, 0, 1, out), 1);

	// Hover leaves out the right edge but keeps the bottom-left corner at (10, 10).
	gui_set_mouse_point(20, 15);
	EXPECT_FALSE(w->is_hovered());
	gui_set_mouse_point(10, 10);
	EXPECT_TRUE(w->is_hovered());

	// Zero opacity takes w out of both clicks and hover; restoring it brings hover back without
	// moving the pointer.
	w->set_opacity(0);
	out.clear();
	EXPECT_EQ(root.get_all_click_eligible_widgets_recursive(15, 15, 0, 1, out), 1);
	EXPECT_FALSE(w->is_hovered());
	w->set_opacity(1);
	EXPECT_TRUE(w->is_hovered());
}

TEST(gui_tree, FrontChildIsHitFirstAndBlockingStopsTheWalk)
{
	struct blocker : fixed_widget {
		blocker(gui_widget* p) : fixed_widget(p, 1, 1) { flags_ = gui_widget_blocks_clicks; }
	};
	gui_unary_container root(-1, nullptr);
	root.set_bounds(0, 0, 100, 100);
	fixed_widget* back = new fixed_widget(&root, 1, 1);
	back->set_bounds(0, 0, 50, 50);
	fixed_widget* front = new fixed_widget(nullptr, 1, 1);
	// Attached in front, this child is tested before the older one, though both cover (5, 5).
	front->set_parent_front(&root);
	front->set_bounds(0, 0, 50, 50);
	std::vector<gui_widget*> out;
	root.get_all_click_eligible_widgets_recursive(5, 5, 0, 1, out);
	EXPECT_EQ(out, (std::vector<gui_widget*>{front, back, &root}));

	blocker* top = new blocker(nullptr);
	top->set_parent_front(&root);
	top->set_bounds(0, 0, 50, 50);
	out.clear();
	// The blocker in front stops the walk through its siblings behind it, but the root is still
	// listed.
	root.get_all_click_eligible_widgets_recursive(5, 5, 0, 1, out);
	EXPECT_EQ(out, (std::vector<gui_widget*>{top, &root}));
	// The root has three children, so both -1 and 3 fall outside and give nullptr.
	EXPECT_EQ(root.get_nth_child(-1), nullptr);
	EXPECT_EQ(root.get_nth_child(3), nullptr);
}

}  // namespace
