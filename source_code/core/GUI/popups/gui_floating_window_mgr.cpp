/*
 * Keeps every floating window in `windows`, ordered by layer, highest first, and each window's
 * position inside its layer. Each window is a controller with a frame widget that holds its
 * content's root. A window counts as shown while its frame is a child of the desktop widget. show
 * and hide record a timed transition in the desktop's xons map, and compositing reads that map to
 * fade, zoom or blur the frame. sync_child_order keeps the desktop's children and the modal
 * barrier in step with `windows`. A hide finishes through the frame's timer calling finalize_hide.
 */
#include "core/GUI/popups/gui_floating_window_mgr.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/popups/gui_dropdown_list_wc.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/GUI/tree/gui_redraw.h"
#include "core/OGL/draw/OGL_blur.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_framebuffer.h"
#include "core/platform/wmgr/wmgr_window.h"
#include "core/shell/shell/app_clock.h"

gui_floating_window_mgr* g_window_mgr = nullptr;

// A window of style none does not block clicks, and its presses go on to the desktop.
gui_floating_window_frame::gui_floating_window_frame(gui_floating_window_controller* owner, gui_window_style style)
    : gui_widget(nullptr, style == window_style_none ? gui_widget_flush_per_child
                                                     : gui_widget_flush_per_child | gui_widget_blocks_clicks),
      gui_timer(0.0f), owner_(owner)
{
}

void gui_floating_window_frame::timer_fired()
{
	// Stopped first, so the delayed hide runs only once per hide.
	timer_stop();
	if (g_window_mgr)
		g_window_mgr->finalize_hide(owner_);
}

gui_event_result gui_floating_window_frame::click_down(float, float, int button, int)
{
	// Only windows with a non-negative layer are raised by a press.
	if (g_window_mgr && owner_->layer >= 0)
		g_window_mgr->bring_to_front(owner_);
	// A press on an empty part of a window gives it the keys, keeping any focus inside it
	// unless the content puts it elsewhere.
	if (owner_->layer <= gui_floating_window_mgr::modal_layer && owner_->content) {
		if (!owner_->is_in_focus_chain())
			owner_->content->try_take_focus();
		if (button == 0)
			owner_->content->press_on_empty_part();
	}
	// A style-none window passes the press on, so what lies behind it still gets it.
	return owner_->style == window_style_none ? gui_pass_it_up : gui_ate_it;
}

void gui_floating_window_frame::repack()
{
	// The content's root fills the frame (styles without chrome).
	for (int i = 0; i < count_children(); ++i)
		get_nth_child(i)->set_bounds(bounds());
}

gui_floating_window_controller::gui_floating_window_controller(gui_floating_window_mgr*, gui_widget_controller* c,
                                                               gui_window_layer l, gui_window_style s)
    : gui_widget_controller("Floating window"), content(c), layer(l), style(s)
{
	frame = new gui_floating_window_frame(this, s);
	// Starts transparent; show sets it opaque, and get_window_xon_state reads opacity 0 as fully
	// out.
	frame->set_opacity(0);
	set_this_as_my_root_widget(frame);
}

gui_desktop_widget::gui_desktop_widget(gui_floating_window_mgr* mgr)
    : gui_widget(nullptr, gui_widget_composites), mgr_(mgr)
{
	barrier_ = new gui_barrier_widget(nullptr);
	// The scene behind a modal window dims as the window comes in.
	barrier_->add_decorator(new gui_decorator_solid_bkgnd(barrier_, 60, 0.5f));
	// Detached and transparent; sync_child_order attaches it while a modal window is shown.
	barrier_->set_opacity(0);
}

float gui_desktop_widget::barrier_opacity()
{
	float clear = 1;
	// Walks the windows from the front and stops at the first one below the modal layer. Each
	// shown modal window lets less of the scene through. Example: two modal windows each half in
	// give clear = 0.25, so the barrier is 0.75.
	for (gui_floating_window_controller* w : mgr_->windows) {
		if (w->layer < gui_floating_window_mgr::modal_layer)
			break;
		if (w->layer == gui_floating_window_mgr::modal_layer && w->frame->get_parent() == this)
			clear *= 1 - get_window_xon_state(w->frame);
	}
	return 1 - clear;
}

