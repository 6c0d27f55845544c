/*
 * Measures seconds on a steady clock since this file's static start time and writes them into xtim
 * along with the step since the previous set. It also mirrors the time in a relaxed atomic for
 * other threads. xtim itself is a plain object, so threads other than the one that advances the
 * clock read the time through app_clock_real_time_any_thread.
 */
#include "core/ui/shell/app_clock.h"

#include <atomic>
#include <chrono>

app_clock_t xtim;

namespace {
const auto g_start = std::chrono::steady_clock::now();
// Relaxed: readers want a recent value, not an order with other memory.
std::atomic<double> g_real_time_shared{0.0};
static_assert(std::atomic<double>::is_always_lock_free, "the log reads the clock on every line");

void set_real_time(double seconds)
{
	// app_clock_set can move backwards: setting 5.0 after 7.5 gives a frame_time of -2.5.
	xtim.frame_time = seconds - xtim.real_time;
	xtim.real_time = seconds;
	g_real_time_shared.store(seconds, std::memory_order_relaxed);
}
}  // namespace

double app_clock_real_time_any_thread() { return g_real_time_shared.load(std::memory_order_relaxed); }

double app_clock_now() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count(); }

void app_clock_advance() { set_real_time(app_clock_now()); }

void app_clock_set(double seconds) { set_real_time(seconds); }
