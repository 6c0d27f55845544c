#include "core/GUI/layout/gui_packer.h"

#include <algorithm>
#include <cmath>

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
	inval_repack(repack_all);
}

void gui_packer::child_added(gui_widget* child)
{
	// A child attached at the front takes the first slot, so the sides stay in child order.
	const bool front = !children_.empty() && children_.front() == child && children_.size() > 1;
	sides_.insert(front ? sides_.begin() : sides_.end(), cur_side_);
	side_owners_.insert(front ? side_owners_.begin() : side_owners_.end(), child);
}

void gui_packer::child_removed(gui_widget* child)
{
	for (size_t i = 0; i < side_owners_.size(); ++i)
		if (side_owners_[i] == child) {
			side_owners_.erase(side_owners_.begin() + i);
			sides_.erase(sides_.begin() + i);
			return;
		}
}

void gui_packer::background_size(int* w, int* h)
{
	*w = *h = 0;
	if (bkgnd_.empty() || !gui_image_available(bkgnd_))
		return;
	*w = gui_resource_x(bkgnd_);
	*h = gui_resource_y(bkgnd_);
}

void gui_packer::repack()
{
	int fl = bounds()[0] + h_margin_, fr = bounds()[2] - h_margin_;
	int fb = bounds()[1] + v_margin_, ft = bounds()[3] - v_margin_;
	std::vector<gui_widget*> kids = children_;
	for (size_t i = 0; i < kids.size(); ++i) {
		gui_widget* c = kids[i];
		const side_t s = i < sides_.size() ? sides_[i] : side_fill;
		int w = 0, h = 0;
		switch (s) {
		case side_left:
			c->get_minimum_width(w);
			c->set_bounds(fl, fb, fl + w, ft);
			fl += w + h_margin_;
			break;
		case side_right:
			c->get_minimum_width(w);
			c->set_bounds(fr - w, fb, fr, ft);
			fr -= w + h_margin_;
			break;
		case side_bottom:
			c->get_minimum_height(fr - fl, h);
			c->set_bounds(fl, fb, fr, fb + h);
			fb += h + v_margin_;
			break;
		case side_top:
			c->get_minimum_height(fr - fl, h);
			c->set_bounds(fl, ft - h, fr, ft);
			ft -= h + v_margin_;
			break;
		case side_center: {
			c->get_minimum_width(w);
			c->get_minimum_height(w, h);
			const int l = static_cast<int>(std::floor((fl + fr - w) * 0.5));
			const int b = static_cast<int>(std::floor((fb + ft - h) * 0.5));
			c->set_bounds(l, b, l + w, b + h);
			break;
		}
		case side_fill: c->set_bounds(fl, fb, fr, ft); break;
		}
	}
}

void gui_packer::minimum_width(int& out)
{
	int run = 0;
	for (int i = count_children() - 1; i >= 0; --i) {
		const side_t s = i < static_cast<int>(sides_.size()) ? sides_[i] : side_fill;
		int w = 0;
		children_[i]->get_minimum_width(w);
		if (s == side_top || s == side_bottom)
			run = std::max(run, w);
		else
			run += h_margin_ + w;
	}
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
	gui_plot_bkgnd(ctx, bkgnd_, mode_, visible[0], visible[1], visible[2], visible[3], get_opacity());
}
