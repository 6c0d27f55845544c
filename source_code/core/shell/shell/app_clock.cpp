/*
 * Keeps the frame clock xtim in seconds from a monotonic start point taken at static
 * initialisation, and passes each new time on to the log's clock.
 */
#include "core/shell/shell/app_clock.h"

#include <chrono>

app_clock_t xtim;

namespace {
const auto g_start = std::chrono::steady_clock::now();

void set_real_time(double seconds)
{
	xtim.frame_time = seconds - xtim.real_time;
	xtim.real_time = seconds;
	log_clock_store(seconds);
}
}  // namespace

double app_clock_now() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count(); }

void app_clock_advance() { set_real_time(app_clock_now()); }

void app_clock_set(double seconds) { set_real_time(seconds); }
