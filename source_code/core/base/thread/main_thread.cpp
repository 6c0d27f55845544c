#include "core/base/thread/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> s_recorded{false};
std::thread::id s_main;

}  // namespace

void main_thread_record()
{
	s_main = std::this_thread::get_id();
	s_recorded.store(true, std::memory_order_release);
}

bool main_thread_is_current()
{
	return !s_recorded.load(std::memory_order_acquire) || std::this_thread::get_id() == s_main;
}

void main_thread_violation(const char* function, const char* file, int line)
{
	// Below the log: straight to standard error, then a core to look at.
	std::fprintf(stderr, "%s:%d: %s runs on a thread other than the main thread\n", file, line, function);
	std::fflush(stderr);
	std::abort();
}
