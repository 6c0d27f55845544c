/*
 * Controllers form a tree under one static root controller; each owns its child controllers, one
 * root widget and, for each id, a list of postcards for the values it publishes. Each frame,
 * begin_widgets_per_frame runs the timers and the bindings, then a pre-frame walk that polls the
 * controllers' values and pushes changes, then repacks the root widget. monitor_widgets_per_frame
 * erases and draws. end_widgets_per_frame runs the post-frame walk and, unless garbage collection
 * is disabled, runs deferred work, purges caches and deletes queued controllers. Activation
 * handlers run down a subtree when it joins or leaves the root's tree, or when the root changes.
 */
#include "core/GUI/control/gui_widget_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/event/gui_focus_map.h"
#include "core/GUI/event/gui_timer.h"
#include "core/GUI/tree/gui_redraw.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_framebuffer.h"
#include "core/OGL/gl/OGL_resource.h"

// The only controller whose tree is activated, walked and drawn each frame.
gui_widget_controller* gui_widget_controller::s_root_controller = nullptr;
// Controllers passed to schedule_delete, deleted front first at the end of a frame.
std::vector<gui_widget_controller*> gui_widget_controller::s_delete_worklist;
int gui_widget_controller::s_garbage_collection_disabled_count = 0;
// While true, begin_widgets_per_frame skips the timers.
bool gui_widget_controller::running_gui_in_hacked_mode = false;

namespace {
std::vector<gui_defer*> s_deferred;

// Text changes are detected by hash alone, so two texts with equal hashes are not told apart.
size_t text_hash(const std::string& s) { return std::hash<std::string>()(s); }

// NaN counts as always different, so a provider that reports NaN pushes every frame.
bool differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

// Plain-function trampolines that take the controller as void*, so the focus map handler can call
// the controller's overridable focus hooks.
void add_focus_targets(void* c, gui_focus_map& m)
{
	static_cast<gui_widget_controller*>(c)->add_explicit_focus_targets(m);
}
void edit_before_linking(void* c, gui_focus_map& m)
{
	static_cast<gui_widget_controller*>(c)->edit_focus_targets_before_linking(m);
}
void edit_after_linking(void* c, gui_focus_map& m)
{
	static_cast<gui_widget_controller*>(c)->edit_focus_targets_after_linking(m);
}
}  // namespace

gui_widget_controller::gui_widget_controller(const std::string& name) : name_(name) {}

gui_widget_controller::~gui_widget_controller()
{
	// Clearing the static root and removing this controller from the worklist keep the frame code
	// and the end-of-frame deletion from reaching it after it is freed.
	if (s_root_controller == this)
		s_root_controller = nullptr;
	s_delete_worklist.erase(std::remove(s_delete_worklist.begin(), s_delete_worklist.end(), this),
	                        s_delete_worklist.end());
	if (parent_)
		parent_->remove_dying_child_widget_controller(this);
	std::vector<gui_widget_controller*> kids;
	// Swapping empties children_ first, and each child's parent_ is cleared before its delete, so
	// no child destructor calls back into the list being iterated.
	kids.swap(children_);
	for (gui_widget_controller* k : kids) {
		k->parent_ = nullptr;
		delete k;
	}
	// The root widget is owned by this controller and deleted here.
	delete root_widget_;
	root_widget_ = nullptr;
	for (auto* list : {&control_push_, &text_push_})
		for (push_entry& e : *list)
			for (UTL_postcard* p : e.subscribers)
				delete p;
}

void gui_widget_controller::debug_get_all_children(std::vector<gui_commander*>& out)
{
	if (root_widget_)
		out.push_back(root_widget_);
}

int gui_widget_controller::handle_keyboard_input(int, int vkey, int flags)
{
	// Only key 9 is handled, and only at the navigation root; key-up also returns 1, so the whole
	// key press is consumed, but only key-down moves focus.
	if (vkey != 9 || !is_navigation_root())
		return 0;
	if (flags & gui_key_down)
		gui_tab_std_nav_handler((flags & gui_key_shift) != 0, root_widget_);
	return 1;
}

