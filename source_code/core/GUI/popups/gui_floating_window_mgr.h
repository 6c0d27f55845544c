#pragma once
// Floating windows: each wraps a content controller in a window controller and a frame, sits in
// a layer on the full-screen desktop widget, has a positioning mode and is shown and hidden
// through timed transitions drawn off-screen. g_window_mgr is the one manager.
#include <map>
#include <vector>

#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/event/gui_timer.h"
#include "core/GUI/tree/gui_widget.h"

typedef int gui_window_layer;
enum gui_window_style {
	window_style_none = 0,
	window_style_plain = 1,
	window_style_2 = 2,
	window_style_3 = 3,
	window_style_chrome = 4
};
enum gui_window_effect { effect_none = 0, effect_blur = 1, effect_fade = 2, effect_zoom = 3 };
enum gui_window_position_mode {
	pos_mode_free = 0,
	pos_mode_center_monitor = 1,
	pos_mode_center_main = 2,
	pos_mode_desktop = 3,
	pos_mode_os_window = 4
};
enum gui_window_destruction_policy { destroy_keep_content = 0, destroy_delete_content = 1 };

class gui_floating_window_mgr;
class gui_desktop_widget;
class gui_floating_window_controller;

class gui_floating_window_frame : public gui_widget, public gui_timer {
public:
	gui_floating_window_frame(gui_floating_window_controller* owner, gui_window_style style);
	void timer_fired() override;
	void repack() override;
	// A press inside brings the window to the front (styles other than 0 then keep it).
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_floating_window_controller* owner() const { return owner_; }

private:
	gui_floating_window_controller* owner_;
};

class gui_floating_window_controller : public gui_widget_controller {
public:
	gui_floating_window_controller(gui_floating_window_mgr* mgr, gui_widget_controller* content, gui_window_layer layer,
	                               gui_window_style style);
	// Tab stays inside the window.
	bool is_navigation_root() override { return true; }
	gui_widget_controller* content;
	gui_floating_window_frame* frame;
	gui_window_layer layer;
	gui_window_style style;
	int rect[4] = {0, 0, 0, 0};
	float anchor_x = 0, anchor_y = 0;
	int min_w = -1, min_h = -1, max_w = 32767, max_h = 32767;
	gui_window_position_mode mode = pos_mode_free;
	int monitor = -1;
	bool visible = false;
};

struct gui_window_xon_info {
	double start_time, end_time;
	float start_p, target;
	gui_window_effect effect;
};

class gui_desktop_widget : public gui_widget {
public:
	explicit gui_desktop_widget(gui_floating_window_mgr* mgr);
	bool can_take_focus() override { return true; }
	void repack() override;
	int want_composite_child(int index, gui_widget* child, const int* child_bounds) override;
	void do_composite_child(int index, gui_widget* child, OGL_framebuffer* fbo, const float* uv,
	                        const int* child_bounds) override;
	gui_event_result click_down(float, float, int, int) override;
	// The transition progress of a frame: 0 hidden .. 1 shown.
	float get_window_xon_state(gui_floating_window_frame* frame);
	std::map<gui_floating_window_frame*, gui_window_xon_info> xons;
	// Behind the modal windows (layer 2 and up) while any is attached; eats what falls past them.
	gui_widget* barrier() const { return barrier_; }
	// 1 - the product of (1 - p) over the layer-2 windows in front of every lower layer.
	float barrier_opacity();

private:
	gui_floating_window_mgr* mgr_;
	gui_widget* barrier_;
	int last_bounds_[4] = {0, 0, 0, 0};
};

class gui_floating_window_mgr : public gui_widget_controller {
public:
	gui_floating_window_mgr();
	~gui_floating_window_mgr() override;
	void create_window(gui_widget_controller* content, gui_window_layer layer, gui_window_style style, bool visible);
	void destroy_window(gui_widget_controller* content, gui_window_destruction_policy policy);
	void set_window_visible(gui_widget_controller* content, bool visible, gui_window_effect effect, float duration);
	bool window_is_visible(gui_widget_controller* content);
	bool has_window(gui_widget_controller* content) { return find(content) != nullptr; }
	void set_window_position(gui_widget_controller* content, const int* rect);
	void set_window_positioning_mode(gui_widget_controller* content, gui_window_position_mode mode, int monitor);
	void ensure_bounds_fit_within_monitor(gui_widget_controller* content);
	void bkgnd_erase_per_frame(const int* bounds) override;
	void pre_per_frame() override;
	void bring_to_front(gui_floating_window_controller* w);

	gui_desktop_widget* desktop() const { return desktop_; }
	// Front to back, higher layers in front.
	static const gui_window_layer modal_layer = 2;
	std::vector<gui_floating_window_controller*> windows;
	void finalize_hide(gui_floating_window_controller* w);

private:
	gui_floating_window_controller* find(gui_widget_controller* content);
	void show(gui_floating_window_controller* w, gui_window_effect effect, float duration);
	void hide(gui_floating_window_controller* w, gui_window_effect effect, float duration);
	void sync_child_order();
	void move_within_layer(gui_floating_window_controller* w, bool front);
	// A window that leaves while holding focus hands it to the frontmost window still shown.
	void pass_focus_on(gui_floating_window_controller* leaving);
	gui_desktop_widget* desktop_;
};

extern gui_floating_window_mgr* g_window_mgr;
