#pragma once
// The one bounded wait of the tests: asks `done` again and again, with a short pause between
// tries, until it holds or the bound has passed. A check that never comes true fails the test
// instead of leaving it hung. `done` may do one frame's work itself (step a driver, turn a
// wizard) before it answers.
//
//   ASSERT_TRUE(wait_until([&] { return rig.resting(); }));
//   ASSERT_TRUE(wait_until([&] { return step() == done; }, std::chrono::minutes(2), std::chrono::milliseconds(2)));
#include <chrono>
#include <thread>

// The bound for what only a hung program takes.
constexpr std::chrono::milliseconds wait_bound_default{30000};

// True as soon as done() holds; false when it still did not once bound had passed. A zero pause
// only yields between tries.
template <class Done>
bool wait_until(Done&& done, std::chrono::milliseconds bound = wait_bound_default,
                std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
	const auto give_up = std::chrono::steady_clock::now() + bound;
	for (;;) {
		if (done())
			return true;
		if (std::chrono::steady_clock::now() >= give_up)
			return false;
		if (pause.count() > 0)
			std::this_thread::sleep_for(pause);
		else
			std::this_thread::yield();
	}
}
