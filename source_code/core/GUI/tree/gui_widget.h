#pragma once
// The widget: a rectangle in window coordinates with ordered children (index 0 in front),
// decorators, lazy layout bits and cached minimum sizes. Main thread only.
//
// Contents: tree; geometry and layout; visibility and hit tests; the frame functions.
#include <string>
#include <vector>

#include "core/GUI/tree/gui_commander.h"

class OGL_draw_context;
class OGL_framebuffer;
class gui_decorator;
class gui_widget_controller;
class gui_gesture_recognizer;
struct gui_drag_data;
typedef int gesture_event_t;
struct gesture_metadata_t {};

class gui_widget : public gui_commander {
public:
	gui_widget(gui_widget* parent, gui_widget_flags flags);
	gui_widget(int id, gui_widget* parent, gui_widget_flags flags);
	~gui_widget() override;

	// gui_commander
	std::string command_debug_name() override { return debug_name(); }
	bool can_take_focus() override { return false; }
	bool can_be_in_focus_chain() override { return true; }
	void debug_get_all_children(std::vector<gui_commander*>& out) override;
	int handle_controller_input(controller_button, int) override { return 0; }
	int handle_keyboard_input(int, int, int) override { return 0; }
	void will_lose_focus() override {}

	virtual void get_focus_bounds(int* out) { get_bounds(out); }
	virtual void set_focus_res(const std::string& res) { focus_res_ = res; }
	virtual void set_id(int id) { id_ = id; }
	virtual gui_widget* find_by_id(int id);
	virtual std::string debug_name();
	virtual int get_all_click_eligible_widgets_recursive(float x, float y, int button, int clicks,
	                                                     std::vector<gui_widget*>& out);
	virtual gui_widget* try_cursor_recursive(float x, float y, mouse_cursor_type* cursor);
	virtual void draw(OGL_draw_context*, const int* bounds, const int* visible) {}
	virtual void draw_popup(OGL_draw_context*) {}
	// 0 skip, 1 draw normally, 2 off-screen then do_composite_child, 3 with pre/post calls.
	virtual int want_composite_child(int index, gui_widget* child, const int* child_bounds) { return 1; }
	virtual void pre_composite_child(OGL_draw_context*, int, gui_widget*, const int*) {}
	virtual void do_composite_child(int, gui_widget*, OGL_framebuffer*, const float* uv, const int*) {}
	virtual void post_composite_child(OGL_draw_context*, int, gui_widget*, const int*) {}
	virtual gui_event_result click_down(float x, float y, int button, int clicks) { return gui_pass_it_up; }
	virtual gui_event_result click_drag(float x, float y, int button) { return gui_ate_it; }
	virtual void click_up(float x, float y, int button) {}
	virtual void click_cancel(int button) {}
	virtual void hover(float x, float y) {}
	virtual bool is_hovered();
	virtual gui_event_result scroll_wheel(float x, float y, int delta) { return gui_pass_it_up; }
	virtual gui_event_result cursor_adjust(float x, float y, mouse_cursor_type* cursor) { return gui_pass_it_up; }
	virtual gui_event_result get_help_tip(float x, float y, std::string* tip);
	virtual int drag_enter(float, float, gui_drag_data*) { return 0; }
	virtual int drag_within(float, float, gui_drag_data*) { return 0; }
	virtual void drag_leave(gui_drag_data*) {}
	virtual int drag_drop(float, float, gui_drag_data*) { return 0; }
	virtual void repack() {}
	virtual void lose_popup_focus() {}
	virtual void on_gesture_event(int, gesture_event_t, const gesture_metadata_t&) {}
	virtual void on_gesture_cancelled(int) {}
	virtual bool gesture_can_begin(const gui_gesture_recognizer*) { return true; }
	virtual void child_added(gui_widget* child) {}
	virtual void child_removed(gui_widget* child) {}
	// Whether a child may be seen at all: a parent can hide children inside its bounds (a
	// switcher's other pages, even while they slide by).
	virtual bool shows_child(const gui_widget* child) { return true; }
	// The children in the order Tab visits them: index order, unless a container places them
	// otherwise on the screen.
	virtual void tab_order_children(std::vector<gui_widget*>& out);
	// A number that changes whenever the widget's look changes for a reason nothing pushes
	// (provider state read while drawing); 0 for a widget without such state. A change makes
	// the window draw (gui_redraw.h).
	virtual unsigned look_key() { return 0; }
	virtual void minimum_width(int& w) { w = 0; }
	virtual void minimum_height(int width, int& h) { h = 0; }

