#pragma once
// A viewport onto its one child (the content), scrolled by offsets from the content's top-left
// or zoomed by the wheel, and the frame around it with scroll bars that appear only when the
// content overflows.
#include <string>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_containers.h"

class gui_scroll_controller;
class gui_scrollbar;
class gui_theme;

class gui_scroller : public gui_container, public gui_scrollbar_provider {
public:
	static const int k_zoom_levels = 11;
	static const float k_zoom_table[k_zoom_levels];

	gui_scroller(gui_scroll_controller* owner, int has_h, int has_v, bool zoom_mode, const std::string& background);

	void scroll_to(float x, float y);
	// Page Up/Down, Home/End and the arrows along the axes it scrolls: a line, a page less a
	// line, or to an end, on a press and its repeats. Whether the key is one of those (its
	// release too), even at an end, so that an arrow there does not move focus away.
	bool scroll_by_key(int vkey, int flags);
	// Scrolls the least that brings r (with a margin of half its size) into view.
	void reveal_rect(const int* r);
	// Reveals the widget below this scroller that holds focus, once each time focus moves to
	// another one; draw calls it.
	void keep_focus_visible();

	float get_x_offset() const { return x_off_; }
	float get_y_offset() const { return y_off_; }
	int get_zoom_level() const { return level_; }
	// The zoom factor the content is shown at; content that zooms sizes itself by it.
	float get_zoom() const { return k_zoom_table[level_]; }
	bool scrolls_h() const { return scroll_h_; }
	bool scrolls_v() const { return scroll_v_; }
	gui_widget* content() const { return count_children() ? get_nth_child(count_children() - 1) : nullptr; }
	gui_scroll_controller* owner() const { return owner_; }

	// gui_scrollbar_provider (axis 0 horizontal, 1 vertical; the vertical value grows upward).
	float get_page(int axis) override;
	float get_value(int axis) override;
	void set_value(int axis, float v) override;
	float get_range(int axis) override;

	void set_id(int id) override;
	void compute_child_area(const int* own, int index, int* out) override;
	// Follows the content on an axis that does not scroll, 0 on one that does.
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	gui_event_result scroll_wheel(float x, float y, int delta) override;
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

private:
	// The content's laid-out size for a scroller rectangle.
	void content_size(const int* own, int* w, int* h);
	float range(int axis);
	// Clamps both offsets into their ranges; whether either changed.
	bool clamp_offsets();

	gui_scroll_controller* owner_;
	float x_off_ = 0, y_off_ = 0;
	int level_ = 4;
	bool zoom_mode_;
	bool scroll_h_, scroll_v_;
	std::string bkgnd_;
	gui_widget* last_revealed_ = nullptr;
	float drag_x_ = 0, drag_y_ = 0;
};

class gui_scroll_controller : public gui_container {
public:
	gui_scroll_controller(int has_h, int has_v, bool zoom, const std::string& background, gui_widget* parent,
	                      gui_theme* theme);

	gui_scroller* get_content_area() const { return scroller_; }
	gui_scrollbar* get_scrollbar(int axis) const { return axis == 0 ? h_bar_ : v_bar_; }

	// A box of text to read rather than of controls: it takes focus (by Tab, or a press in it)
	// while there is something to scroll, wears the ring while it holds focus, and scrolls by
	// the keys of gui_scroller::scroll_by_key.
	void set_keyboard_scrolling(const std::string& focus_res);
	bool keyboard_scrolling() const { return keys_; }
	bool can_take_focus() override;
	int handle_keyboard_input(int ch, int vkey, int flags) override;

	void compute_child_area(const int* own, int index, int* out) override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

private:
	// The horizontal bar's height and the vertical bar's width for these bounds; 0 when the
	// content fits on that axis.
	void bar_sizes(const int* own, int* h_bar_h, int* v_bar_w);

	gui_theme* theme_;
	int has_h_, has_v_;
	gui_scroller* scroller_;
	gui_scrollbar* h_bar_;
	gui_scrollbar* v_bar_;
	bool keys_ = false;
};
