#include "engine/driver/tail_hand_off.h"

#include <cstddef>

int tail_hand_off_choice(const std::vector<tail_reader>& readers)
{
	float fastest_idle = 0;
	for (const tail_reader& r : readers)
		if (r.idle && r.rate_avg_kbs > fastest_idle)
			fastest_idle = r.rate_avg_kbs;
	if (fastest_idle <= 0)
		return -1;
	// A silent transfer first, the longest silent of them: silence outweighs any estimate.
	int silent = -1;
	for (std::size_t i = 0; i < readers.size(); ++i) {
		const tail_reader& r = readers[i];
		if (!r.idle && r.quiet_seconds >= k_tail_quiet_seconds &&
		    (silent < 0 || r.quiet_seconds > readers[static_cast<std::size_t>(silent)].quiet_seconds))
			silent = static_cast<int>(i);
	}
	if (silent >= 0)
		return silent;
	int choice = -1;
	float longest = 0;
	for (std::size_t i = 0; i < readers.size(); ++i) {
		const tail_reader& r = readers[i];
		// A transfer without a rate yet is still connecting: too early to judge it.
		if (r.idle || r.left_bytes <= 0 || r.rate_now_kbs <= 0)
			continue;
		const float left_kb = static_cast<float>(r.left_bytes) / 1000.0f;
		const float own = left_kb / r.rate_now_kbs;
		const float other = left_kb / fastest_idle + 1.0f;
		if (own > k_tail_min_seconds && own > k_tail_speedup * other && own > longest) {
			longest = own;
			choice = static_cast<int>(i);
		}
	}
	return choice;
}
