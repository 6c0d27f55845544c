#pragma once
// Packs each child against a side of the area still free, over an optional stretched
// background image.
#include <string>
#include <vector>

#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/font/OGL_text_types.h"

class gui_packer : public gui_widget {
public:
	enum side_t { side_left = 0, side_bottom = 1, side_right = 2, side_top = 3, side_center = 4, side_fill = 5 };

	gui_packer(const std::string& background, bkgnd_mode_t mode, gui_widget* parent, const std::string& second_res);
	void set_cur_pack_position(side_t s) { cur_side_ = s; }
	void set_margins(int h, int v);

	void repack() override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	void child_added(gui_widget* child) override;
	void child_removed(gui_widget* child) override;
	// Reading order of the laid-out children (top to bottom, then left to right): a child packed
	// right comes before one packed left in index order, but not on the screen.
	void tab_order_children(std::vector<gui_widget*>& out) override;

	// The background image's logical size; 0 x 0 without one (tests replace it).
	virtual void background_size(int* w, int* h);

private:
	std::string bkgnd_;
	bkgnd_mode_t mode_;
	std::string second_res_;
	std::vector<side_t> sides_;             // in child order
	std::vector<gui_widget*> side_owners_;  // the child each side belongs to
	side_t cur_side_ = side_fill;
	int h_margin_ = 0, v_margin_ = 0;
};
