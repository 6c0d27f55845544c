#pragma once
// A thumb on a track, horizontal; with a thumb image of 0 width it shows its value as a bar.
#include <string>

#include "core/GUI/tree/gui_widget.h"
#include "core/thread/UTL_listener.h"

class gui_controls_provider;

class gui_slider : public gui_widget, public UTL_listener {
public:
	// Images: thumb, track background, track background hovered, track fill, fill hovered.
	gui_slider(int id, gui_controls_provider* provider, gui_widget* parent, const std::string images[5],
	           bool swipe_aware, int length, float thumb_ratio, bool owns_provider);
	~gui_slider() override;
	void ReceiveMessage(long, long) override {}
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void minimum_width(int& w) override { w = length_; }
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	// The value for a pointer x (edits in progress keep their grab offset).
	float value_at(float x);
	// 0 .. 1 along the track.
	float fraction();

private:
	gui_controls_provider* provider_;
	std::string img_[5];
	int length_;
	bool owns_;
	bool editing_ = false;
	float grab_ = 0;
};
