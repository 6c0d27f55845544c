// The legacy window number: logical sizes, offsets, closability and modality.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/platform/wmgr/wmgr_wins.h"
#include "platform_test_support.h"

namespace {

// One row of the table: the window size and number handed to start_win, then the logical size and
// offsets expected afterwards; name becomes the suffix of the generated test name.
struct start_case {
	const char* name;
	int win_w, win_h, number;
	int logical_w, logical_h, offset_x, offset_y;
};

class StartWin : public ::testing::TestWithParam<start_case> {};

TEST_P(StartWin, SizesAndOffsets)
{
	// Each test here holds one of these for its whole body before it writes the global wins record
	// or installs hooks.
	platform_state_keeper keep;
	const start_case& c = GetParam();
	// Starts from a default record so no value from an earlier case carries over; the window size
	// is then set before start_win, which derives the logical size and offsets from it.
	wins = wins_class();
	wins.win_width = c.win_w;
	wins.win_height = c.win_h;
	wins.start_win(c.number, wmgr_loop_none);
	EXPECT_EQ(wins.number, c.number);
	EXPECT_EQ(wins.logical_width, c.logical_w);
	EXPECT_EQ(wins.logical_height, c.logical_h);
	EXPECT_EQ(wins.offset_x, c.offset_x);
	EXPECT_EQ(wins.offset_y, c.offset_y);
}

// Worked rows: number -1 gives a 1024x768 logical area, so a 1280x1000 window centres it at
// (1280-1024)/2 = 128 and (1000-768)/2 = 116. Number 994 gives 420x260, which is (800-420)/2 = 190
// and (600-260)/2 = 170 in an 800x600 window. At 2000x800 only the first 1000 columns are used,
// giving (1000-420)/2 = 290. At exactly twice as wide it centres on the whole width, giving
// (1600-420)/2 = 590. A window smaller than the area gets offsets of 0, never negative.
INSTANTIATE_TEST_SUITE_P(Numbers, StartWin,
                         ::testing::Values(start_case{"before_first_frame", 800, 600, -1, 1024, 768, 0, 0},
                                           start_case{"before_first_frame_large", 1280, 1000, -1, 1024, 768, 128, 116},
                                           start_case{"normal_interface", 800, 600, 0, 800, 600, 0, 0},
                                           start_case{"alert_centred", 800, 600, 994, 420, 260, 190, 170},
                                           // Half away from zero: (801 - 420) / 2 = 190.5 gives 191.
                                           start_case{"alert_odd_width", 801, 601, 994, 420, 260, 191, 171},
                                           // Between two and three times as wide as high: centred on the first half.
                                           start_case{"alert_wide_window", 2000, 800, 994, 420, 260, 290, 270},
                                           start_case{"alert_exactly_twice_as_wide", 1600, 800, 994, 420, 260, 590,
                                                      270},
                                           start_case{"alert_smaller_than_area", 300, 200, 994, 420, 260, 0, 0},
                                           start_case{"other_number_takes_window_size", 640, 480, 5, 640, 480, 0, 0}),
                         [](const ::testing::TestParamInfo<start_case>& i) { return std::string(i.param.name); });

TEST(Wins, CanZapAndIsModal)
{
	platform_state_keeper keep;
	// The numbers sit on either side of each boundary the test pins: -1 and 1 to 993 closable, 994
	// to 997 not, 998 closable, 999 to 1006 not, and 1007 closable again.
	const std::pair<int, bool> zap[] = {{-1, true},   {0, false},  {1, true},    {993, true},   {994, false},
	                                    {997, false}, {998, true}, {999, false}, {1006, false}, {1007, true}};
	for (auto [n, want] : zap) {
		wins.number = n;
		// Streaming n names the failing number in the message.
		EXPECT_EQ(can_zap(), want) << n;
	}
	// Only 991 through 1007 are expected to be modal; 990 and 1008 are the neighbours just
	// outside.
	const std::pair<int, bool> modal[] = {{0, false},  {990, false}, {991, true},
	                                      {994, true}, {1007, true}, {1008, false}};
	for (auto [n, want] : modal) {
		wins.number = n;
		EXPECT_EQ(wins.is_modal(), want) << n;
	}

	// A modal alert frame of the toolkit is modal whatever the number.
	wmgr_toolkit_hooks h;
	h.in_modal_alert_frame = [] { return true; };
	wmgr_set_toolkit_hooks(h);
	// Number 0 was not modal in the table above, so the hook alone must make it modal here.
	wins.number = 0;
	EXPECT_TRUE(wins.is_modal());
}

TEST(Wins, StartWinSetsTheRootUnlessForTheAlert)
{
	platform_state_keeper keep;
	// The hook lambdas capture nothing, so they record into these statics; they are cleared here
	// because statics outlive a single run of the test.
	static std::vector<std::pair<int, int>> roots;
	static int frames = 0;
	roots.clear();
	frames = 0;
	wmgr_toolkit_hooks h;
	h.set_root_for_window_number = [](int n, int state) { roots.push_back({n, state}); };
	h.begin_focus_frame = [] { ++frames; };
	wmgr_set_toolkit_hooks(h);
	wins = wins_class();
	wins.start_win(0, wmgr_loop_none);
	wins.start_win(994, wmgr_loop_none);
	wins.start_win(0, wmgr_loop_exit);
	// The 994 start adds no root entry but still opens a focus frame, so three starts give three
	// frames and two roots.
	EXPECT_EQ(roots, (std::vector<std::pair<int, int>>{{0, wmgr_loop_none}, {0, wmgr_loop_exit}}));
	EXPECT_EQ(frames, 3);
}

TEST(Wins, DefaultProjectionOnceANumberIsSet)
{
	platform_state_keeper keep;
	static int calls = 0;
	static float got[4];
	static int viewport[2];
	calls = 0;
	wmgr_render_hooks r;
	r.set_projection = [](float l, float b, float rt, float t, int vw, int vh) {
		++calls;
		got[0] = l, got[1] = b, got[2] = rt, got[3] = t;
		viewport[0] = vw, viewport[1] = vh;
	};
	wmgr_set_render_hooks(r);
	wins = wins_class();
	wins.win_width = 640;
	wins.win_height = 480;
	// A scale other than 1, so the test can show that OGL_pix_specs resets it.
	wins.scale_x = 3;
	OGL_pix_specs();
	EXPECT_EQ(calls, 0);  // number -1: only the record changes
	EXPECT_EQ(wins.scale_x, 1);
	// proj[2] is the right edge of the recorded projection: the window width when no backing scale
	// is set.
	EXPECT_EQ(wins.proj[2], 640);
	wins.number = 0;
	OGL_pix_specs();
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(got[2], 640);
	EXPECT_EQ(got[3], 480);
	// At backing scale 2 the window holds half as many logical units, over all its pixels.
	wmgr_set_backing_scale(2);
	wins.win_width = 1600;
	wins.win_height = 1200;
	OGL_pix_specs();
	// With a backing scale of 2, the logical edges are 1600/2 = 800 and 1200/2 = 600, while the
	// viewport stays 1600x1200.
	EXPECT_EQ(got[2], 800);
	EXPECT_EQ(got[3], 600);
	EXPECT_EQ(viewport[0], 1600);
	EXPECT_EQ(viewport[1], 1200);

	wins.offset_x = wins.offset_y = 7;
	// clear_win_xy is expected to zero both offsets, whatever value they held before.
	clear_win_xy();
	EXPECT_EQ(wins.offset_x, 0);
	EXPECT_EQ(wins.offset_y, 0);
}

}  // namespace
