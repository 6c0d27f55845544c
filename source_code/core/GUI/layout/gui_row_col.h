#pragma once
// Rows and columns: children along one axis with weights for the spare space, alignment of the
// run when no weights are set, padding and spacing.
#include <map>
#include <string>

#include "core/GUI/tree/gui_widget.h"

enum gui_orientation_t { gui_horizontal = 0, gui_vertical = 1 };
enum gui_row_col_align_h_t { align_left = 0, align_right = 1, align_h_center = 2, align_h_fill = 3 };
enum gui_row_col_align_v_t { align_top = 0, align_bottom = 1, align_v_center = 2, align_v_fill = 3 };

class gui_row_col : public gui_widget {
public:
	enum fill_t { fill_normal = 0, fill_proportional = 1 };

	gui_row_col(gui_widget* parent, gui_orientation_t o, fill_t fill, gui_row_col_align_h_t h, gui_row_col_align_v_t v,
	            const std::string& name);
	// The four-value form also sets the spacing: bottom + top (vertical) or left + right (horizontal).
	void set_padding(int left, int bottom, int right, int top);
	void set_padding(int left, int bottom, int right, int top, int spacing);
	void set_weight_for_new_children(float w) { new_weight_ = w; }
	void set_weight(gui_widget* child, float w) { weights_[child] = w; }

	std::string debug_name() override;
	void repack() override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void child_added(gui_widget* child) override { weights_[child] = new_weight_; }
	void child_removed(gui_widget* child) override { weights_.erase(child); }

private:
	// Normalised weights in child order; sum is their sum before normalising.
	std::vector<float> normalised_weights(float* sum);

	std::string name_;
	gui_orientation_t orient_;
	gui_row_col_align_h_t align_h_;
	gui_row_col_align_v_t align_v_;
	fill_t fill_;
	int pad_[4] = {0, 0, 0, 0};
	int spacing_ = 0;
	std::map<gui_widget*, float> weights_;
	float new_weight_ = 0;
};
