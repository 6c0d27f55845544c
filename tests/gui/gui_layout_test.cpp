// Row/column shares, overflow and alignment; packer sides and the background-image floor;
// squisher collapse dropping focus.
#include <array>
#include <vector>

#include "core/GUI/layout/gui_packer.h"
#include "core/GUI/layout/gui_row_col.h"
#include "core/GUI/layout/gui_squisher.h"
#include "core/GUI/tree/gui_containers.h"
#include "gui_fixture.h"

namespace {

// Start and end of a child along the axis being tested, as pixel offsets; the cases compare whole
// pairs so one mismatch reports both ends.
typedef std::array<int, 2> span;  // along the main axis

struct row_case {
	const char* name;
	gui_row_col_align_h_t align;
	int inner_width;
	// Weight i goes to child i, so a shorter list leaves the later children unweighted.
	std::vector<float> weights;  // empty: none set
	std::vector<span> expect;
};

// Each row_case is run with a fresh gui_frames fixture.
class row_col_rows : public gui_frames, public ::testing::WithParamInterface<row_case> {};

// Each case runs as a row and as a column: a column runs from the top down, with top, centre
// and bottom for left, centre and right; spans are measured from the start of the run.
TEST_P(row_col_rows, PlacesChildrenAlongTheRunOfARowAndOfAColumn)
{
	const row_case& c = GetParam();
	for (gui_orientation_t o : {gui_horizontal, gui_vertical}) {
		const bool col = o == gui_vertical;
		// A column reuses the row's horizontal alignment by mapping left, right and centre to top,
		// bottom and centre; any other value becomes fill.
		const gui_row_col_align_v_t v = c.align == align_left    ? align_top
		                                : c.align == align_right ? align_bottom
		                                : c.align == align_h_center ? align_v_center
		                                                            : align_v_fill;
		// The cross-axis alignment is fill, so each child spans the full 50 across; the two checks
		// at the end of the loop depend on this.
		gui_row_col rc(nullptr, o, gui_row_col::fill_normal, col ? align_h_fill : c.align, col ? v : align_v_fill, "rc");
		// The run starts 7 in from its start edge and stops 3 before its end.
		if (col)
			rc.set_padding(0, 3, 0, 7, 5);
		else
			rc.set_padding(7, 0, 3, 0, 5);
		std::vector<fixed_widget*> kids;
		for (int w : {10, 20, 30})
			kids.push_back(col ? new fixed_widget(&rc, 4, w) : new fixed_widget(&rc, w, 4));
		for (size_t i = 0; i < c.weights.size(); ++i)
			rc.set_weight(kids[i], c.weights[i]);
		// The padding of 7 and 3 is added to the outer size so the inner run is exactly
		// inner_width. With inner_width 100 the children need 10 + 5 + 20 + 5 + 30 = 70, leaving a
		// spare of 30. Centre shifts them by 15 and right by 30. With weights 1, 0, 1 each
		// weighted child gets 15 of the spare.
		const int run = 7 + c.inner_width + 3;
		const int b[4] = {0, 0, col ? 50 : run, col ? run : 50};
		gui_repack_recursive(&rc, b);
		for (size_t i = 0; i < kids.size(); ++i) {
			const int* k = kids[i]->bounds();
			// A column's y grows upward, so offsets are taken down from the top edge less its 7 of
			// padding. This turns column bounds into the same top-down spans as a row's.
			const span along = col ? span{run - 7 - k[3], run - 7 - k[1]} : span{k[0] - 7, k[2] - 7};
			EXPECT_EQ(along, c.expect[i]) << c.name << (col ? " column" : " row") << " child " << i;
			EXPECT_EQ(col ? k[0] : k[1], 0) << c.name;
			EXPECT_EQ(col ? k[2] : k[3], 50) << c.name;
		}
	}
}

// Case names contain spaces, which googletest does not allow in test names, so each instance is
// named by its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, row_col_rows,
    ::testing::Values(
        row_case{"left", align_left, 100, {}, {span{0, 10}, span{15, 35}, span{40, 70}}},
        row_case{"center shifts the run by half the spare",
                 align_h_center,
                 100,
                 {},
                 {span{15, 25}, span{30, 50}, span{55, 85}}},
        row_case{"right", align_right, 100, {}, {span{30, 40}, span{45, 65}, span{70, 100}}},
        row_case{"weights share the spare", align_left, 100, {1, 0, 1}, {span{0, 25}, span{30, 50}, span{55, 100}}},
        row_case{"alignment ignored once weights are set",
                 align_h_center,
                 100,
                 {1, 0, 1},
                 {span{0, 25}, span{30, 50}, span{55, 100}}},
        row_case{"overflow keeps the minimums", align_left, 50, {}, {span{0, 10}, span{15, 35}, span{40, 70}}},
        row_case{"a weighted child shrinks below its minimum",
                 align_left,
                 50,
                 {1, 0, 1},
                 {span{0, 0}, span{5, 25}, span{30, 50}}}),
    [](const ::testing::TestParamInfo<row_case>& i) { return "case" + std::to_string(i.index); });

