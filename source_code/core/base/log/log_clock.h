#pragma once
// The time on log lines: the application clock's latest value (core/shell/shell/app_clock.h). The
// copy lives down here so the log, below the shell, reads it; the clock stores it as it moves.

// xtim.real_time for code that may run on any thread (the log): a copy the clock stores each
// time it moves, so no thread reads the main thread's value while it is being written.
double app_clock_real_time_any_thread();

// Called by the clock with each new value.
void log_clock_store(double seconds);
