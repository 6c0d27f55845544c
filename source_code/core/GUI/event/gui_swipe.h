#pragma once
// Tells a swipe from a click: far and fast enough from the press point, at an angle.

class gui_swipe_drag_gesture_detector {
public:
	void inform_click_down(float x, float y, int button, int clicks);
	void inform_click_drag(float x, float y, int button);
	void inform_click_up(float, float, int) { decided_ = false; }
	void inform_click_cancel(int) { decided_ = false; }
	void cancel_gesture() { decided_ = false; }
	bool is_a_h_swipe(bool strict) const;
	bool is_a_v_swipe(bool strict) const;

private:
	float x0_ = 0, y0_ = 0;
	double t0_ = 0;
	bool decided_ = false;
	float angle_ = 0;  // degrees, 0 straight up, 90 to the right
};