// Across the run a child sits at its minimum by the alignment (a row's top is high y), or fills.
TEST_F(gui_frames, RowsAndColumnsFitAChildAcrossTheRunByTheAlignment)
{
	// Each case pairs a row's vertical alignment with a column's horizontal one; expect is the row
	// child's y span across a 50-high run.
	struct cross_case {
		gui_row_col_align_h_t h;
		gui_row_col_align_v_t v;
		span expect;
	} cases[] = {{align_left, align_top, {46, 50}}, {align_right, align_bottom, {0, 4}},
	             {align_h_center, align_v_center, {23, 27}}, {align_h_fill, align_v_fill, {0, 50}}};
	for (const cross_case& c : cases) {
		gui_row_col row(nullptr, gui_horizontal, gui_row_col::fill_normal, align_left, c.v, "row");
		fixed_widget* r = new fixed_widget(&row, 10, 4);
		gui_row_col col(nullptr, gui_vertical, gui_row_col::fill_normal, c.h, align_top, "col");
		fixed_widget* k = new fixed_widget(&col, 4, 10);
		const int b[4] = {0, 0, 50, 50};
		gui_repack_recursive(&row, b);
		gui_repack_recursive(&col, b);
		EXPECT_EQ((span{r->bounds()[1], r->bounds()[3]}), c.expect) << "row " << c.v;
		// A column's left is the row's bottom mirrored: left 0 sits low, right 1 sits high.
		const span mirrored = c.h == align_left ? span{0, 4} : c.h == align_right ? span{46, 50} : c.expect;
		EXPECT_EQ((span{k->bounds()[0], k->bounds()[2]}), mirrored) << "column " << c.h;
	}
}

// Padding leaves 10 at the bottom with a gap of 2. Bottom alignment stacks upward from y 10, so
// the last child b takes 10–40 and child zero, a, lands above it at 42–62.
TEST_F(gui_frames, ColumnPutsChildZeroOnTopAndBottomAlignmentSitsOnTheInnerBottom)
{
	gui_row_col col(nullptr, gui_vertical, gui_row_col::fill_normal, align_h_fill, align_bottom, "col");
	col.set_padding(0, 10, 0, 0, 2);
	fixed_widget* a = new fixed_widget(&col, 5, 20);
	fixed_widget* b = new fixed_widget(&col, 5, 30);
	const int r[4] = {0, 0, 40, 200};
	gui_repack_recursive(&col, r);
	EXPECT_EQ(rect(b), (std::array<int, 4>{0, 10, 40, 40}));
	EXPECT_EQ(rect(a), (std::array<int, 4>{0, 42, 40, 62}));
}