	// Tree.
	void set_parent(gui_widget* parent);
	void set_parent_front(gui_widget* parent);
	gui_widget* get_parent() const { return parent_; }
	void swizzle_children(const std::vector<gui_widget*>& order);
	int count_children() const { return static_cast<int>(children_.size()); }
	gui_widget* get_nth_child(int n) const;
	bool is_in_tree(const gui_widget* root) const;
	gui_widget_controller* get_owning_controller() const;
	// The controller layer passes the controller twice: the tree cannot see its bases.
	void set_owning_controller(gui_widget_controller* c, gui_commander* as_commander);
	gui_widget_controller* own_controller() const { return owning_controller_; }
	// The nearest owning controller above (or at) this widget, seen as a commander.
	gui_commander* get_owning_commander() const;

	// Told when any widget dies (the event layer forgets it); null tells nobody.
	static void (*s_widget_dying_hook)(gui_widget*);

	// Geometry.
	void get_bounds(int* out) const;
	const int* bounds() const { return bounds_; }
	void set_bounds(int l, int b, int r, int t);
	void set_bounds(const int* r);
	bool get_visible_bounds(int* out);
	// Where keyboard focus may go: the visible bounds, except that a scroller (a focus subspace)
	// does not clip the content it can scroll into view.
	bool get_navigable_bounds(int* out);
	void inval_repack(gui_repack_bits bits);
	int repack_bits() const { return repack_; }
	void clear_repack_bits(int bits) { repack_ &= ~bits; }
	void get_minimum_width(int& w);
	void get_minimum_height(int width, int& h);

	// Visibility.
	void set_opacity(float o) { opacity_ = o; }
	float own_opacity() const { return opacity_; }
	float get_opacity() const;

	void add_decorator(gui_decorator* d) { decorators_.push_back(d); }
	const std::vector<gui_decorator*>& decorators() const { return decorators_; }
	void add_gesture_recognizer(gui_gesture_recognizer* g) { gestures_.push_back(g); }
	const std::vector<gui_gesture_recognizer*>& gesture_recognizers() const { return gestures_; }
	int get_id() const { return id_; }
	const std::string& get_focus_res() const { return focus_res_; }
	bool has_focus_res() const { return !focus_res_.empty(); }
	void set_help_tip(const std::string& tip) { help_tip_ = tip; }
	gui_widget_flags get_flags() const { return flags_; }
	bool has_flag(gui_widget_flags f) const { return (flags_ & f) != 0; }
	bool is_focus_barrier() const { return has_flag(gui_widget_focus_barrier); }
	bool is_focus_subspace() const { return has_flag(gui_widget_focus_subspace); }
	void debug_dump(int indent);

protected:
	gui_widget_flags flags_;
	int id_ = -1;
	std::vector<gui_widget*> children_;

private:
	void attach(gui_widget* parent, bool front);
	bool seen_bounds(int* out, bool through_scrollers);

	int bounds_[4] = {0, 0, 0, 0};
	float opacity_ = 1.0f;
	gui_widget* parent_ = nullptr;
	gui_widget_controller* owning_controller_ = nullptr;
	gui_commander* owning_commander_ = nullptr;
	std::vector<gui_decorator*> decorators_;
	std::vector<gui_gesture_recognizer*> gestures_;
	std::string help_tip_;
	std::string focus_res_;
	int repack_ = repack_all;
	int cached_min_w_ = 0;
	int cached_min_h_width_ = 0;
	int cached_min_h_ = 0;
};

// The mouse point the window last reported (logical units); set by the bridge.
void gui_set_mouse_point(float x, float y);
void gui_get_mouse_point(float* x, float* y);
// Half-open test of the current mouse point.
bool gui_is_mouse_in_box(const int* rect);

void gui_repack_recursive(gui_widget* w, const int* bounds);
void gui_draw_loop_recursive(OGL_draw_context* ctx, gui_widget* w, float alpha, const int* visible, const int* scissor);