gui_event_result gui_desktop_widget::click_down(float, float, int, int)
{
	// Focus inside a window stays there; only with none does the desktop take it.
	if (!is_in_focus_chain() || has_focus())
		try_take_focus();
	return gui_pass_it_up;
}

float gui_desktop_widget::get_window_xon_state(gui_floating_window_frame* f)
{
	auto it = xons.find(f);
	// A frame with no transition is fully in when it is opaque and fully out when it is not.
	if (it == xons.end())
		return f->own_opacity() > 0 ? 1.0f : 0.0f;
	const gui_window_xon_info& x = it->second;
	const double now = xtim.real_time;
	// A finished transition is removed here, on its first read after the end time.
	if (now >= x.end_time) {
		const float target = x.target;
		xons.erase(it);
		return target;
	}
	gui_redraw_next_frame();  // a transition under way moves on with the next frame
	// Linear from start_p to target across the interval. Example: start_p 0.2, target 1, times 0
	// to 0.8, read at 0.4 gives 0.6. The clamp keeps the value between start_p and target.
	float p =
	    static_cast<float>(x.start_p + (now - x.start_time) * (x.target - x.start_p) / (x.end_time - x.start_time));
	const float lo = std::min(x.start_p, x.target), hi = std::max(x.start_p, x.target);
	return std::clamp(p, lo, hi);
}

int gui_desktop_widget::want_composite_child(int, gui_widget* child, const int*)
{
	// The barrier's opacity is refreshed here as it is reached, so it follows the windows' state
	// in the same frame.
	if (child == barrier_)
		barrier_->set_opacity(barrier_opacity());
	auto* f = dynamic_cast<gui_floating_window_frame*>(child);
	if (!f)
		return 1;
	const float p = get_window_xon_state(f);
	// A frame that is fully out gets 0, one fully in (or any other child) gets 1, and only a frame
	// partway through a transition gets 2.
	if (p <= 0)
		return 0;
	if (p >= 1)
		return 1;
	return 2;
}

void gui_desktop_widget::do_composite_child(int, gui_widget* child, OGL_framebuffer* fbo, const float* uv,
                                            const int* cb)
{
	auto* f = dynamic_cast<gui_floating_window_frame*>(child);
	const float p = f ? get_window_xon_state(f) : 1.0f;
	float r[4] = {float(cb[0]), float(cb[1]), float(cb[2]), float(cb[3])};
	auto it = f ? xons.find(f) : xons.end();
	if (it != xons.end() && it->second.effect == effect_zoom) {
		// A zoom grows the frame from a 30-unit square 10 units in from the desktop's bottom-left
		// corner toward its real rectangle as p goes from 0 to 1.
		const float from[4] = {float(bounds()[0] + 10), float(bounds()[1] + 10), float(bounds()[0] + 40),
		                       float(bounds()[1] + 40)};
		for (int i = 0; i < 4; ++i)
			r[i] = from[i] + (r[i] - from[i]) * p;
	}
	if (it != xons.end() && it->second.effect == effect_blur)
		OGL_draw_texture_quad_blurred(OGL_main_draw_context(), fbo->color_texture(), r, uv, (1 - p) * 45 + 0.1f, p);
	else
		OGL_draw_texture_quad(OGL_main_draw_context(), fbo->color_texture(), r, uv, p);
}

