#pragma once
// Timers fired at the start of each frame on the application clock. Main thread only.

class gui_timer {
public:
	explicit gui_timer(float interval) : interval_(interval) {}
	virtual ~gui_timer();
	virtual void timer_fired() = 0;
	void timer_start();
	void timer_stop();
	bool timer_running() const;
	void set_interval(float interval) { interval_ = interval; }
	// A late timer fires once per frame until caught up.
	static void timers_per_frame();

private:
	float interval_;
	double last_fired_ = 0;
};
