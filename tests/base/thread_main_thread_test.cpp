// SKY_ASSERT_MAIN_THREAD with the check compiled in (as debug and sanitizer builds have it): the
// thread recorded at start passes, any other ends the program naming the guarded function.
#define SKY_MAIN_THREAD_CHECKS 1
#include "core/base/thread/main_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int guarded_plan_step()
{
	SKY_ASSERT_MAIN_THREAD();
	return 7;
}

TEST(main_thread, the_recorded_thread_passes_any_other_is_stopped)
{
	// test_main records the tests' own thread at start, as the installer's main does.
	EXPECT_TRUE(main_thread_is_current());
	EXPECT_EQ(guarded_plan_step(), 7);
	bool worker_is_main = true;
	std::thread([&] { worker_is_main = main_thread_is_current(); }).join();
	EXPECT_FALSE(worker_is_main);
	EXPECT_DEATH(std::thread([] { guarded_plan_step(); }).join(),
	             "guarded_plan_step runs on a thread other than the main thread");
}

}  // namespace