void gui_desktop_widget::repack()
{
	const int* b = bounds();
	const int dw = (b[2] - b[0]) - (last_bounds_[2] - last_bounds_[0]);
	const int dh = (b[3] - b[1]) - (last_bounds_[3] - last_bounds_[1]);
	// A desktop whose last bounds are empty has never been laid out, and on that pass free windows
	// are not moved.
	const bool had = !gui_rect_empty(last_bounds_);
	for (gui_floating_window_controller* w : mgr_->windows) {
		int* r = w->rect;
		switch (w->mode) {
		case pos_mode_free:
			if (had && (dw || dh)) {
				// A free window follows the desktop's origin and takes its anchor's share of the
				// size change. Example: anchor_x 0.5 with the desktop 200 wider moves it 100
				// right.
				const int dx = b[0] - last_bounds_[0] + static_cast<int>(std::lround(w->anchor_x * dw));
				const int dy = b[1] - last_bounds_[1] + static_cast<int>(std::lround(w->anchor_y * dh));
				r[0] += dx, r[2] += dx, r[1] += dy, r[3] += dy;
			}
			break;
		case pos_mode_desktop: std::copy(b, b + 4, r); break;
		case pos_mode_center_main:
		case pos_mode_center_monitor: {
			// Only the main-window mode clamps the size: to min_w and min_h when they are
			// non-negative, then to max_w and max_h. Both modes centre on the desktop, with
			// integer division rounding the left and bottom edges down.
			int w0 = r[2] - r[0], h0 = r[3] - r[1];
			if (w->mode == pos_mode_center_main) {
				if (w->min_w >= 0)
					w0 = std::max(w0, w->min_w);
				if (w->min_h >= 0)
					h0 = std::max(h0, w->min_h);
				w0 = std::min(w0, w->max_w), h0 = std::min(h0, w->max_h);
			}
			r[0] = (b[0] + b[2] - w0) / 2, r[1] = (b[1] + b[3] - h0) / 2;
			r[2] = r[0] + w0, r[3] = r[1] + h0;
			break;
		}
		case pos_mode_os_window: break;
		}
		// Every window's frame is given its rectangle, attached or not.
		w->frame->set_bounds(r);
	}
	barrier_->set_bounds(b);
	std::copy(b, b + 4, last_bounds_);
}

gui_floating_window_mgr::gui_floating_window_mgr() : gui_widget_controller("Floating window manager")
{
	desktop_ = new gui_desktop_widget(this);
	set_this_as_my_root_widget(desktop_);
	// Drop-downs open their lists in windows of this manager.
	gui_dropdown_list_wc::install();
}

gui_floating_window_mgr::~gui_floating_window_mgr()
{
	// The window controllers are child controllers only while shown; hidden ones are ours too.
	for (gui_floating_window_controller* w : windows)
		if (!w->get_parent_controller()) {
			// Detached before delete, and only windows with no parent controller are deleted here.
			// Shown windows are child controllers, which this loop leaves alone.
			w->frame->set_parent(nullptr);
			delete w;
		}
	windows.clear();
	// The barrier is deleted here only while it is detached; while it is attached it is still the
	// desktop's child.
	if (!desktop_->barrier()->get_parent())
		delete desktop_->barrier();
	// The global is cleared only when it points at this manager.
	if (g_window_mgr == this)
		g_window_mgr = nullptr;
}

gui_floating_window_controller* gui_floating_window_mgr::find(gui_widget_controller* content)
{
	for (gui_floating_window_controller* w : windows)
		if (w->content == content)
			return w;
	return nullptr;
}

void gui_floating_window_mgr::create_window(gui_widget_controller* content, gui_window_layer layer,
                                            gui_window_style style, bool visible)
{
	auto* w = new gui_floating_window_controller(this, content, layer, style);
	// The content becomes the window's child controller, and its root widget moves into the frame.
	w->internal_add_child_widget_controller(content, true, w->frame);
	if (content->get_root_widget())
		content->get_root_widget()->set_parent(w->frame);
	// Inserted before the first window of a lower layer, so a new window goes to the back of its
	// own layer.
	auto it = std::find_if(windows.begin(), windows.end(),
	                       [layer](gui_floating_window_controller* o) { return o->layer < layer; });
	windows.insert(it, w);
	if (visible) {
		internal_add_child_widget_controller(w, true, desktop_);
		// Shown at once with no effect, so the frame turns opaque without a transition record.
		show(w, effect_none, 0);
	}
}

