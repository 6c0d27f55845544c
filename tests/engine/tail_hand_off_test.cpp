// Which transfer the end game hands to an idle mirror: one that has been silent for seconds, else
// only a large rest on a mirror markedly slower than an idle one whose rate is known, and of
// several, the one that would take longest.
#include <gtest/gtest.h>

#include "engine/driver/tail_hand_off.h"

namespace {

tail_reader idle(float avg) { return {.idle = true, .rate_avg_kbs = avg}; }
tail_reader busy(float now, int64_t left, float avg = 0, float quiet = 0)
{
	return {.idle = false, .rate_now_kbs = now, .rate_avg_kbs = avg, .left_bytes = left, .quiet_seconds = quiet};
}
tail_reader silent(float quiet) { return busy(0, -1, 0, quiet); }

TEST(tail_hand_off, only_a_long_rest_on_a_markedly_slower_mirror)
{
	struct hand_off_case {
		const char* name;
		std::vector<tail_reader> readers;
		int want;
	};
	const hand_off_case cases[] = {
	    {"30 MB at 300 KB/s beside an idle 10 MB/s mirror", {busy(300, 30'000'000), idle(10'000)}, 0},
	    {"nearly done: 1 MB at 300 KB/s", {busy(300, 1'000'000), idle(10'000)}, -1},
	    {"the idle one is barely faster", {busy(300, 30'000'000), idle(500)}, -1},
	    {"the idle one's rate is unknown", {busy(300, 30'000'000), idle(0)}, -1},
	    {"no one is idle", {busy(300, 30'000'000), busy(10'000, 5'000'000)}, -1},
	    {"still connecting: no rate yet", {busy(0, 30'000'000), idle(10'000)}, -1},
	    {"length unknown", {busy(300, -1), idle(10'000)}, -1},
	    {"the longer of two slow ones", {busy(300, 10'000'000), busy(200, 30'000'000), idle(10'000)}, 1},
	    {"alone", {busy(300, 30'000'000)}, -1},
	    // A stalled answer, small or of unknown length, goes once it has been silent 3 s.
	    {"silent for 3 s", {silent(3.0f), idle(10'000)}, 0},
	    {"silent for 2.9 s", {silent(2.9f), idle(10'000)}, -1},
	    {"silent before a slow large one", {busy(300, 30'000'000), silent(4.0f), idle(10'000)}, 1},
	    {"the longer silent of two", {silent(4.0f), silent(9.0f), idle(10'000)}, 1},
	    {"silent but no one idle", {silent(9.0f), busy(10'000, 5'000'000)}, -1},
	};
	for (const hand_off_case& c : cases)
		EXPECT_EQ(tail_hand_off_choice(c.readers), c.want) << c.name;
}

}  // namespace
