// The shared speed-limit bucket: what a receiver waits after each piece, on a clock the test sets.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/download/rate_bucket.h"

TEST(rate_bucket, waits_are_what_the_limit_owes)
{
	struct step {
		uint64_t bytes;
		int kbs;
		int64_t at_us;
		int64_t wait_us;
	};
	// At 1000 kB/s a byte is a microsecond; the bucket holds a tenth of a second (100,000 bytes).
	const step steps[] = {
	    {50000, 1000, 1000000, 50000},   // a new limit starts empty: the first piece is owed
	    {50000, 1000, 1000000, 100000},  // a second reader's piece at once waits behind it
	    {0, 1000, 1100000, 0},           // the debt is paid off by then
	    {150000, 1000, 11100000, 50000},  // a long quiet spell fills only the burst
	    {1000, 0, 11100000, 0},           // no limit: no wait
	    {1000, 2000, 11100000, 500},      // a new limit starts over, owing nothing before it
	    {1000, 2000, 11099000, 1000},     // a clock read a moment earlier on another thread adds nothing
	};
	rate_bucket bucket;
	int i = 0;
	for (const step& s : steps) {
		SCOPED_TRACE(i++);
		EXPECT_EQ(bucket.take(s.bytes, s.kbs, s.at_us), s.wait_us);
	}
}

TEST(rate_bucket, pieces_are_a_twentieth_of_a_second_within_the_library_bounds)
{
	EXPECT_EQ(rate_bucket_piece_bytes(0), 0);
	EXPECT_EQ(rate_bucket_piece_bytes(10), 1024);
	EXPECT_EQ(rate_bucket_piece_bytes(100), 5000);
	EXPECT_EQ(rate_bucket_piece_bytes(50000), 16384);
}