void gui_floating_window_mgr::destroy_window(gui_widget_controller* content, gui_window_destruction_policy policy)
{
	gui_floating_window_controller* w = find(content);
	if (!w)
		return;
	// Focus is handed on while the window is still in the list and attached.
	pass_focus_on(w);
	windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
	// The transition record is dropped too, so compositing no longer finds the frame.
	desktop_->xons.erase(w->frame);
	if (w->get_parent_controller())
		internal_remove_child_widget_controller(w, true, nullptr);
	// The content leaves the window's command chain too: the record dies at the end of the frame.
	w->internal_remove_child_widget_controller(content, true, w->frame);
	if (content->get_root_widget())
		content->get_root_widget()->set_parent(nullptr);
	if (policy == destroy_delete_content)
		content->schedule_delete();
	w->frame->set_parent(nullptr);
	// Recomputes whether the barrier is needed now that the frame is gone.
	sync_child_order();
	w->schedule_delete();
}

void gui_floating_window_mgr::move_within_layer(gui_floating_window_controller* w, bool front)
{
	windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
	// Front goes before the first window of the same or a lower layer; back goes before the first
	// one of a lower layer.
	auto it = front ? std::find_if(windows.begin(), windows.end(),
	                               [w](gui_floating_window_controller* o) { return o->layer <= w->layer; })
	                : std::find_if(windows.begin(), windows.end(),
	                               [w](gui_floating_window_controller* o) { return o->layer < w->layer; });
	windows.insert(it, w);
}

void gui_floating_window_mgr::sync_child_order()
{
	// The barrier stands while a modal window is attached, right behind the last of them.
	gui_widget* barrier = desktop_->barrier();
	bool any_modal = false;
	for (gui_floating_window_controller* w : windows)
		any_modal = any_modal || (w->layer == modal_layer && w->frame->get_parent() == desktop_);
	// The barrier is attached or detached only when modal windows appear or all go, and gets the
	// desktop's bounds when attached.
	if (any_modal != (barrier->get_parent() == desktop_)) {
		barrier->set_parent(any_modal ? desktop_ : nullptr);
		if (any_modal)
			barrier->set_bounds(desktop_->bounds());
	}
	std::vector<gui_widget*> order;
	auto has = [&order](gui_widget* c) { return std::find(order.begin(), order.end(), c) != order.end(); };
	for (gui_floating_window_controller* w : windows) {
		if (w->frame->get_parent() != desktop_)
			continue;
		// The barrier is placed before the first attached window below the modal layer, or at the
		// end when there is none. The desktop's other children follow in their current order.
		if (any_modal && w->layer < modal_layer && !has(barrier))
			order.push_back(barrier);
		order.push_back(w->frame);
	}
	if (any_modal && !has(barrier))
		order.push_back(barrier);
	for (int i = 0; i < desktop_->count_children(); ++i)
		if (!has(desktop_->get_nth_child(i)))
			order.push_back(desktop_->get_nth_child(i));
	desktop_->swizzle_children(order);
}

void gui_floating_window_mgr::show(gui_floating_window_controller* w, gui_window_effect effect, float duration)
{
	// Progress is read before anything changes, so a window caught mid-hide comes back from where
	// it was.
	const float p = desktop_->get_window_xon_state(w->frame);
	move_within_layer(w, true);
	w->frame->set_opacity(1);
	if (w->frame->get_parent() != desktop_)
		w->frame->set_parent(desktop_);
	sync_child_order();
	w->visible = true;
	const double now = xtim.real_time;
	// Only the part left is timed. Example: p = 0.25 with duration 0.4 ends 0.3 later. With no
	// time left the record is dropped, and the now-opaque frame reads as fully in.
	const double end = now + (1 - p) * duration;
	if (end <= now)
		desktop_->xons.erase(w->frame);
	else
		desktop_->xons[w->frame] = gui_window_xon_info{now, end, p, 1.0f, effect};
	// Cancels a pending finalize_hide from an earlier hide.
	w->frame->timer_stop();
	desktop_->inval_repack(repack_self);
}

void gui_floating_window_mgr::hide(gui_floating_window_controller* w, gui_window_effect effect, float duration)
{
	const float p = desktop_->get_window_xon_state(w->frame);
	w->visible = false;
	const double now = xtim.real_time;
	// The time is scaled by how far the window is in, so hiding a window that is half in takes
	// half the duration.
	const double end = now + p * duration;
	if (end <= now) {
		desktop_->xons.erase(w->frame);
		finalize_hide(w);
		return;
	}
	desktop_->xons[w->frame] = gui_window_xon_info{now, end, p, 0.0f, effect};
	// The frame stays opaque and attached while it fades; the timer calls finalize_hide when the
	// fade ends.
	w->frame->set_interval(static_cast<float>(end - now));
	w->frame->timer_start();
}

