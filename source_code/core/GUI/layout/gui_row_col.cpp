#include "core/GUI/layout/gui_row_col.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

gui_row_col::gui_row_col(gui_widget* parent, gui_orientation_t o, fill_t fill, gui_row_col_align_h_t h,
                         gui_row_col_align_v_t v, const std::string& name)
    : gui_widget(parent, gui_widget_no_flags), name_(name), orient_(o), align_h_(h), align_v_(v), fill_(fill)
{
}

void gui_row_col::set_padding(int l, int b, int r, int t)
{
	set_padding(l, b, r, t, orient_ == gui_vertical ? b + t : l + r);
}

void gui_row_col::set_padding(int l, int b, int r, int t, int spacing)
{
	pad_[0] = l, pad_[1] = b, pad_[2] = r, pad_[3] = t;
	spacing_ = spacing;
	inval_repack(repack_all);
}

std::string gui_row_col::debug_name()
{
	static const char* hn[] = {"left", "right", "center", "fill"};
	static const char* vn[] = {"top", "botom", "center", "fill"};
	char buf[256];
	std::snprintf(buf, sizeof buf, "%s linear layout %s (%s/%s)", orient_ == gui_vertical ? "vertical" : "horizontal",
	              name_.c_str(), hn[align_h_], vn[align_v_]);
	return buf;
}

std::vector<float> gui_row_col::normalised_weights(float* sum)
{
	std::vector<float> w(children_.size(), 0.0f);
	float s = 0;
	for (size_t i = 0; i < children_.size(); ++i) {
		auto it = weights_.find(children_[i]);
		w[i] = it == weights_.end() ? 0.0f : it->second;
		s += w[i];
	}
	for (float& x : w)
		x = s != 0 ? x / s : 0.0f;
	*sum = s;
	return w;
}

void gui_row_col::repack()
{
	const int n = count_children();
	if (!n)
		return;
	float s = 0;
	const std::vector<float> wt = normalised_weights(&s);
	const bool prop = fill_ == fill_proportional;
	const int il = bounds()[0] + pad_[0], ib = bounds()[1] + pad_[1];
	const int ir = bounds()[2] - pad_[2], it = bounds()[3] - pad_[3];
	std::vector<int> m(n);
	std::vector<std::array<int, 4>> rects(n);
	if (orient_ == gui_horizontal) {
		int total = spacing_ * (n - 1);
		for (int i = 0; i < n; ++i) {
			m[i] = 0;
			if (!prop)
				children_[i]->get_minimum_width(m[i]);
			total += m[i];
		}
		const int extra = (ir - il) - total;
		int remaining = std::max(0, extra);
		int x = il;
		if (s == 0) {
			if (align_h_ == align_h_center)
				x += extra / 2;
			if (align_h_ == align_right)
				x += extra;
		}
		for (int i = 0; i < n; ++i) {
			const int share = std::min(static_cast<int>(wt[i] * extra), remaining);
			rects[i][0] = x;
			rects[i][2] = x + m[i] + share;
			remaining -= share;
			x = rects[i][2] + spacing_;
			if (align_v_ == align_v_fill) {
				rects[i][1] = ib;
				rects[i][3] = it;
			} else {
				int h = 0;
				if (!prop)
					children_[i]->get_minimum_height(rects[i][2] - rects[i][0], h);
				const float f = align_v_ == align_top ? 1.0f : align_v_ == align_bottom ? 0.0f : 0.5f;
				rects[i][1] = ib + static_cast<int>((it - ib - h) * f);
				rects[i][3] = rects[i][1] + h;
			}
		}
	} else {
		for (int i = 0; i < n; ++i) {
			if (align_h_ == align_h_fill) {
				rects[i][0] = il;
				rects[i][2] = ir;
			} else {
				int w = 0;
				if (!prop)
					children_[i]->get_minimum_width(w);
				const float f = align_h_ == align_left ? 0.0f : align_h_ == align_right ? 1.0f : 0.5f;
				rects[i][0] = il + static_cast<int>((ir - il - w) * f);
				rects[i][2] = rects[i][0] + w;
			}
		}
		int total = spacing_ * (n - 1);
		for (int i = 0; i < n; ++i) {
			m[i] = 0;
			if (!prop)
				children_[i]->get_minimum_height(rects[i][2] - rects[i][0], m[i]);
			total += m[i];
		}
		const int extra = (it - ib) - total;
		int remaining = std::max(0, extra);
		int y = it;
		if (s == 0) {
			if (align_v_ == align_v_center)
				y -= extra / 2;
			if (align_v_ == align_bottom)
				y = ib + total;
		}
		for (int i = 0; i < n; ++i) {
			const int share = std::min(static_cast<int>(wt[i] * extra), remaining);
			rects[i][3] = y;
			rects[i][1] = y - m[i] - share;
			remaining -= share;
			y = rects[i][1] - spacing_;
		}
	}
	// Children may detach themselves when resized; place from a copy.
	std::vector<gui_widget*> kids = children_;
	for (int i = 0; i < n; ++i)
		kids[i]->set_bounds(rects[i].data());
}

void gui_row_col::minimum_width(int& out)
{
	const int n = count_children();
	out = 0;
	if (!n)
		return;
	if (orient_ == gui_vertical) {
		for (gui_widget* c : children_) {
			int w = 0;
			c->get_minimum_width(w);
			out = std::max(out, pad_[0] + w + pad_[2]);
		}
		return;
	}
	out = pad_[0] + pad_[2] + spacing_ * (n - 1);
	if (fill_ == fill_normal) {
		for (gui_widget* c : children_) {
			int w = 0;
			c->get_minimum_width(w);
			out += w;
		}
		return;
	}
	float s = 0;
	const std::vector<float> wt = normalised_weights(&s);
	int biggest = 0;
	for (int i = 0; i < n; ++i) {
		if (wt[i] == 0)
			continue;
		int w = 0;
		children_[i]->get_minimum_width(w);
		biggest = std::max(biggest, static_cast<int>(std::ceil(w / wt[i])));
	}
	out += biggest;
}

void gui_row_col::minimum_height(int width, int& out)
{
	const int n = count_children();
	out = 0;
	if (!n)
		return;
	float s = 0;
	const std::vector<float> wt = normalised_weights(&s);
	const bool prop = fill_ == fill_proportional;
	if (orient_ == gui_vertical) {
		std::vector<int> h(n);
		for (int i = 0; i < n; ++i) {
			int at = width - pad_[0] - pad_[2];
			if (align_h_ != align_h_fill)
				children_[i]->get_minimum_width(at);
			children_[i]->get_minimum_height(at, h[i]);
		}
		out = pad_[1] + pad_[3] + spacing_ * (n - 1);
		if (!prop) {
			for (int v : h)
				out += v;
		} else {
			int biggest = 0;
			for (int i = 0; i < n; ++i)
				if (wt[i] != 0)
					biggest = std::max(biggest, static_cast<int>(std::ceil(h[i] / wt[i])));
			out += biggest;
		}
		return;
	}
	int own_min = 0;
	get_minimum_width(own_min);
	const int spare = std::max(0, width - own_min);
	for (int i = 0; i < n; ++i) {
		int at = 0;
		if (prop) {
			at = static_cast<int>((width - pad_[0] - pad_[2] - spacing_ * (n - 1)) * wt[i]);
		} else {
			children_[i]->get_minimum_width(at);
			at += static_cast<int>(wt[i] * spare);
		}
		int h = 0;
		children_[i]->get_minimum_height(at, h);
		out = std::max(out, pad_[1] + h + pad_[3]);
	}
}
