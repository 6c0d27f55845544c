#pragma once
// Help tips and the mouse cursor. Tips: when the mouse has rested over a widget with a tip for more than a second (and no
// key went down in the last three), a white box with the tip fades in next to the mouse, kept
// inside the monitor and joined to the mouse by an anchor mark; it fades out when the mouse
// moves or a key goes down. Cursor: the type the widgets under the mouse ask for becomes the
// system's cursor, made once from the cursor images. The shell calls mouse_help_per_wind once
// per frame after drawing. Main thread only.
#include <map>
#include <string>
#include <utility>

#include "core/platform/input/WIN_cursor.h"

class help_tip_wc;
class help_tip_anchor_wc;

class help_class {
public:
	help_class() = default;
	// Frees the cursors made from the images.
	~help_class();
	help_class(const help_class&) = delete;
	help_class& operator=(const help_class&) = delete;

	// The per-frame step, with the legacy window number.
	void mouse_help_per_wind(int window);
	// Places the tip and anchor windows by the mouse (see place_tip).
	void set_help_tip_positioning();
	// The cursor cache: types 3 to 24, then the dragging hand.
	void preload_all_cursors();
	// The cursor made from the type's image ("_dragging" variant when dragging); null when the
	// image is missing or cannot be decoded.
	static WIN_cursor_handle load_cursor(mouse_cursor_type type, bool dragging);
	// The type shown for what the widgets asked with the mouse at (x, y) in a window that wide:
	// the arrow in the 15 x 15 square at the lower right corner, else what was asked.
	static mouse_cursor_type cursor_for(mouse_cursor_type asked, float x, float y, int window_width);
	// The cursor type applied last, and whether as its dragging variant.
	int applied_cursor() const { return applied_type_; }
	bool applied_dragging() const { return applied_dragging_; }
	// How many times a cursor was applied (only a changed type or dragging flag applies one).
	int cursor_changes() const { return cursor_changes_; }

	const std::string& tip_text() const { return tip_; }
	bool tip_shown() const;
	help_tip_wc* tip_window() const { return tip_wc_; }
	help_tip_anchor_wc* anchor_window() const { return anchor_wc_; }

	// The box width for a text tw units wide that wraps into lines_at_300 lines at width 300.
	static int tip_width(int tw, int lines_at_300);
	// The tip (w x h) and anchor rectangles (left, bottom, right, top) for the mouse at (mx, my)
	// on monitor (L, B, R, T): above the mouse when it fits, else below with inverted = 1.
	static void place_tip(const int* monitor, float mx, float my, int w, int h, int* tip, int* anchor, int* inverted);

private:
	void cursor_per_frame(int window);
	static const char* const k_not_asked;
	std::map<std::pair<int, bool>, WIN_cursor_handle> cursors_;
	int applied_type_ = mc_default;
	bool applied_dragging_ = false;
	int cursor_changes_ = 0;
	std::string tip_;
	std::string shown_;  // what the box shows: kept while it fades out
	help_tip_wc* tip_wc_ = nullptr;
	help_tip_anchor_wc* anchor_wc_ = nullptr;
	bool started_ = false;
	double last_activity_ = 0, last_key_ = -9e9;
	float last_x_ = 0, last_y_ = 0;
	int last_left_ = 0;
};

extern help_class help;