int gui_widget_controller::handle_controller_input(controller_button button, int flags)
{
	// Buttons outside cb_left through cb_down return 0 and are left for other handlers.
	if (button < cb_left || button > cb_down || !is_navigation_root())
		return 0;
	return gui_focus_map_std_nav_handler(button, flags, this, root_widget_, get_default_focus_target(),
	                                     add_focus_targets, edit_before_linking, edit_after_linking);
}

gui_widget* gui_widget_controller::find_by_id(int id) { return root_widget_ ? root_widget_->find_by_id(id) : nullptr; }
void gui_widget_controller::show_by_id(int id) { set_opacity_by_id(id, 1); }
void gui_widget_controller::hide_by_id(int id) { set_opacity_by_id(id, 0); }
// An id that is not found is ignored; opacity 1 shows the widget and 0 hides it.
void gui_widget_controller::set_opacity_by_id(int id, float o)
{
	if (gui_widget* w = find_by_id(id))
		w->set_opacity(o);
}

// Clears to transparent black every frame unless a subclass overrides it.
void gui_widget_controller::bkgnd_erase_per_frame(const int*) { OGL_clear_color_and_depth(0, 0, 0, 0); }

// One entry per id; a new entry starts with the hash of an empty text, so the first poll sends
// only if the text then hashes differently.
void gui_widget_controller::text_subscribe(int id, UTL_listener* l, long msg, long param)
{
	auto it = std::find_if(text_push_.begin(), text_push_.end(), [id](const push_entry& e) { return e.id == id; });
	if (it == text_push_.end()) {
		text_push_.push_back(push_entry{id, 0, text_hash(std::string()), {}});
		it = text_push_.end() - 1;
	}
	it->subscribers.push_back(new UTL_postcard(l, msg, param));
}

void gui_widget_controller::control_subscribe(int id, UTL_listener* l, long msg, long param)
{
	auto it =
	    std::find_if(control_push_.begin(), control_push_.end(), [id](const push_entry& e) { return e.id == id; });
	if (it == control_push_.end()) {
		// The value starts at 0, so the first poll sends only if the value is then non-zero or
		// NaN.
		control_push_.push_back(push_entry{id, 0, 0, {}});
		it = control_push_.end() - 1;
	}
	it->subscribers.push_back(new UTL_postcard(l, msg, param));
}

// Records v as already pushed for that id, so the next poll sends only if get_control_value then
// reports something other than v; if nobody subscribed to id, nothing happens.
void gui_widget_controller::set_control_value(int id, float v)
{
	for (push_entry& e : control_push_)
		if (e.id == id)
			e.value = v;
}

// Requests a redraw and then sends every live postcard; iterating a copy keeps the loop valid if
// the list changes during a send.
void gui_widget_controller::send_and_prune(push_entry& e)
{
	gui_redraw_next_frame();
	// A postcard may outlive its listener; it is dropped when found dead.
	std::vector<UTL_postcard*> cards = e.subscribers;
	for (UTL_postcard* p : cards)
		if (!p->dead())
			p->send();
	// Dead postcards are deleted and removed from the list in one pass.
	auto dead = std::remove_if(e.subscribers.begin(), e.subscribers.end(), [](UTL_postcard* p) {
		if (!p->dead())
			return false;
		delete p;
		return true;
	});
	e.subscribers.erase(dead, e.subscribers.end());
}

void gui_widget_controller::poll_and_push_providers()
{
	for (size_t i = 0; i < control_push_.size();) {
		push_entry& e = control_push_[i];
		// A control entry is checked for emptiness before it is polled, so one emptied by pruning
		// on this frame is dropped on the next frame.
		if (e.subscribers.empty()) {
			control_push_.erase(control_push_.begin() + i);
			continue;
		}
		const float v = get_control_value(e.id);
		if (differs(v, e.value)) {
			e.value = v;
			send_and_prune(control_push_[i]);
		}
		++i;
	}
	// Text entries are checked for emptiness after the send, so one that this frame's pruning
	// empties is dropped at once.
	for (size_t i = 0; i < text_push_.size();) {
		std::string t;
		get_text(text_push_[i].id, t);
		const size_t h = text_hash(t);
		if (h != text_push_[i].hash) {
			text_push_[i].hash = h;
			send_and_prune(text_push_[i]);
		}
		if (text_push_[i].subscribers.empty()) {
			text_push_.erase(text_push_.begin() + i);
			continue;
		}
		++i;
	}
}

