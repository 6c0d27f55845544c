#pragma once
// The words of a step that waits to try the network again.
#include <string>

// "Trying again in N seconds." with the seconds rounded up, at least 1.
std::string retry_countdown_text(double seconds_left);

// The screen of a fetch that failed: the advice, what failed and the countdown.
std::string retry_failure_message(const std::string& what_failed, double seconds_left);
