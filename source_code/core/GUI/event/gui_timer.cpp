/*
 * Keeps the running timers in one shared list, which timers_per_frame drives on the main thread.
 * Start adds a timer at most once and dates its last firing to now. Stop removes it. Each frame
 * fires every listed timer whose interval has passed.
 */
#include "core/GUI/event/gui_timer.h"

#include <algorithm>
#include <vector>

#include "core/GUI/tree/gui_redraw.h"
#include "core/shell/shell/app_clock.h"
#include "core/base/thread/main_thread.h"

namespace {
std::vector<gui_timer*>& running()
{
	static std::vector<gui_timer*> s;
	return s;
}
}  // namespace

// Unlisting on destruction keeps timers_per_frame from calling a destroyed timer.
gui_timer::~gui_timer() { timer_stop(); }

// Being in the list is what running means, and the check is a linear search.
bool gui_timer::timer_running() const { return std::find(running().begin(), running().end(), this) != running().end(); }

void gui_timer::timer_start()
{
	SKY_ASSERT_MAIN_THREAD();
	if (timer_running())
		return;
	running().push_back(this);
	last_fired_ = xtim.real_time;
}

void gui_timer::timer_stop()
{
	SKY_ASSERT_MAIN_THREAD();
	auto& r = running();
	r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void gui_timer::timers_per_frame()
{
	SKY_ASSERT_MAIN_THREAD();
	// The loop runs over a copy because timer_fired may start or stop timers. The check below
	// skips any timer stopped earlier in this frame.
	std::vector<gui_timer*> copy = running();
	for (gui_timer* t : copy) {
		if (!t->timer_running())
			continue;
		if (xtim.real_time >= t->last_fired_ + t->interval_) {
			// Advancing by one interval rather than to now keeps the cadence: a timer three
			// intervals late fires on three successive frames.
			t->last_fired_ += t->interval_;
			gui_redraw_next_frame();
			t->timer_fired();
		}
	}
}
