// The download-rate meters: the per-transfer statistics that analytics report, the wall-clock
// window the install screen shows, and how a reader feeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/shell/settings/rate_limit_setting.h"
#include "support/http_fixture.h"
#include "url_reader_rig.h"

namespace {

struct meter_case {
	const char* name;
	std::vector<std::pair<float, float>> samples;  // (seconds, kilobytes), running totals
	float n, mean, m2;
};

// Population-style check of the statistics: the mean and the sum of squared deviations.
meter_case stats_case(const char* name, std::vector<std::pair<float, float>> samples)
{
	std::vector<float> rates;
	for (size_t i = 1; i < samples.size(); ++i)
		if (samples[i].first != samples[i - 1].first)
			rates.push_back((samples[i].second - samples[i - 1].second) / (samples[i].first - samples[i - 1].first));
	float mean = 0, m2 = 0;
	for (float r : rates)
		mean += r / rates.size();
	for (float r : rates)
		m2 += (r - mean) * (r - mean);
	return {name, std::move(samples), static_cast<float>(rates.size()), mean, m2};
}

}  // namespace

TEST(rate_meter, statistics)
{
	const meter_case cases[] = {
	    {"one_sample", {{0, 0}}, 0, 0, 0},
	    {"one_interval", {{0, 0}, {2, 10}}, 1, 5, 0},
	    // 10, 10 and 0 kB/s.
	    {"three_intervals", {{0, 0}, {1, 10}, {3, 30}, {4, 30}}, 3, 20.f / 3, 200.f / 3},
	    // The second (2, ...) has no interval and is not kept.
	    {"same_time_ignored", {{0, 0}, {2, 10}, {2, 50}, {4, 30}}, 2, 7.5f, 12.5f},
	    // Statistics cover every interval, also those the ring of 4 no longer holds.
	    stats_case("ring_wraps", {{0, 0}, {1, 1}, {2, 3}, {3, 13}, {4, 53}, {5, 93}, {6, 193}}),
	};
	for (const meter_case& c : cases) {
		SCOPED_TRACE(c.name);
		rate_meter<4> m;
		for (auto [t, kb] : c.samples)
			m.add_rate_sample(t, kb);
		float n, mean, m2;
		m.get_stats(n, mean, m2);
		EXPECT_FLOAT_EQ(n, c.n);
		EXPECT_NEAR(mean, c.mean, 1e-4);
		EXPECT_NEAR(m2, c.m2, 1e-2);
	}
}

// Times in microseconds from an arbitrary origin; the window is 16 slots of 0.25 s.
TEST(wall_rate_window, bytes_over_wall_clock_time)
{
	const int64_t s = 1000000, t0 = 1000 * s;
	struct feed {
		int64_t at;
		uint64_t bytes;
	};
	struct window_case {
		const char* name;
		std::vector<feed> feeds;
		int64_t asked_at;
		float kb_per_sec;
	} cases[] = {
	    {"nothing_yet", {}, t0 + 3 * s, 0},
	    // Under a second old: the rate is over one second, not over the few milliseconds.
	    {"first_chunk", {{t0 + s / 100, 16000}}, t0 + s / 50, 16},
	    // Waiting counts: 20 kB in 2 s of which 1.5 s passed without a byte.
	    {"waiting_counts", {{t0 + s / 2, 20000}}, t0 + 2 * s, 10},
	    // 10 kB/s for 10 s; only the last 4 s are counted.
	    {"steady", {}, t0 + 10 * s, 10},
	    // A mirror that stopped 3.1 s ago: 0.65 s of its 10 kB/s is left in the 3.75 s window.
	    {"stopped", {}, t0 + 10 * s, 7.0f / 3.75f},
	    // Long silent: nothing in the window.
	    {"silent", {{t0 + s, 50000}}, t0 + 20 * s, 0},
	};
	for (int i = 0; i < 100; ++i)  // 10 s at 10 kB/s in tenth-second chunks
		cases[3].feeds.push_back({t0 + i * s / 10 + 1, 1000});
	for (int i = 0; i < 70; ++i)
		cases[4].feeds.push_back({t0 + i * s / 10 + 1, 1000});
	for (const window_case& c : cases) {
		SCOPED_TRACE(c.name);
		wall_rate_window w;
		w.start(t0);
		uint64_t total = 0;
		for (const feed& f : c.feeds) {
			w.add(f.at, f.bytes);
			total += f.bytes;
		}
		EXPECT_NEAR(w.kb_per_sec(c.asked_at), c.kb_per_sec, 0.05f * c.kb_per_sec + 0.01f);
		EXPECT_EQ(w.bytes(), total);
	}
}

