#pragma once
// The toolkit's shared vocabulary: event results, widget flags, layout bits, mouse events.
#include <cstdint>

#include "core/platform/input/WIN_cursor.h"
#include "core/platform/input/WIN_keys.h"

// A handler's answer: (0, 0) not handled, (1, 1) handled. Callers compare both halves.
struct gui_event_result {
	int32_t a = 0, b = 0;
	bool operator==(const gui_event_result& o) const { return a == o.a && b == o.b; }
	bool operator!=(const gui_event_result& o) const { return !(*this == o); }
};
constexpr gui_event_result gui_pass_it_up{0, 0};
constexpr gui_event_result gui_ate_it{1, 1};

enum gui_widget_flags : int {
	gui_widget_no_flags = 0,
	gui_widget_cancel_on_h_drag = 0x001,
	gui_widget_cancel_on_v_drag = 0x002,
	gui_widget_steals_drags = 0x004,
	gui_widget_blocks_clicks = 0x008,
	gui_widget_clips = 0x010,
	gui_widget_flush_per_child = 0x020,
	gui_widget_focus_barrier = 0x040,
	gui_widget_focus_subspace = 0x080,
	gui_widget_composites = 0x100
};
inline gui_widget_flags operator|(gui_widget_flags a, gui_widget_flags b)
{
	return static_cast<gui_widget_flags>(static_cast<int>(a) | static_cast<int>(b));
}

enum gui_repack_bits : int {
	repack_none = 0,
	repack_self = 1,
	repack_child = 2,
	repack_min_width = 4,
	repack_min_height = 8,
	repack_all = 15
};
inline gui_repack_bits operator|(gui_repack_bits a, gui_repack_bits b)
{
	return static_cast<gui_repack_bits>(static_cast<int>(a) | static_cast<int>(b));
}

struct click_event_info_t {
	float x = 0, y = 0;
	int button = 0;
	int source = 1;
	double time = 0;
};

// Buttons of a game controller or of directional keys; 1-4 move focus left, right, up, down.
enum controller_button : int {
	cb_none = 0,
	cb_left = 1,
	cb_right = 2,
	cb_up = 3,
	cb_down = 4,
	cb_enter_group = 11,
	cb_leave_group = 12,
	cb_back = 16
};

// Keyboard flag bits: the window's own.
enum {
	gui_key_shift = WIN_flag_shift,
	gui_key_option = WIN_flag_option,
	gui_key_control = WIN_flag_control,
	gui_key_down = WIN_flag_down,
	gui_key_up = WIN_flag_up
};

// Rectangle helpers (left, bottom, right, top).
inline bool gui_rect_empty(const int* r) { return r[0] >= r[2] || r[1] >= r[3]; }
inline void gui_rect_intersect(const int* a, const int* b, int* out)
{
	out[0] = a[0] > b[0] ? a[0] : b[0];
	out[1] = a[1] > b[1] ? a[1] : b[1];
	out[2] = a[2] < b[2] ? a[2] : b[2];
	out[3] = a[3] < b[3] ? a[3] : b[3];
}
