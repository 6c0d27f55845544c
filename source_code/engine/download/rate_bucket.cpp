#include "engine/download/rate_bucket.h"

#include <algorithm>

namespace {
// What may come at full speed after a quiet spell: a tenth of a second at the limit.
constexpr double k_burst_seconds = 0.1;
}  // namespace

int64_t rate_bucket::take(uint64_t bytes, int kbs, int64_t now_us)
{
	std::lock_guard<std::mutex> g(lock_);
	if (kbs <= 0) {
		kbs_ = 0;
		return 0;
	}
	const double per_us = kbs * 1000.0 / 1.0e6;
	const double burst = kbs * 1000.0 * k_burst_seconds;
	if (kbs != kbs_ || last_us_ == 0) {
		// A new or changed limit starts from an empty bucket, owing nothing.
		kbs_ = kbs;
		level_ = 0;
		last_us_ = now_us;
	}
	if (now_us > last_us_) {
		level_ = std::min(burst, level_ + static_cast<double>(now_us - last_us_) * per_us);
		last_us_ = now_us;
	}
	level_ -= static_cast<double>(bytes);
	return level_ >= 0 ? 0 : static_cast<int64_t>(-level_ / per_us);
}

rate_bucket& download_rate_bucket()
{
	static rate_bucket bucket;
	return bucket;
}

long rate_bucket_piece_bytes(int kbs)
{
	if (kbs <= 0)
		return 0;
	return std::clamp(kbs * 1000L / 20, 1024L, 16384L);
}
