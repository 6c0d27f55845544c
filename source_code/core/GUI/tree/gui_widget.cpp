/*
 * Holds the widget tree: parent and child links, bounds, lazy layout, cached minimum sizes, hit
 * testing and the recursive draw. Attaching a widget also sets its command parent, so the focus
 * chain follows the tree unless a controller owns the widget. inval_repack sets dirty bits that
 * climb toward the root, and gui_repack_recursive later clears them from the top down, calling
 * repack wherever a widget's own bit is set. Drawing walks children last to first under nested
 * scissors, and can render a child offscreen for the parent to composite.
 */
#include "core/GUI/tree/gui_widget.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "core/GUI/tree/gui_decorator.h"
#include "core/GUI/tree/gui_redraw.h"
#include "core/OGL/draw/OGL_blend.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_matrix.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_framebuffer.h"
#include "core/platform/wmgr/wmgr_window.h"

namespace {
// Far off screen until the first gui_set_mouse_point call, so no box counts as hovered before
// then.
float s_mouse_x = -1e9f, s_mouse_y = -1e9f;

bool inside_closed(const int* b, float x, float y) { return !(x < b[0] || x > b[2] || y < b[1] || y > b[3]); }

// Bit 1 becomes 2 on the way up; 4 and 8 also ask the parent to lay out again.
int bits_for_parent(int bits)
{
	// For example, bits 4 give the parent 4|1 = 5, while bits 1 or 2 give it only 2.
	int up = 0;
	if (bits & (repack_self | repack_child))
		up |= repack_child;
	if (bits & repack_min_width)
		up |= repack_min_width | repack_self;
	if (bits & repack_min_height)
		up |= repack_min_height | repack_self;
	return up;
}

void set_scissor(OGL_draw_context* ctx, const int* s)
{
	ctx->set_scissors_mv(static_cast<float>(s[0]), static_cast<float>(s[1]),
	                     static_cast<float>(std::max(0, s[2] - s[0])), static_cast<float>(std::max(0, s[3] - s[1])));
}
}  // namespace

void gui_set_mouse_point(float x, float y) { s_mouse_x = x, s_mouse_y = y; }
void gui_get_mouse_point(float* x, float* y) { *x = s_mouse_x, *y = s_mouse_y; }
bool gui_is_mouse_in_box(const int* r)
{
	return r[0] <= s_mouse_x && s_mouse_x < r[2] && r[1] <= s_mouse_y && s_mouse_y < r[3];
}

gui_widget::gui_widget(gui_widget* parent, gui_widget_flags flags) : gui_widget(-1, parent, flags) {}

gui_widget::gui_widget(int id, gui_widget* parent, gui_widget_flags flags) : flags_(flags), id_(id)
{
	// Attaching here runs the parent's child_added before any derived constructor of this widget
	// has run.
	if (parent)
		set_parent(parent);
}

void (*gui_widget::s_widget_dying_hook)(gui_widget*) = nullptr;

gui_widget::~gui_widget()
{
	if (s_widget_dying_hook)
		s_widget_dying_hook(this);
	set_parent(nullptr);
	for (gui_decorator* d : decorators_)
		delete d;
	decorators_.clear();
	std::vector<gui_widget*> kids;
	// The list is swapped out and each child's parent_ is cleared before deletion, so a dying
	// child's set_parent(nullptr) finds no parent and leaves this widget's list alone during the
	// loop.
	kids.swap(children_);
	for (gui_widget* k : kids) {
		k->parent_ = nullptr;
		delete k;
	}
}

void gui_widget::debug_get_all_children(std::vector<gui_commander*>& out)
{
	for (gui_widget* c : children_) {
		if (c->owning_commander_)
			out.push_back(c->owning_commander_);
		else
			out.push_back(c);
	}
}

gui_widget* gui_widget::find_by_id(int id)
{
	if (id_ == id)
		return this;
	for (gui_widget* c : children_)
		if (gui_widget* f = c->find_by_id(id))
			return f;
	return nullptr;
}

std::string gui_widget::debug_name()
{
	char buf[256];
	std::snprintf(buf, sizeof buf, "Widget class %s:%d-%p", typeid(*this).name(), id_, static_cast<void*>(this));
	return buf;
}

void gui_widget::set_parent(gui_widget* parent) { attach(parent, false); }
void gui_widget::set_parent_front(gui_widget* parent) { attach(parent, true); }

