/*
 * Lays children out in one row or one column, with padding and spacing. Along the main axis each
 * child gets its minimum plus a share of the extra room by weight. Without weights, the alignment
 * shifts the whole run instead. Across, each child fills or sits at its minimum by alignment. In
 * proportional fill the layout ignores minima; the minimum sizes are instead the smallest length
 * that still gives each weighted child its own minimum.
 */
#include "core/GUI/layout/gui_row_col.h"

#include "core/GUI/layout/gui_fit.h"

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
	// The default spacing is the padding along the main axis: bottom plus top for a column, left
	// plus right for a row. Padding 4 all round gives spacing 8.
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
	// Children without a weight count as 0, and weights are divided by their sum. For example, 1
	// and 3 become 0.25 and 0.75; all become 0 when the sum is 0.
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
	// Proportional fill lays out from zero minima, so the weights share the whole length.
	const bool use_min = fill_ != fill_proportional;
	const bool column = orient_ == gui_vertical;
	const int inner[4] = {bounds()[0] + pad_[0], bounds()[1] + pad_[1], bounds()[2] - pad_[2], bounds()[3] - pad_[3]};

	// The cross axis: filled, or each child's minimum placed by the alignment (y runs upward).
	gui_fit cross;
	// The cross axis fills by default. Because y grows upward, top maps to 1 and bottom to 0.
	if (column && align_h_ != align_h_fill)
		cross = gui_fit::minimum(align_h_ == align_left ? 0.0f : align_h_ == align_right ? 1.0f : 0.5f, use_min);
	if (!column && align_v_ != align_v_fill)
		cross = gui_fit::minimum(align_v_ == align_top ? 1.0f : align_v_ == align_bottom ? 0.0f : 0.5f, use_min);

	// A column settles each child's width first, since a minimum height depends on the width.
	std::vector<std::array<int, 4>> rects(n);
	std::vector<int> m(n, 0);
	// For example, three children with minimum 20 and spacing 5 total 70.
	int total = spacing_ * (n - 1);
	for (int i = 0; i < n; ++i) {
		if (column)
			gui_fit_rect(children_[i], inner, cross, gui_fit::filled(), rects[i].data());
		if (use_min) {
			if (column)
				children_[i]->get_minimum_height(rects[i][2] - rects[i][0], m[i]);
			else
				children_[i]->get_minimum_width(m[i]);
		}
		total += m[i];
	}

	// The main axis runs left to right in a row and top down in a column; weights share the
	// extra room, and without weights the alignment shifts the whole run.
	const int lo = column ? 1 : 0, hi = lo + 2, dir = column ? -1 : 1;
	const int extra = (inner[hi] - inner[lo]) - total;
	int remaining = std::max(0, extra);
	int pos = column ? inner[hi] : inner[lo];
	// Alignment shifts the run only when there are no weights. For example, a row 100 wide whose
	// children total 60, centred, starts 20 in.
	if (s == 0) {
		const bool centre = column ? align_v_ == align_v_center : align_h_ == align_h_center;
		const bool at_end = column ? align_v_ == align_bottom : align_h_ == align_right;
		pos += dir * (centre ? extra / 2 : at_end ? extra : 0);
	}
	for (int i = 0; i < n; ++i) {
		// Shares truncate: extra 10 with three weights of one third each hands out 3, 3 and 3.
		const int share = std::min(static_cast<int>(wt[i] * extra), remaining);
		remaining -= share;
		const int next = pos + dir * (m[i] + share);
		// In a column, pos is the child's top and next is its bottom.
		rects[i][column ? hi : lo] = pos;
		rects[i][column ? lo : hi] = next;
		pos = next + dir * spacing_;
	}

	// A row fits each child across its height now that its width is known.
	if (!column)
		for (int i = 0; i < n; ++i) {
			// Each cell spans the full inner height over the child's x range, so the cross fit
			// uses the width just chosen.
			const int cell[4] = {rects[i][0], inner[1], rects[i][2], inner[3]};
			gui_fit_rect(children_[i], cell, gui_fit::filled(), cross, rects[i].data());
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
	// A column's minimum width is its widest child plus the side padding.
	if (orient_ == gui_vertical) {
		for (gui_widget* c : children_) {
			int w = 0;
			c->get_minimum_width(w);
			out = std::max(out, pad_[0] + w + pad_[2]);
		}
		return;
	}
	out = pad_[0] + pad_[2] + spacing_ * (n - 1);
	// Normal fill sums the minima. Any other fill sizes the run so that every weighted child
	// reaches its minimum: minimum 30 at weight 0.25 needs 120.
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
		// Unweighted children add nothing to this floor.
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
			// A child is measured at the inner width, or at its own minimum width when not filling
			// across.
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
			// This divides by weight as above: height 20 at weight 0.5 needs 40.
			int biggest = 0;
			for (int i = 0; i < n; ++i)
				if (wt[i] != 0)
					biggest = std::max(biggest, static_cast<int>(std::ceil(h[i] / wt[i])));
			out += biggest;
		}
		return;
	}
	// A row asks each child's height at the width it would get. In proportional fill that is its
	// weighted part of the inner length; otherwise it is its minimum plus its weighted part of the
	// width beyond the row's minimum.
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
		// A row is as tall as its tallest child plus the padding.
		out = std::max(out, pad_[1] + h + pad_[3]);
	}
}
