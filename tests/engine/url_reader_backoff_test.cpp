// A server's rest after its failures: how it grows, where it stops growing, that a download
// served well ends the series, and that it starts over after 300 quiet seconds. Driven by the clock.
// A rest ends once the clock passes it, and a mirror that could not be reached is looked at
// while it rests, so its return is used within seconds.
#include <gtest/gtest.h>

#include "support/down_mirror.h"
#include "support/http_fixture.h"
#include "support/scratch_dir.h"
#include "url_reader_rig.h"

namespace {

class url_reader_backoff : public url_reader_test {
protected:
	// One refused connection at the given clock; returns the rest it started (timeout_until - clock),
	// after checking the worker really rests, and wakes it.
	float fail_at(reader_rig& rig, double clock)
	{
		app_clock_set(clock);
		encoded_ptr got = rig.fetch("x.bin");
		EXPECT_EQ(got->err.code, 0x10000007u);
		EXPECT_TRUE(wait_until([&] { return rig.resting(); }));
		float rest = rig.reader->timeout_until - static_cast<float>(clock);
		rig.wake();
		return rest;
	}

	http_fixture srv;
};

struct failure_step {
	double clock;
	float rest;
	bool resets;  // logs that the counter starts over
};

}  // namespace

TEST_F(url_reader_backoff, rests_grow_and_start_over_after_300_quiet_seconds)
{
	const failure_step steps[] = {
	    {1000, 0.25f, false},    {1000, 0.5f, false}, {1000, 1, false},  // rest ends at 1001
	    {1001 + 299, 2, false},                                        // not quiet long enough; rest ends at 1302
	    {1302 + 301, 0.25f, true},                                     // quiet for more than 300 seconds
	    {1603, 0.5f, false},
	};
	reader_rig rig(srv.refused_url("/m/"));
	int count = 0;
	for (const failure_step& s : steps) {
		SCOPED_TRACE(testing::Message() << "failure at " << s.clock);
		std::string before = log.text();
		EXPECT_FLOAT_EQ(fail_at(rig, s.clock), s.rest);
		count = s.resets ? 1 : count + 1;
		EXPECT_EQ(rig.reader->error_count, count);
		std::string added = log.text().substr(before.size());
		EXPECT_EQ(added.find("resetting error counter") != std::string::npos, s.resets) << added;
		char line[200];
		snprintf(line, sizeof line, "will time out for %f seconds.  Error count is now %d.", s.rest, count);
		EXPECT_NE(added.find(line), std::string::npos) << added;
	}
	EXPECT_NE(log.text().find("Server " + srv.refused_url("/m/") + " had its last error 301.000000 seconds ago"),
	          std::string::npos);
}

TEST_F(url_reader_backoff, rest_stops_growing_at_30_seconds)
{
	reader_rig rig(srv.refused_url("/m/"));
	for (float want : {0.25f, 0.5f, 1.f, 2.f, 4.f, 8.f, 16.f, 30.f, 30.f})
		EXPECT_FLOAT_EQ(fail_at(rig, 1000), want);
	EXPECT_EQ(rig.reader->error_count, 9);
}

// A download served well ends a series of failures: the next failure rests the shortest time.
// Answers of a mirror that lacks a file do not rest it.
TEST_F(url_reader_backoff, a_good_download_ends_the_series_and_a_missing_file_rests_no_one)
{
	srv.serve("/m/gone.bin", faulty_route(http_fault::status_404));
	srv.serve("/m/ok.bin", pattern(100));
	reader_rig rig(srv.url("/m/"));
	app_clock_set(1000);
	for (int i = 0; i < 2; ++i) {
		EXPECT_EQ(rig.fetch(srv.refused_url("/m/x.bin"))->err.code, 0x10000007u);
		EXPECT_TRUE(wait_until([&] { return rig.resting(); }));
		rig.wake();
	}
	EXPECT_EQ(rig.reader->error_count, 2);
	rig.fetch("gone.bin");
	EXPECT_EQ(rig.reader->error_count, 2) << "a missing file neither rests the mirror nor ends the series";
	EXPECT_FALSE(rig.resting());
	EXPECT_EQ(rig.fetch("ok.bin")->err.code, 0u);
	EXPECT_EQ(rig.reader->error_count, 0);
	app_clock_set(1001);
	EXPECT_EQ(rig.fetch(srv.refused_url("/m/x.bin"))->err.code, 0x10000007u);
	EXPECT_EQ(rig.reader->error_count, 1);
	EXPECT_FLOAT_EQ(rig.reader->timeout_until, 1001.25f);
}

// A long rest (30 s) ends as soon as the application clock passes its end, not on the wall clock.
TEST_F(url_reader_backoff, a_rest_ends_once_the_clock_passes_it)
{
	http_route busy = faulty_route(http_fault::status);
	busy.status = 503;
	srv.serve("/m/busy.bin", busy);
	srv.serve("/m/ok.bin", pattern(100));
	reader_rig rig(srv.url("/m/"));
	rig.reader->error_count = 8;  // failing a while, the last rest just over
	rig.reader->timeout_until = 999;
	EXPECT_EQ(rig.fetch("busy.bin")->err.code, 0x200001f7u);
	ASSERT_TRUE(wait_until([&] { return rig.resting(); }));
	EXPECT_FLOAT_EQ(rig.reader->timeout_until, 1030.f);
	app_clock_set(1029);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_TRUE(rig.resting()) << "a busy mirror is not looked at early";
	app_clock_set(1030);
	EXPECT_TRUE(wait_until([&] { return !rig.resting(); }, std::chrono::milliseconds(2000)));
	EXPECT_EQ(rig.fetch("ok.bin")->err.code, 0u);
}

// A mirror that refused connections rests 30 s, but is looked at every two seconds: while it is
// down it rests on, and once it is back its rest ends within a look or two.
TEST_F(url_reader_backoff, an_unreachable_mirror_is_used_again_within_seconds_of_its_return)
{
	scratch_dir files;
	files.write("x.bin", "the file");
	down_mirror m;
	reader_rig rig("http://" + m.host() + down_mirror::path());
	rig.reader->error_count = 8;  // failing a while, the last rest just over
	rig.reader->timeout_until = 999;
	EXPECT_EQ(rig.fetch("x.bin")->err.code, 0x10000007u);
	ASSERT_TRUE(wait_until([&] { return rig.resting(); }));
	std::this_thread::sleep_for(std::chrono::milliseconds(2500));
	EXPECT_TRUE(rig.resting()) << "still down: the look failed";
	EXPECT_EQ(log.text().find("answers again"), std::string::npos);

	m.revive(files.path());
	const auto back = std::chrono::steady_clock::now();
	EXPECT_TRUE(wait_until([&] { return !rig.resting(); }, std::chrono::milliseconds(10000)));
	EXPECT_LT(std::chrono::steady_clock::now() - back, std::chrono::seconds(10)) << "not the 30 s rest";
	EXPECT_NE(log.text().find("answers again; its rest ends early"), std::string::npos) << log.text();
	encoded_ptr got = rig.fetch("x.bin");
	EXPECT_EQ(got->err.code, 0u);
	EXPECT_EQ(data_of(*got), "the file");
}