TEST_F(gui_frames, ProportionalRowWithAllWeightsZeroGivesNothingAndMeasuresNoChild)
{
	gui_row_col row(nullptr, gui_horizontal, gui_row_col::fill_proportional, align_h_fill, align_v_fill, "div");
	row.set_padding(1, 0, 2, 0, 4);
	fixed_widget* a = new fixed_widget(&row, 30, 4);
	fixed_widget* b = new fixed_widget(&row, 40, 4);
	const int r[4] = {0, 0, 100, 10};
	gui_repack_recursive(&row, r);
	// With every weight zero, no proportional share exists, so both children get zero width
	// whatever their minimums.
	EXPECT_EQ(a->bounds()[2] - a->bounds()[0], 0);
	EXPECT_EQ(b->bounds()[2] - b->bounds()[0], 0);
	int w = -1;
	row.get_minimum_width(w);
	// The minimum counts only padding 1 and 2 plus the single gap of 4 between two children; the
	// children's widths of 30 and 40 add nothing.
	EXPECT_EQ(w, 1 + 2 + 4);
}

TEST_F(gui_frames, ProportionalMinimumWidthFitsTheWidestChildAtItsShare)
{
	gui_row_col row(nullptr, gui_horizontal, gui_row_col::fill_proportional, align_h_fill, align_v_fill, "div");
	row.set_weight_for_new_children(1);
	new fixed_widget(&row, 30, 4);
	row.set_weight_for_new_children(3);
	new fixed_widget(&row, 60, 4);
	int w = 0;
	row.get_minimum_width(w);
	// Weights 1 and 3 give shares of 0.25 and 0.75. 30 / 0.25 = 120 beats 60 / 0.75 = 80, so the
	// row needs 120.
	EXPECT_EQ(w, 120);  // max(30 / 0.25, 60 / 0.75)
}

// A packer whose background image has a size without a file behind it.
class sized_packer : public gui_packer {
public:
	sized_packer(bkgnd_mode_t mode, int w, int h) : gui_packer("", mode, nullptr, ""), w_(w), h_(h) {}
	// Reporting a size directly lets the floor tests run without any image file behind the packer.
	void background_size(int* w, int* h) override { *w = w_, *h = h_; }

private:
	int w_, h_;
};

TEST_F(gui_frames, PackerLeftTopThenFillTakesWhatIsLeftLessMargins)
{
	gui_packer p("", bkgnd_plain, nullptr, "");
	p.set_margins(2, 3);
	p.set_cur_pack_position(gui_packer::side_left);
	fixed_widget* left = new fixed_widget(&p, 10, 5);
	p.set_cur_pack_position(gui_packer::side_top);
	fixed_widget* top = new fixed_widget(&p, 7, 20);
	p.set_cur_pack_position(gui_packer::side_fill);
	fixed_widget* fill = new fixed_widget(&p, 1, 1);
	const int r[4] = {0, 0, 100, 80};
	gui_repack_recursive(&p, r);
	// Margins are 2 across and 3 down. The left child takes x 2–12 over the full height less
	// margins, y 3–77. The top child starts one margin past it at x 14 and is 20 tall below y 77,
	// giving y 57–77. Fill takes the rest down to 57 − 3 = 54.
	EXPECT_EQ(rect(left), (std::array<int, 4>{2, 3, 12, 77}));
	EXPECT_EQ(rect(top), (std::array<int, 4>{14, 57, 98, 77}));
	EXPECT_EQ(rect(fill), (std::array<int, 4>{14, 3, 98, 54}));
}

TEST_F(gui_frames, PackerSidesAddUpInTheMinimumSize)
{
	gui_packer p("", bkgnd_plain, nullptr, "");
	p.set_margins(2, 3);
	p.set_cur_pack_position(gui_packer::side_right);
	new fixed_widget(&p, 10, 5);
	p.set_cur_pack_position(gui_packer::side_bottom);
	new fixed_widget(&p, 40, 20);
	p.set_cur_pack_position(gui_packer::side_center);
	new fixed_widget(&p, 6, 8);
	int w = 0, h = 0;
	p.get_minimum_width(w);
	p.get_minimum_height(200, h);
	// Walking back: center adds 2 + 6, bottom raises to 40, right adds 2 + 10; one margin more.
	EXPECT_EQ(w, 40 + 2 + 10 + 2);
	// Right raises to 5; bottom and center add their heights with a margin each; one margin more.
	EXPECT_EQ(h, 3 + 8 + 3 + 20 + 3);
}

