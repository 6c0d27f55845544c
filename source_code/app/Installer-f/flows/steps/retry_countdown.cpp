/*
 * Builds the translated texts shown while a failed download waits to retry.
 */
#include "app/Installer-f/flows/steps/retry_countdown.h"

#include <algorithm>
#include <cmath>

#include "core/shell/text/translate.h"

std::string retry_countdown_text(double seconds_left)
{
	// Rounds up and never goes below 1, so 2.1 seconds shows as 3, and 0 or a negative value shows
	// as 1.
	const int n = std::max(1, static_cast<int>(std::ceil(seconds_left)));
	const std::string seconds =
	    UTL_string_sub(UTL_translate_plural(n, "%1:seconds% second", "%1:seconds% seconds"), std::to_string(n));
	return UTL_string_sub(UTL_translate_string("Trying again in %1:time%."), seconds);
}

std::string retry_failure_message(const std::string& what_failed, double seconds_left)
{
	std::string m = UTL_translate_string("Unable to download. Please check your internet connection.");
	if (!what_failed.empty())
		m += "\n\n" + what_failed;
	return m + "\n\n" + retry_countdown_text(seconds_left);
}
