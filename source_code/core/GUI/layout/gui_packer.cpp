/*
 * Lays children out in child order, each against the side recorded when it was added, shrinking
 * the free area as it goes. The side list is kept parallel to the children by child_added and
 * child_removed. repack and both minimum methods read it by index, and a child with no recorded
 * side fills. The minima walk the children backward, from the innermost child outward, and a
 * background image puts a floor under both.
 */
#include "core/GUI/layout/gui_packer.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/layout/gui_fit.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_resource.h"

gui_packer::gui_packer(const std::string& background, bkgnd_mode_t mode, gui_widget* parent,
                       const std::string& second_res)
    : gui_widget(parent, gui_widget_no_flags), bkgnd_(background), mode_(mode), second_res_(second_res)
{
}

void gui_packer::set_margins(int h, int v)
{
	h_margin_ = h, v_margin_ = v;
	// Margins change every placement, so everything is repacked.
	inval_repack(repack_all);
}

void gui_packer::child_added(gui_widget* child)
{
	// A child attached at the front takes the first slot, so the sides stay in child order.
	const bool front = !children_.empty() && children_.front() == child && children_.size() > 1;
	// The side is whatever set_cur_pack_position set last, so callers set it before adding each
	// child.
	sides_.insert(front ? sides_.begin() : sides_.end(), cur_side_);
	side_owners_.insert(front ? side_owners_.begin() : side_owners_.end(), child);
}

void gui_packer::child_removed(gui_widget* child)
{
	// Removal searches by owner, because the child's index may have shifted since it was added.
	for (size_t i = 0; i < side_owners_.size(); ++i)
		if (side_owners_[i] == child) {
			side_owners_.erase(side_owners_.begin() + i);
			sides_.erase(sides_.begin() + i);
			return;
		}
}

void gui_packer::tab_order_children(std::vector<gui_widget*>& out)
{
	out = children_;
	// Sorting is by top edge descending, then left edge ascending. stable_sort keeps child order
	// for ties.
	std::stable_sort(out.begin(), out.end(), [](const gui_widget* a, const gui_widget* b) {
		if (a->bounds()[3] != b->bounds()[3])
			return a->bounds()[3] > b->bounds()[3];
		return a->bounds()[0] < b->bounds()[0];
	});
}

void gui_packer::background_size(int* w, int* h)
{
	*w = *h = 0;
	// No name, or no loaded image, means no size floor.
	if (bkgnd_.empty() || !gui_image_available(bkgnd_))
		return;
	*w = gui_resource_x(bkgnd_);
	*h = gui_resource_y(bkgnd_);
}

void gui_packer::repack()
{
	// How each side fits its child into the free area: its minimum across the side, the whole
	// free run along it; a centred child at its minimum both ways; a filling one takes it all.
	static const gui_fit fits[6][2] = {
	    {gui_fit::minimum(0), gui_fit::filled()},      // left
	    {gui_fit::filled(), gui_fit::minimum(0)},      // bottom
	    {gui_fit::minimum(1), gui_fit::filled()},      // right
	    {gui_fit::filled(), gui_fit::minimum(1)},      // top
	    {gui_fit::minimum(0.5f), gui_fit::minimum(0.5f)},  // center
	    {gui_fit::filled(), gui_fit::filled()},        // fill
	};
	int free_area[4] = {bounds()[0] + h_margin_, bounds()[1] + v_margin_, bounds()[2] - h_margin_,
	                    bounds()[3] - v_margin_};
	std::vector<gui_widget*> kids = children_;
	for (size_t i = 0; i < kids.size(); ++i) {
		// A child with no recorded side falls back to fill.
		const side_t s = i < sides_.size() ? sides_[i] : side_fill;
		int r[4];
		gui_fit_rect(kids[i], free_area, fits[s][0], fits[s][1], r);
		kids[i]->set_bounds(r);
		// A side child takes its strip out of the free area.
		switch (s) {
		// For example, with bounds 0..200 and margin 5, a left child of minimum width 40 gets
		// 5..45, and the free area then starts at 50.
		case side_left: free_area[0] = r[2] + h_margin_; break;
		case side_right: free_area[2] = r[0] - h_margin_; break;
		case side_bottom: free_area[1] = r[3] + v_margin_; break;
		case side_top: free_area[3] = r[1] - v_margin_; break;
		default: break;
		}
	}
}

void gui_packer::minimum_width(int& out)
{
	int run = 0;
	// The walk goes from the innermost child outward. A top or bottom child spans what lies inside
	// it, so it takes the max; any other side adds its width plus a margin.
	for (int i = count_children() - 1; i >= 0; --i) {
		const side_t s = i < static_cast<int>(sides_.size()) ? sides_[i] : side_fill;
		int w = 0;
		children_[i]->get_minimum_width(w);
		if (s == side_top || s == side_bottom)
			run = std::max(run, w);
		else
			run += h_margin_ + w;
	}
	// This adds the margin on the far side.
	run += h_margin_;
	int iw = 0, ih = 0;
	background_size(&iw, &ih);
	if (iw > 0 || ih > 0) {
		if (mode_ == bkgnd_stretch_v)
			run = std::max(run, iw);
		else
			run = std::max(run, static_cast<int>(std::floor(2.0 * iw / 3.0)) + 1);
	}
	out = run;
}

void gui_packer::minimum_height(int width, int& out)
{
	const int n = count_children();
	std::vector<int> widths(n);
	// The first pass goes in pack order. Each left or right child uses up its minimum width plus a
	// margin. Top, bottom and fill children are measured at the width still left. A center child
	// is measured at its own minimum width and takes nothing away.
	int left = width - 2 * h_margin_;
	for (int i = 0; i < n; ++i) {
		const side_t s = i < static_cast<int>(sides_.size()) ? sides_[i] : side_fill;
		int w = 0;
		if (s == side_left || s == side_right || s == side_center) {
			children_[i]->get_minimum_width(w);
			if (s != side_center)
				left -= w + h_margin_;
			widths[i] = w;
		} else {
			widths[i] = left;
		}
	}
	int run = 0;
	// The second pass goes innermost first. Left and right children stand beside what is inside
	// them, so they take the max; the other children stack, each with a margin.
	for (int i = n - 1; i >= 0; --i) {
		const side_t s = i < static_cast<int>(sides_.size()) ? sides_[i] : side_fill;
		int h = 0;
		children_[i]->get_minimum_height(widths[i], h);
		if (s == side_left || s == side_right)
			run = std::max(run, h);
		else
			run += v_margin_ + h;
	}
	run += v_margin_;
	int iw = 0, ih = 0;
	background_size(&iw, &ih);
	if (iw > 0 || ih > 0) {
		if (mode_ == bkgnd_stretch_h)
			run = std::max(run, ih);
		else
			run = std::max(run, static_cast<int>(std::floor(2.0 * ih / 3.0)) + 1);
	}
	out = run;
}

void gui_packer::draw(OGL_draw_context* ctx, const int*, const int* visible)
{
	if (bkgnd_.empty() || !gui_image_available(bkgnd_))
		return;
	// The background covers the visible rectangle rather than the whole bounds.
	gui_plot_bkgnd(ctx, bkgnd_, mode_, visible[0], visible[1], visible[2], visible[3], get_opacity());
}
