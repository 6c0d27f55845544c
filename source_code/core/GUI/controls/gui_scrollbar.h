#pragma once
// A scroll bar on one axis: an arrow at each end, the track between them and a thumb whose
// length and place show the provider's page, value and range. Coordinates grow rightward and
// upward, so value 0 puts the thumb at the left or bottom end.
#include "core/GUI/tree/gui_widget.h"

class gui_scrollbar_provider;
class gui_theme;

class gui_scrollbar : public gui_widget {
public:
	// The five regions along the bar, from the left or bottom end.
	enum region_t { before_track, track_before_thumb, thumb, track_after_thumb, after_track };

	gui_scrollbar(int axis, gui_scrollbar_provider* provider, int id, gui_widget* parent, gui_theme* theme);

	// The region edges along the axis: start, track start, thumb start, thumb end, track end, end.
	void get_edges(float* edges);
	region_t region_at(float along);

	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override { dragging_ = false; }
	void click_cancel(int button) override { dragging_ = false; }
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

private:
	// The bar's natural thickness: the track image's, else the theme art's 14 units.
	int thickness();
	float along(float x, float y) const { return axis_ == 0 ? x : y; }
	// Sets the value clamped to 0 .. range.
	void move_to(float v);

	int axis_;
	gui_scrollbar_provider* provider_;
	gui_theme* theme_;
	bool dragging_ = false;
	float grab_at_ = 0, grab_value_ = 0;
};