void gui_widget_controller::set_this_as_my_root_widget(gui_widget* w)
{
	// The old root's parent is kept so the new root hangs where the old one did.
	gui_widget* hang = nullptr;
	if (root_widget_) {
		hang = root_widget_->get_parent();
		delete root_widget_;
	}
	root_widget_ = w;
	if (!w)
		return;
	// From here on the controller owns w.
	w->set_owning_controller(this, this);
	if (hang)
		w->set_parent(hang);
	// Latent focus moves to the default target unless that target is the controller itself.
	gui_commander* target = get_default_focus_target();
	if (target != this)
		set_latent_focus_to(target);
}

void gui_widget_controller::remove_dying_child_widget_controller(gui_widget_controller* child)
{
	children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
	child->parent_ = nullptr;
}

// will_be_deleted runs at once; the delete waits for end_widgets_per_frame, and a direct delete
// before then removes the entry from the worklist.
void gui_widget_controller::schedule_delete()
{
	will_be_deleted();
	s_delete_worklist.push_back(this);
}

// True when this controller or any of its ancestors is the root; only then do activation walks
// reach it.
bool gui_widget_controller::is_under_root_controller() const
{
	for (const gui_widget_controller* c = this; c; c = c->parent_)
		if (c == s_root_controller)
			return true;
	return false;
}

// Pre-order walk: a parent's handler runs before its children's, for both activation and
// deactivation.
void gui_widget_controller::walk_activation(bool become_active, bool flag)
{
	if (become_active)
		will_become_active(flag);
	else
		did_become_inactive(flag);
	// Handlers may add or remove controllers; a child that left the live list is skipped.
	std::vector<gui_widget_controller*> kids = children_;
	for (gui_widget_controller* k : kids)
		if (std::find(children_.begin(), children_.end(), k) != children_.end())
			k->walk_activation(become_active, flag);
}

// The pre pass runs the pre-frame hook and then polls providers; the post pass runs only the
// post-frame hook; in both, a parent goes before its children.
void gui_widget_controller::walk_frame(bool pre)
{
	if (pre) {
		pre_per_frame();
		poll_and_push_providers();
	} else {
		post_per_frame();
	}
	std::vector<gui_widget_controller*> kids = children_;
	for (gui_widget_controller* k : kids)
		if (std::find(children_.begin(), children_.end(), k) != children_.end())
			k->walk_frame(pre);
}

void gui_widget_controller::internal_add_child_widget_controller(gui_widget_controller* child, bool flag,
                                                                 gui_commander* command_parent)
{
	// The child is linked in before it is activated, and it is activated only when this subtree is
	// live under the root.
	child->parent_ = this;
	children_.push_back(child);
	child->set_command_parent(command_parent);
	if (is_under_root_controller())
		child->walk_activation(true, flag);
}