void gui_floating_window_mgr::pass_focus_on(gui_floating_window_controller* leaving)
{
	if (!leaving->is_in_focus_chain())
		return;
	leaving->give_up_focus();
	// Focus goes to the frontmost other visible, attached window at or below the modal layer. When
	// there is none, focus goes nowhere.
	for (gui_floating_window_controller* w : windows)
		if (w != leaving && w->visible && w->layer <= modal_layer && w->get_parent_controller()) {
			w->content->try_take_focus();
			return;
		}
}

void gui_floating_window_mgr::finalize_hide(gui_floating_window_controller* w)
{
	pass_focus_on(w);
	// A hidden window goes to the back of its layer, behind the windows still shown.
	move_within_layer(w, false);
	if (w->get_parent_controller())
		internal_remove_child_widget_controller(w, true, nullptr);
	w->frame->set_opacity(0);
	w->frame->set_parent(nullptr);
	sync_child_order();
}

void gui_floating_window_mgr::bring_to_front(gui_floating_window_controller* w)
{
	// A window already first in the list, and so frontmost of all, needs no reordering.
	if (windows.empty() || windows.front() == w)
		return;
	move_within_layer(w, true);
	sync_child_order();
}

void gui_floating_window_mgr::pre_per_frame()
{
	// Clicks meet the barrier at the strength it is drawn with.
	desktop_->barrier()->set_opacity(desktop_->barrier_opacity());
}

// A window hidden by finalize_hide lost its parent controller and is attached again before it is
// shown.
void gui_floating_window_mgr::set_window_visible(gui_widget_controller* content, bool visible, gui_window_effect effect,
                                                 float duration)
{
	gui_floating_window_controller* w = find(content);
	if (!w)
		return;
	if (visible) {
		if (!w->get_parent_controller())
			internal_add_child_widget_controller(w, true, desktop_);
		show(w, effect, duration);
	} else {
		hide(w, effect, duration);
	}
}

bool gui_floating_window_mgr::window_is_visible(gui_widget_controller* content)
{
	gui_floating_window_controller* w = find(content);
	return w && w->visible;
}

void gui_floating_window_mgr::set_window_position(gui_widget_controller* content, const int* rect)
{
	if (gui_floating_window_controller* w = find(content)) {
		// The rectangle is read by the desktop's repack in free and centred modes. In desktop mode
		// repack overwrites it.
		std::copy(rect, rect + 4, w->rect);
		desktop_->inval_repack(repack_self);
	}
}

void gui_floating_window_mgr::set_window_positioning_mode(gui_widget_controller* content, gui_window_position_mode mode,
                                                          int monitor)
{
	if (gui_floating_window_controller* w = find(content)) {
		w->mode = mode;
		w->monitor = monitor;
		desktop_->inval_repack(repack_self);
	}
}

void gui_floating_window_mgr::ensure_bounds_fit_within_monitor(gui_widget_controller* content)
{
	gui_floating_window_controller* w = find(content);
	if (!w)
		return;
	const int* d = desktop_->bounds();
	int* r = w->rect;
	// Moves the rectangle back by its overhang. Example: desktop x 0..100 and r = -20..50 give dx
	// = 20. Only the stored rectangle changes; the frame takes it on the desktop's next repack.
	const int dx = std::max(0, d[0] - r[0]) - std::max(0, r[2] - d[2]);
	const int dy = std::max(0, d[1] - r[1]) - std::max(0, r[3] - d[3]);
	r[0] += dx, r[2] += dx, r[1] += dy, r[3] += dy;
}

// Clears colour to opaque black and clears depth each frame before the windows are drawn.
void gui_floating_window_mgr::bkgnd_erase_per_frame(const int*) { OGL_clear_color_and_depth(0, 0, 0, 1); }
