#pragma once
// The world map on which the scenery regions are switched on and off: a click toggles the
// region under the pointer, a drag paints every region under a rubber band (all on or all off,
// decided by the first region it meets), Escape-style cancels restore the flags from before the
// press. Regions are hit by the alpha of their images: the region that owns most of a small
// square around the point wins, the square growing near coastlines. With keyboard focus the
// arrow keys move a ring between regions and Space toggles the ringed one.
// The flags belong to the map controller; this widget only reads and writes them. Main thread only.
//
// Contents: geometry and hit test; gestures; keys; drawing.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/Installer-f/scenery/world_map_regions.h"
#include "core/GUI/tree/gui_widget.h"

constexpr int scn_map_width = 540, scn_map_height = 210;

// A region image's alpha, row 0 at the bottom.
struct scn_region_mask {
	int width = 0, height = 0;
	std::vector<uint16_t> alpha;  // width x height
	uint16_t at(int col, int row) const { return alpha[static_cast<size_t>(row) * width + col]; }
};

class scenery_picker_widget : public gui_widget {
public:
	scenery_picker_widget(int id, gui_widget* parent, region_flag_map* flags);
	~scenery_picker_widget() override;

	void draw(OGL_draw_context* ctx, const int* bounds, const int*) override;
	gui_event_result click_down(float x, float y, int button, int) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void click_up(float x, float y, int button) override;
	void click_cancel(int button) override;
	void hover(float x, float y) override;
	void minimum_width(int& w) override { w = scn_map_width; }
	void minimum_height(int, int& h) override { h = scn_map_height; }
	// The region under the pointer and what a click or drag does there.
	gui_event_result get_help_tip(float x, float y, std::string* tip) override;
	bool can_take_focus() override { return true; }
	// Arrow keys (down) move the ring to the nearest region that way, Space toggles it; 0 when
	// there is none that way, so focus may leave the map.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	unsigned look_key() override;

	// The region under a window point, or region_none.
	region_t get_hovered_region(const std::pair<float, float>& point) const;
	// Applies the gesture from drag start to drag end to the snapshot.
	void handle_mouse_drag();

	// Lower-left corner of the map in window units: centred in the bounds.
	void map_origin(int* x0, int* y0) const;
	region_t hovered_region() const { return hovered_; }
	region_t focused_region() const { return focused_; }
	bool is_dragging() const { return dragging_; }
	bool has_mask(region_t r) const { return masks_.count(r) != 0; }
	const scn_region_mask* mask(region_t r) const;

private:
	void toggle(region_t r);
	region_t neighbour(region_t from, int dx, int dy) const;
	void draw_focus_ring(int x0, int y0) const;

	region_flag_map* flags_;
	std::map<region_t, scn_region_mask> masks_;
	// Where each region's land lies on average (map pixels), for moving the ring.
	std::map<region_t, std::pair<float, float>> centres_;
	region_t hovered_ = region_none;
	region_t focused_ = region_none;
	std::pair<float, float> drag_start_{-1.f, -1.f};
	std::pair<float, float> drag_end_{-1.f, -1.f};
	bool pressed_ = false;  // a gesture is under way: the snapshot holds
	bool dragging_ = false;
	region_flag_map snapshot_;
};

// The map image names (the region images and the borders overlay).
extern const char* const scn_political_overlay;
