#pragma once
// A thumb on a horizontal track; with a thumb image of 0 width it shows its value as a bar.
// A press on the thumb drags it from where it was taken; a press on the track jumps there.
#include <string>

#include "core/GUI/event/gui_swipe.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/base/thread/UTL_listener.h"

class gui_controls_provider;

class gui_slider : public gui_widget, public UTL_listener {
public:
	// Images: thumb, track background, track background hovered, track fill, fill hovered.
	// A swipe-aware slider gives up a drag that turns into a vertical swipe.
	gui_slider(int id, gui_controls_provider* provider, gui_widget* parent, const std::string images[5],
	           bool swipe_aware, int length, float thumb_ratio, bool owns_provider);
	~gui_slider() override;
	void ReceiveMessage(long, long) override {}
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void click_cancel(int button) override;
	void minimum_width(int& w) override { w = length_; }
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	// The value for a pointer x (an edit in progress keeps its grab offset).
	float value_at(float x);
	// 0 .. 1 along the track.
	float fraction();
	bool editing() const { return editing_; }

protected:
	// The thumb's length along the track; 0 leaves nothing to grab.
	virtual int thumb_length();

private:
	void end_edit();

	gui_controls_provider* provider_;
	std::string img_[5];
	bool swipe_aware_;
	int length_;
	bool owns_;
	bool editing_ = false;
	float grab_ = 0;
	gui_swipe_drag_gesture_detector swipe_;
};
