#pragma once
// Download rates of one reader. rate_meter: a ring of the last N (seconds, kilobytes) pairs, both
// the reader's running totals when a transfer ended, and running statistics (Welford) of the
// rate over each transfer, which usage analytics report. wall_rate_window: the bytes delivered
// over the last few seconds of wall-clock time, which is what the install screen shows: time
// spent connecting or waiting counts, and bytes count as they arrive, not when a file ends.
// Both are written by the reader's worker and read by the main thread.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/base/thread/UTL_threads.h"

template <int N>
struct rate_meter {
	struct sample {
		float t = 0;   // seconds in transfers so far
		float kb = 0;  // kilobytes received so far
	};

	UTL_critical_section lock = 0;
	sample samples[N];
	int count = 0;   // samples ever added
	float n = 0;     // intervals in the statistics
	float mean = 0;  // mean interval rate, kilobytes per second
	float m2 = 0;    // sum of squared deviations from the mean

	// A sample at the same time as the latest one is not recorded (it has no interval).
	void add_rate_sample(float t, float kb)
	{
		UTL_cs_guard g(&lock);
		if (count > 0) {
			const sample& last = samples[(count - 1) % N];
			if (t == last.t)
				return;
			float r = (kb - last.kb) / (t - last.t);
			n += 1;
			float d = r - mean;
			mean += d / n;
			m2 += (r - mean) * d;
		}
		samples[count % N] = sample{t, kb};
		++count;
	}

	void get_stats(float& out_n, float& out_mean, float& out_m2)
	{
		UTL_cs_guard g(&lock);
		out_n = n;
		out_mean = mean;
		out_m2 = m2;
	}
};

// The window's time base: monotonic microseconds.
inline int64_t wall_rate_now_us()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct wall_rate_window {
	static constexpr int k_slots = 16;
	static constexpr int64_t k_slot_us = 250000;  // 16 quarter seconds: a 4-second window
	// A rate over less than this would swing wildly on the first chunk.
	static constexpr int64_t k_min_span_us = 1000000;
	// libcurl reports a transfer under way at least once a second; longer silence means none is.
	static constexpr int64_t k_transfer_gap_us = 2000000;

	UTL_critical_section lock = 0;
	int64_t started_us = -1;
	int64_t slot_no[k_slots] = {};  // which quarter second each slot counts
	uint64_t slot_bytes[k_slots] = {};
	uint64_t total_bytes = 0;
	int64_t seen_us = -1;   // last sign of a transfer under way
	int64_t quiet_us = -1;  // last byte, or the start of the transfer under way
	int64_t last_byte_us = -1;

	// Times are monotonic microseconds. The window's time starts here (the reader is ready).
	void start(int64_t now)
	{
		UTL_cs_guard g(&lock);
		if (started_us < 0)
			started_us = now;
	}

	void add(int64_t now, uint64_t bytes)
	{
		UTL_cs_guard g(&lock);
		if (started_us < 0)
			started_us = now;
		const int64_t no = now / k_slot_us;
		const int i = static_cast<int>(no % k_slots);
		if (slot_no[i] != no) {
			slot_no[i] = no;
			slot_bytes[i] = 0;
		}
		slot_bytes[i] += bytes;
		total_bytes += bytes;
		seen_us = quiet_us = last_byte_us = now;
	}

	// A transfer is under way (its progress report), whether or not bytes come.
	void in_transfer(int64_t now)
	{
		UTL_cs_guard g(&lock);
		if (seen_us < 0 || now - seen_us > k_transfer_gap_us)
			quiet_us = now;  // a new transfer: its wait starts now
		seen_us = now;
	}

	// Kilobytes (1000 bytes) per second over the window, or since the start when it is younger.
	float kb_per_sec(int64_t now)
	{
		UTL_cs_guard g(&lock);
		if (started_us < 0)
			return 0;
		const int64_t no = now / k_slot_us;
		uint64_t bytes = 0;
		for (int i = 0; i < k_slots; ++i)
			if (slot_no[i] > no - k_slots && slot_no[i] <= no)
				bytes += slot_bytes[i];
		const int64_t from = std::max(started_us, (no - k_slots + 1) * k_slot_us);
		const int64_t span = std::max(now - from, k_min_span_us);
		return static_cast<float>(static_cast<double>(bytes) / 1000.0 / (static_cast<double>(span) / 1.0e6));
	}

	// How long the transfer under way has waited for its next byte; -1 when none is under way.
	float quiet_seconds(int64_t now)
	{
		UTL_cs_guard g(&lock);
		if (seen_us < 0 || now - seen_us > k_transfer_gap_us)
			return -1;
		return static_cast<float>(static_cast<double>(now - quiet_us) / 1.0e6);
	}

	// When the last byte came; -1 before the first.
	int64_t last_byte()
	{
		UTL_cs_guard g(&lock);
		return last_byte_us;
	}

	uint64_t bytes()
	{
		UTL_cs_guard g(&lock);
		return total_bytes;
	}
};