// The command parent is set before unlinking, so the old parent's focus link is dropped while it
// still points here. A widget owned by a controller keeps that commander as its command parent.
void gui_widget::attach(gui_widget* parent, bool front)
{
	set_command_parent(owning_commander_ ? owning_commander_ : parent);
	if (parent_) {
		gui_widget* old = parent_;
		old->children_.erase(std::remove(old->children_.begin(), old->children_.end(), this), old->children_.end());
		parent_ = nullptr;
		old->child_removed(this);
		old->inval_repack(repack_self | repack_min_width | repack_min_height);
	}
	if (!parent)
		return;
	parent_ = parent;
	// A child inserted at the front is first in the list, so the draw loop, which runs last to
	// first, draws it on top, and hit testing visits it first.
	if (front)
		parent->children_.insert(parent->children_.begin(), this);
	else
		parent->children_.push_back(this);
	parent->child_added(this);
	// A child that still has layout pending pushes every bit to its new parent; otherwise the
	// parent needs only its own layout and minimum sizes redone.
	if (repack_ & (repack_self | repack_child))
		parent->inval_repack(repack_all);
	else
		parent->inval_repack(repack_self | repack_min_width | repack_min_height);
}

void gui_widget::swizzle_children(const std::vector<gui_widget*>& order) { children_ = order; }

gui_widget* gui_widget::get_nth_child(int n) const
{
	return n < 0 || n >= static_cast<int>(children_.size()) ? nullptr : children_[n];
}

void gui_widget::tab_order_children(std::vector<gui_widget*>& out) { out = children_; }

bool gui_widget::is_in_tree(const gui_widget* root) const
{
	for (const gui_widget* w = this; w; w = w->parent_)
		if (w == root)
			return true;
	return false;
}

gui_widget_controller* gui_widget::get_owning_controller() const
{
	for (const gui_widget* w = this; w; w = w->parent_)
		if (w->owning_controller_)
			return w->owning_controller_;
	return nullptr;
}

gui_commander* gui_widget::get_owning_commander() const
{
	for (const gui_widget* w = this; w; w = w->parent_)
		if (w->owning_commander_)
			return w->owning_commander_;
	return nullptr;
}

void gui_widget::set_owning_controller(gui_widget_controller* c, gui_commander* as_commander)
{
	owning_controller_ = c;
	owning_commander_ = c ? as_commander : nullptr;
	if (c)
		set_command_parent(as_commander);
}

void gui_widget::get_bounds(int* out) const { std::copy(bounds_, bounds_ + 4, out); }

void gui_widget::set_bounds(int l, int b, int r, int t)
{
	const int rect[4] = {l, b, r, t};
	set_bounds(rect);
}

void gui_widget::set_bounds(const int* r)
{
	if (std::equal(r, r + 4, bounds_))
		return;
	const int old_w = bounds_[2] - bounds_[0], old_h = bounds_[3] - bounds_[1];
	const int w = r[2] - r[0], h = r[3] - r[1];
	// A pure move shifts every child by the same offset without asking for layout or a redraw. For
	// example, (0,0,100,50) moved to (10,0,110,50) shifts each child 10 to the right.
	if (w == old_w && h == old_h) {
		const int dx = r[0] - bounds_[0], dy = r[1] - bounds_[1];
		std::copy(r, r + 4, bounds_);
		for (gui_widget* c : children_)
			c->set_bounds(c->bounds_[0] + dx, c->bounds_[1] + dy, c->bounds_[2] + dx, c->bounds_[3] + dy);
		return;
	}
	// A size change needs layout. A new width also makes the cached minimum height stale, unless
	// it is already dirty or was computed for this width.
	inval_repack(repack_self);
	if (w != old_w && !(repack_ & repack_min_height) && w != cached_min_h_width_)
		inval_repack(repack_min_height);
	std::copy(r, r + 4, bounds_);
}

void gui_widget::inval_repack(gui_repack_bits bits_in)
{
	gui_redraw_next_frame();
	int bits = bits_in;
	for (gui_widget* w = this; w;) {
		// Climbing stops at the first widget that already has every bit, since its ancestors were
		// marked along with it. For example, repack_self on a clean child sets 1 there and 2 on
		// each ancestor up to the first one that already has 2.
		const int fresh = bits & ~w->repack_;
		if (!fresh)
			return;
		w->repack_ |= fresh;
		bits = bits_for_parent(fresh);
		w = w->parent_;
	}
}

void gui_widget::get_minimum_width(int& w)
{
	if (repack_ & repack_min_width) {
		repack_ &= ~repack_min_width;
		int v = 0;
		minimum_width(v);
		cached_min_w_ = v;
	}
	w = cached_min_w_;
}

void gui_widget::get_minimum_height(int width, int& h)
{
	// A height kept for another width is no answer: wrapped text asked at the window's minimum
	// width would keep that many lines at any width, leaving gaps under it.
	if ((repack_ & repack_min_height) || width != cached_min_h_width_) {
		repack_ &= ~repack_min_height;
		int v = 0;
		minimum_height(width, v);
		cached_min_h_ = v;
		cached_min_h_width_ = width;
	}
	h = cached_min_h_;
}

