#pragma once
// The end game of a download: once nothing is left to hand out, a mirror that sits idle while a
// much slower one works through a large file takes over the rest of it (by range, from the bytes
// the slow one kept), so one slow mirror never holds the whole install back.
#include <cstdint>
#include <vector>

struct tail_reader {
	bool idle = false;          // waiting for a request, not resting
	float rate_now_kbs = 0;     // what it delivers now (kilobytes a second over the last seconds)
	float rate_avg_kbs = 0;     // over all its transfers so far; 0 while unknown
	int64_t left_bytes = -1;    // what the transfer under way still has to bring; -1 none or unknown
	float quiet_seconds = -1;   // the transfer under way has waited this long for a byte; -1 none
};

// Hand off only when the slow mirror would still need this long...
constexpr float k_tail_min_seconds = 5.0f;
// ...and the idle one, at its measured rate plus a second to connect, would be this many times faster.
constexpr float k_tail_speedup = 2.0f;
// A transfer that has brought nothing for this long goes to an idle mirror whatever its size: a
// stalled answer would otherwise hold the end of the install for the whole silence limit.
constexpr float k_tail_quiet_seconds = 3.0f;

// The reader whose transfer should go to a faster idle reader; -1 when none should.
int tail_hand_off_choice(const std::vector<tail_reader>& readers);