void gui_widget_controller::internal_remove_child_widget_controller(gui_widget_controller* child, bool flag,
                                                                    gui_widget* widget)
{
	// The event dispatcher is told about the detach before the deactivation handlers run.
	if (child->root_widget_)
		gui_event_dispatcher::widget_is_detaching(child->root_widget_);
	if (is_under_root_controller())
		child->walk_activation(false, flag);
	child->parent_ = nullptr;
	// The command parent is cleared only when a widget is passed.
	if (widget)
		child->set_command_parent(nullptr);
	// The child is not deleted; it stays with the caller.
	children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// tight_loop_enter skips deactivating the old root and tight_loop_exit skips activating the new
// one, so a modal loop can swap roots and swap them back without either being walked; any other
// state does both. Setting the current root again does nothing.
void gui_widget_controller::set_root_controller(gui_widget_controller* c, gui_tight_loop_state state)
{
	if (c == s_root_controller)
		return;
	if (state != tight_loop_enter && s_root_controller)
		s_root_controller->walk_activation(false, true);
	gui_commander::set_root(c);
	s_root_controller = c;
	gui_redraw_next_frame();
	if (state != tight_loop_exit && c)
		c->walk_activation(true, true);
}

void gui_widget_controller::begin_widgets_per_frame(const int* bounds)
{
	// Timers wait while a modal GUI-only frame runs.
	if (!running_gui_in_hacked_mode)
		gui_timer::timers_per_frame();
	// The frame is marked even when there is no root.
	gui_mark_frame();
	if (!s_root_controller)
		return;
	// Bindings are checked before the controllers' pre-frame hooks and polling.
	abstract_2_way_binding_provider::update_2_way_bindings_per_frame();
	s_root_controller->walk_frame(true);
	// A pre-frame handler may have switched or removed the root controller.
	if (s_root_controller && s_root_controller->root_widget_)
		gui_repack_recursive(s_root_controller->root_widget_, bounds);
}

void gui_widget_controller::monitor_widgets_per_frame(const int* bounds, const int* scissor)
{
	if (!s_root_controller)
		return;
	// The root erases the whole bounds before its tree is drawn.
	s_root_controller->bkgnd_erase_per_frame(bounds);
	gui_event_dispatcher::draw_loop(s_root_controller->root_widget_, bounds, scissor, true);
}

void gui_widget_controller::end_widgets_per_frame()
{
	if (s_root_controller)
		s_root_controller->walk_frame(false);
	// With collection disabled, deferred work, purges and queued deletions all wait for a later
	// frame; the post-frame walk still runs.
	if (garbage_collection_disabled())
		return;
	gui_defer::do_all_deferred_work();
	gui_purge_unused();
	gui_clean_fbo_cache_per_frame();
	// Deleting one may schedule or delete others; take them one at a time in order.
	while (!s_delete_worklist.empty()) {
		// Each entry is removed before its delete, so the destructor's own removal finds nothing,
		// and deletions queued in the meantime are taken in order.
		gui_widget_controller* c = s_delete_worklist.front();
		s_delete_worklist.erase(s_delete_worklist.begin());
		delete c;
	}
}

void gui_widget_controller::debug_dump()
{
	std::fprintf(stderr, "Controller %s, %zu children\n", name_.c_str(), children_.size());
	if (root_widget_)
		root_widget_->debug_dump(2);
	for (gui_widget_controller* k : children_)
		k->debug_dump();
}

void gui_layout_widget_controller::add_sub_widget_controller(int placeholder_id, gui_widget_controller* child)
{
	// If the placeholder is not found, the child is not added and stays with the caller.
	gui_widget* ph = get_root_widget() ? get_root_widget()->find_by_id(placeholder_id) : nullptr;
	if (!ph)
		return;
	internal_add_child_widget_controller(child, true, ph);
	// set_parent_front places the child's root widget under the placeholder; a child without a
	// root widget is still added as a controller.
	if (child->get_root_widget())
		child->get_root_widget()->set_parent_front(ph);
}

void gui_layout_widget_controller::remove_sub_widget_controller(int placeholder_id, gui_widget_controller* child)
{
	gui_widget* ph = get_root_widget() ? get_root_widget()->find_by_id(placeholder_id) : nullptr;
	// The child's root widget is detached even when the placeholder is not found; the child itself
	// is not deleted.
	if (child->get_root_widget())
		child->get_root_widget()->set_parent(nullptr);
	if (child->get_parent_controller())
		internal_remove_child_widget_controller(child, true, ph);
}

void gui_defer::queue(gui_defer* work) { s_deferred.push_back(work); }

void gui_defer::do_all_deferred_work()
{
	// Swapping takes this frame's batch, so work queued while it runs waits for the next call;
	// each item runs and is then released.
	std::vector<gui_defer*> work;
	work.swap(s_deferred);
	for (gui_defer* w : work) {
		w->run();
		w->release();
	}
}
