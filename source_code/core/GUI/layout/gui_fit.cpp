/*
 * Places a child in its cell one axis at a time, width first, so that a minimum height can be
 * asked at the width just chosen.
 */
#include "core/GUI/layout/gui_fit.h"

void gui_fit_rect(gui_widget* child, const int* cell, gui_fit x, gui_fit y, int* out)
{
	if (x.fill) {
		out[0] = cell[0], out[2] = cell[2];
	} else {
		int w = 0;
		if (x.use_minimum)
			child->get_minimum_width(w);
		// For example, a cell 0..100 with minimum 40 at 0.5 gives 30..70. A minimum larger than
		// the cell makes the spare room negative, and the child overhangs.
		out[0] = cell[0] + static_cast<int>((cell[2] - cell[0] - w) * x.at);
		out[2] = out[0] + w;
	}
	if (y.fill) {
		out[1] = cell[1], out[3] = cell[3];
	} else {
		int h = 0;
		// The height minimum is asked at the width set just above.
		if (y.use_minimum)
			child->get_minimum_height(out[2] - out[0], h);
		out[1] = cell[1] + static_cast<int>((cell[3] - cell[1] - h) * y.at);
		out[3] = out[1] + h;
	}
}

void gui_fit_child(gui_widget* child, const int* cell, gui_fit x, gui_fit y)
{
	int r[4];
	gui_fit_rect(child, cell, x, y, r);
	child->set_bounds(r);
}