TEST(wall_rate_window, quiet_seconds_only_while_a_transfer_is_under_way)
{
	const int64_t s = 1000000;
	wall_rate_window w;
	w.start(0);
	EXPECT_EQ(w.quiet_seconds(s), -1);  // idle
	w.in_transfer(10 * s);               // a transfer starts: connecting
	w.in_transfer(11 * s);
	EXPECT_NEAR(w.quiet_seconds(11 * s + s / 2), 1.5f, 1e-3);
	w.add(12 * s, 100);
	for (int64_t t = 13; t <= 18; ++t)  // libcurl keeps reporting, no byte comes
		w.in_transfer(t * s);
	EXPECT_NEAR(w.quiet_seconds(18 * s), 6.0f, 1e-3);
	EXPECT_EQ(w.quiet_seconds(25 * s), -1);  // no report for long: no transfer under way
	w.in_transfer(30 * s);                   // the next transfer waits from its own start
	EXPECT_NEAR(w.quiet_seconds(31 * s), 1.0f, 1e-3);
}

class url_reader_rate : public url_reader_test {
protected:
	http_fixture srv;
};

TEST_F(url_reader_rate, reader_counts_every_transfer)
{
	srv.serve("/m/4k.bin", pattern(4000));
	srv.serve("/m/12k.bin", pattern(12000));
	srv.serve("/m/gone.bin", faulty_route(http_fault::status_404));
	reader_rig rig(srv.url("/m/"));
	EXPECT_EQ(rig.reader->get_dl_rate_now(), 0.f);  // nothing fetched yet
	EXPECT_EQ(rig.reader->meter.count, 1);          // the (0, 0) start

	rig.fetch("4k.bin");
	float kb, seconds;
	rig.reader->get_totals(kb, seconds);
	EXPECT_FLOAT_EQ(kb, 4.0f);
	ASSERT_GT(seconds, 0.f);
	EXPECT_EQ(rig.reader->window.bytes(), 4000u);  // every byte as it arrived
	// Delivered over wall-clock time: the reader is under a second old, so 4 kB over one second.
	EXPECT_NEAR(rig.reader->get_dl_rate_now(), 4.0f, 0.5f);

	rig.fetch("gone.bin");  // the error page still counts as received bytes
	rig.fetch("12k.bin");
	float kb2, seconds2;
	rig.reader->get_totals(kb2, seconds2);
	EXPECT_FLOAT_EQ(kb2, 4.0f + 0.010f + 12.0f);  // "error page" is 10 bytes
	float n, mean, m2;
	rig.reader->meter.get_stats(n, mean, m2);
	EXPECT_EQ(n, 3.f);
	EXPECT_EQ(rig.reader->meter.count, 4);
	EXPECT_GT(mean, 0.f);
	EXPECT_EQ(rig.reader->window.bytes(), 16010u);
}

// The speed limit holds for every reader together: two readers fetching at once under 4000 kB/s
// take at least what the limit allows for both bodies (less the bucket's tenth of a second that
// may come at once); without a limit the same fetches are loopback-fast.
TEST_F(url_reader_rate, the_speed_limit_holds_for_all_readers_together)
{
	srv.serve("/m/2m.bin", pattern(2000000));
	reader_rig a(srv.url("/m/")), b(srv.url("/m/"));
	struct limit_case {
		int max_kbs;
		double at_least_s;
	};
	for (const limit_case c : {limit_case{4000, (4.0 - 0.4) / 4.0}, limit_case{0, 0.0}}) {
		UTL_set_max_rate_kbs(c.max_kbs);
		const auto t0 = std::chrono::steady_clock::now();
		for (reader_rig* rig : {&a, &b}) {
			auto* req = new ins_req_file{{0}, "2m.bin"};
			req->body_limit = 8'000'000;
			rig->in.write(req, -1);
		}
		EXPECT_EQ(a.take()->err.code, 0u);
		EXPECT_EQ(b.take()->err.code, 0u);
		const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		EXPECT_GE(took, c.at_least_s) << c.max_kbs << " kB/s";
		if (c.max_kbs == 0) {
			EXPECT_LT(took, 1.0) << "no limit left behind";
		}
	}
	UTL_set_max_rate_kbs(0);
}