float gui_widget::get_opacity() const
{
	float o = 1.0f;
	for (const gui_widget* w = this; w; w = w->parent_)
		o *= w->opacity_;
	return o;
}

bool gui_widget::get_visible_bounds(int* out) { return seen_bounds(out, false); }

bool gui_widget::get_navigable_bounds(int* out) { return seen_bounds(out, true); }

// Visible only if every ancestor shows the widget and is itself visible; the result is the bounds
// clipped by each ancestor in turn. For navigation, a parent that is a focus subspace does not
// clip, so children scrolled out of it still count.
bool gui_widget::seen_bounds(int* out, bool through_scrollers)
{
	if (opacity_ <= 0)
		return false;
	if (!parent_) {
		get_bounds(out);
		return !gui_rect_empty(out);
	}
	int pv[4];
	if (!parent_->shows_child(this) || !parent_->seen_bounds(pv, through_scrollers))
		return false;
	if (through_scrollers && parent_->is_focus_subspace())
		get_bounds(out);
	else
		gui_rect_intersect(bounds_, pv, out);
	return !gui_rect_empty(out);
}

bool gui_widget::is_hovered()
{
	int v[4];
	return get_visible_bounds(v) && gui_is_mouse_in_box(v);
}

gui_event_result gui_widget::get_help_tip(float, float, std::string* tip)
{
	if (help_tip_.empty())
		return gui_pass_it_up;
	*tip = help_tip_;
	return gui_ate_it;
}

// Collects every widget under the point whose opacity is above 0. Each widget is pushed after its
// children, so the deepest come first. A child that took part and blocks clicks stops the later
// children, which draw beneath it. Returns how many widgets were added.
int gui_widget::get_all_click_eligible_widgets_recursive(float x, float y, int button, int clicks,
                                                         std::vector<gui_widget*>& out)
{
	if (opacity_ <= 0 || !inside_closed(bounds_, x, y))
		return 0;
	int sum = 0;
	for (size_t i = 0; i < children_.size(); ++i) {
		gui_widget* c = children_[i];
		const int n = c->get_all_click_eligible_widgets_recursive(x, y, button, clicks, out);
		sum += n;
		if (n && c->has_flag(gui_widget_blocks_clicks))
			break;
	}
	out.push_back(this);
	return sum + 1;
}

// Children are tried in list order before this widget; a hidden widget, or one not under the
// point, returns null without asking its children.
gui_widget* gui_widget::try_cursor_recursive(float x, float y, mouse_cursor_type* cursor)
{
	if (opacity_ <= 0 || !inside_closed(bounds_, x, y))
		return nullptr;
	for (gui_widget* c : children_)
		if (gui_widget* w = c->try_cursor_recursive(x, y, cursor))
			return w;
	return cursor_adjust(x, y, cursor) == gui_ate_it ? this : nullptr;
}

void gui_widget::debug_dump(int indent)
{
	std::fprintf(stderr, "%*sWidget %s (%p; %d,%d to %d,%d) vis=%.1f, %zd children.\n", indent, "",
	             debug_name().c_str(), static_cast<void*>(this), bounds_[0], bounds_[1], bounds_[2], bounds_[3],
	             opacity_, children_.size());
	for (size_t i = 0; i < children_.size(); ++i) {
		gui_widget* c = children_[i];
		if (c->opacity_ <= 0 || gui_rect_empty(c->bounds_))
			std::fprintf(stderr, "%*s  child %zu (hidden; %s %p)\n", indent, "", i, c->debug_name().c_str(),
			             static_cast<void*>(c));
		else
			c->debug_dump(indent + 2);
	}
}

// Null bounds keep the current bounds, as they do for children already placed by their parent's
// repack. The own bit is cleared before repack, so an invalidation raised during repack stays
// pending.
void gui_repack_recursive(gui_widget* w, const int* bounds)
{
	if (bounds)
		w->set_bounds(bounds);
	if (w->repack_bits() & repack_self) {
		w->clear_repack_bits(repack_self);
		w->repack();
	}
	// The child bit is cleared only when no child is still dirty after its pass, so work raised
	// during the pass waits for the next one.
	if (w->repack_bits() & repack_child) {
		bool dirty = false;
		for (int i = 0; i < w->count_children(); ++i) {
			gui_widget* c = w->get_nth_child(i);
			gui_repack_recursive(c, nullptr);
			if (c->repack_bits() & (repack_self | repack_child))
				dirty = true;
		}
		if (!dirty)
			w->clear_repack_bits(repack_child);
	}
}