struct floor_case {
	bkgnd_mode_t mode;
	int min_w, min_h;
};

TEST_F(gui_frames, PackerImageFloorDependsOnTheStretchMode)
{
	// The image is 90 by 90 and the child only 5 by 5. An axis the mode stretches has a floor of
	// 61; an axis it does not stretch keeps the image's full 90.
	const floor_case cases[] = {{bkgnd_stretch_h, 61, 90}, {bkgnd_stretch_v, 90, 61}, {bkgnd_stretch_both, 61, 61}};
	for (const floor_case& c : cases) {
		sized_packer p(c.mode, 90, 90);
		new fixed_widget(&p, 5, 5);
		int w = 0, h = 0;
		p.get_minimum_width(w);
		p.get_minimum_height(100, h);
		EXPECT_EQ(w, c.min_w) << "mode " << c.mode;
		EXPECT_EQ(h, c.min_h) << "mode " << c.mode;
	}
}

TEST_F(gui_frames, SquisherCollapsesItsChildAndDropsFocusHeldInside)
{
	auto* c = new table_controller("squish");
	gui_row_col* col = new gui_row_col(nullptr, gui_vertical, gui_row_col::fill_normal, align_h_fill, align_top, "c");
	// The squisher shows its child while the controller's value 5 is nonzero; the test flips
	// values[5] between 1 and 0 to open and close it.
	auto* sq = new gui_squisher(5, col, c, false);
	auto* inner = new fixed_widget(sq, 30, 12, true);
	new fixed_widget(col, 30, 7);
	c->set_this_as_my_root_widget(col);
	c->values[5] = 1;
	gui_widget_controller::set_root_controller(c);
	frame({0, 0, 100, 100});
	// Open, the squisher's 12-high child sits at the top of the 100-high column, y 88–100, with
	// the 7-high sibling below it.
	EXPECT_EQ(rect(inner), (std::array<int, 4>{0, 88, 100, 100}));
	// Focus is taken while the child is open, so the collapse that follows has focus inside it to
	// drop.
	ASSERT_TRUE(inner->try_take_focus());

	c->values[5] = 0;
	frame({0, 0, 100, 100});
	// Collapsed, the child becomes zero by zero at the squisher's corner rather than being
	// removed. Reopening then restores the same bounds.
	EXPECT_EQ(inner->bounds()[2] - inner->bounds()[0], 0);
	EXPECT_EQ(inner->bounds()[3] - inner->bounds()[1], 0);
	EXPECT_EQ(inner->bounds()[0], sq->bounds()[0]);
	EXPECT_EQ(inner->bounds()[1], sq->bounds()[1]);
	EXPECT_FALSE(inner->has_focus());
	EXPECT_FALSE(inner->is_in_focus_chain());

	c->values[5] = 1;
	frame({0, 0, 100, 100});
	EXPECT_EQ(rect(inner), (std::array<int, 4>{0, 88, 100, 100}));
	gui_widget_controller::set_root_controller(nullptr);
	delete c;
}

}  // namespace

namespace {

TEST_F(gui_frames, PackerChildKeepsItsSideWhenAnEarlierChildLeaves)
{
	gui_packer p("", bkgnd_plain, nullptr, "");
	p.set_cur_pack_position(gui_packer::side_left);
	fixed_widget* left = new fixed_widget(&p, 10, 5);
	p.set_cur_pack_position(gui_packer::side_top);
	fixed_widget* top = new fixed_widget(&p, 7, 20);
	delete left;
	const int r[4] = {0, 0, 100, 80};
	gui_repack_recursive(&p, r);
	// The top child keeps side_top after the left child is deleted. It therefore spans the whole
	// width, x 0–100, and takes its 20 height from the top, y 60–80.
	EXPECT_EQ(rect(top), (std::array<int, 4>{0, 60, 100, 80}));
}

}  // namespace
