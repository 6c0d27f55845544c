/*
 * Holds the download speed limit in an atomic, so transfer threads read it without a lock, and
 * checks limits as they are typed.
 */
#include "core/shell/settings/rate_limit_setting.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {
std::atomic<int> s_max_rate_kbs{0};
constexpr long k_most_kbs = 10000000;  // 10 GB a second: anything above is a typing slip
}  // namespace

// Negative values become 0, which means no limit.
void UTL_set_max_rate_kbs(int kbs) { s_max_rate_kbs = kbs > 0 ? kbs : 0; }
int UTL_get_max_rate_kbs() { return s_max_rate_kbs.load(); }

bool UTL_parse_max_rate(const char* text, int* kbs)
{
	if (!text || !*text)
		return false;
	char* end = nullptr;
	errno = 0;
	const long v = std::strtol(text, &end, 10);
	// Rejects trailing text such as "50k", negatives and values above the ceiling.
	if (errno || *end || v < 0 || v > k_most_kbs)
		return false;
	*kbs = static_cast<int>(v);
	return true;
}