namespace {
void draw_child_offscreen(OGL_draw_context* ctx, gui_widget* parent, int index, gui_widget* child, float a,
                          const int* clip, const int* own_scissor)
{
	int cb[4];
	child->get_bounds(cb);
	const float scale = wmgr_get_backing_scale();
	// Pixel size is the child's bounds times the backing scale, at least 1 by 1; for example, a
	// 100 by 40 child at scale 2 gets 200 by 80.
	const int pw = std::max(1, static_cast<int>((cb[2] - cb[0]) * scale));
	const int ph = std::max(1, static_cast<int>((cb[3] - cb[1]) * scale));
	ctx->stop_using_ctx();
	OGL_framebuffer* fbo = gui_borrow_fbo(pw, ph, fbo_purpose_composite);
	// With no framebuffer available, the child is drawn directly, so it still shows but is not
	// composited.
	if (!fbo) {
		ctx->start_using_ctx();
		gui_draw_loop_recursive(ctx, child, a, clip, own_scissor);
		return;
	}
	fbo->set_render_size(pw, ph, fbo_color_depth);
	OGL_push_blend_func();
	// Drawn as usual, the picture comes out premultiplied (alpha accumulates separately);
	// premultiplied blending here would add text's colour over its whole glyph boxes.
	OGL_set_blend_func(ogl_blend_texture);
	OGL_set_blend_mode(ogl_blend_normal);
	int viewport[4];
	OGL_get_viewport(viewport);
	fbo->begin_render();
	OGL_clear_color_and_depth(0, 0, 0, 0);
	OGL_Viewport(0, 0, pw, ph);
	OGL_MatrixMode(0x1701);  // GL_PROJECTION
	OGL_PushMatrix();
	OGL_LoadIdentity();
	// The projection maps the child's bounds onto the whole framebuffer, so the child draws in its
	// usual coordinates.
	OGL_Ortho(cb[0], cb[2], cb[1], cb[3], -1, 1);
	OGL_MatrixMode(0x1700);  // GL_MODELVIEW
	ctx->start_using_ctx();
	set_scissor(ctx, own_scissor);
	gui_draw_loop_recursive(ctx, child, a, cb, cb);
	ctx->stop_using_ctx();
	OGL_MatrixMode(0x1701);
	OGL_PopMatrix();
	OGL_MatrixMode(0x1700);
	fbo->end_render();
	OGL_depth_off();
	OGL_pop_blend_func();
	OGL_Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	const float uv[4] = {0, 0, 1, 1};
	ctx->start_using_ctx();
	set_scissor(ctx, own_scissor);
	parent->do_composite_child(index, child, fbo, uv, cb);
	gui_return_fbo(fbo);
}
}  // namespace

// Per widget, draws the before-decorators, the widget, its children from last to first, and then
// the after-decorators. The caller's scissor is restored at the end, so siblings are not clipped
// by this widget.
void gui_draw_loop_recursive(OGL_draw_context* ctx, gui_widget* w, float alpha, const int* visible, const int* scissor)
{
	if (w->own_opacity() <= 0)
		return;
	int clip[4];
	gui_rect_intersect(w->bounds(), visible, clip);
	// Outside the visible area, only the caller's scissor is set back and nothing is drawn.
	if (gui_rect_empty(clip)) {
		set_scissor(ctx, scissor);
		return;
	}
	int own_scissor[4];
	std::copy(scissor, scissor + 4, own_scissor);
	if (w->has_flag(gui_widget_clips))
		gui_rect_intersect(scissor, w->bounds(), own_scissor);
	set_scissor(ctx, own_scissor);
	const float a = w->own_opacity() * alpha;
	int b[4];
	w->get_bounds(b);
	for (gui_decorator* d : w->decorators())
		d->draw_before(ctx, a, b, clip);
	w->draw(ctx, b, clip);
	for (int i = w->count_children() - 1; i >= 0; --i) {
		gui_widget* c = w->get_nth_child(i);
		// Modes come from want_composite_child: 0 skips the child, 2 draws it offscreen, 3 wraps
		// the normal draw in pre and post calls, and any other value draws normally. Without the
		// composites flag, every child draws normally.
		int mode = 1;
		if (w->has_flag(gui_widget_composites))
			mode = w->want_composite_child(i, c, c->bounds());
		if (mode == 0)
			continue;
		if (mode == 2) {
			draw_child_offscreen(ctx, w, i, c, a, clip, own_scissor);
			// The offscreen pass changes the scissor, so it is set back before the next child.
			set_scissor(ctx, own_scissor);
			continue;
		}
		if (mode == 3)
			w->pre_composite_child(ctx, i, c, c->bounds());
		gui_draw_loop_recursive(ctx, c, a, clip, own_scissor);
		if (mode == 3)
			w->post_composite_child(ctx, i, c, c->bounds());
		if (w->has_flag(gui_widget_flush_per_child))
			ctx->flush_layers_if_needed();
	}
	for (gui_decorator* d : w->decorators())
		d->draw_after(ctx, a, b, clip);
	set_scissor(ctx, scissor);
}
