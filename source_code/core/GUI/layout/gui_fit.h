#pragma once
// The one way a container puts a child into the rectangle it gave it (rows, columns, packer).
#include "core/GUI/tree/gui_widget.h"

// How a child sits along one axis of its cell: filling it, or at its minimum size (0 when the
// container ignores minima) placed at the fraction `at` of the spare room from the low edge.
struct gui_fit {
	bool fill = true;
	float at = 0;
	bool use_minimum = true;
	static gui_fit filled() { return {}; }
	static gui_fit minimum(float at, bool use_minimum = true) { return {false, at, use_minimum}; }
};

// The child's rectangle in cell (left, bottom, right, top). The width is settled first: a minimum
// height depends on it. Spare room may be negative; positions truncate towards zero.
void gui_fit_rect(gui_widget* child, const int* cell, gui_fit x, gui_fit y, int* out);
// The same, and sets the child's bounds.
void gui_fit_child(gui_widget* child, const int* cell, gui_fit x, gui_fit y);
