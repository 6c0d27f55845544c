#include "core/base/log/log_clock.h"

#include <atomic>

namespace {
// Relaxed: readers want a recent value, not an order with other memory.
std::atomic<double> g_real_time_shared{0.0};
static_assert(std::atomic<double>::is_always_lock_free, "the log reads the clock on every line");
}  // namespace

double app_clock_real_time_any_thread() { return g_real_time_shared.load(std::memory_order_relaxed); }

void log_clock_store(double seconds) { g_real_time_shared.store(seconds, std::memory_order_relaxed); }
