#pragma once
// A navigation group: from outside it is one stop for Tab and the arrows (a focus barrier);
// button 11 enters it, button 12 or Back leaves it, and while focus is inside the arrows move
// only among its contents. Main thread only.
#include <string>

#include "core/GUI/tree/gui_containers.h"

class gui_focus_subgroup : public gui_unary_container {
public:
	gui_focus_subgroup(int id, gui_widget* parent, const std::string& focus_res, bool can_focus);

	bool can_take_focus() override;
	int handle_controller_input(controller_button button, int flags) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

	void set_can_focus(bool can_focus) { can_focus_ = can_focus; }

private:
	gui_widget* child() const { return get_nth_child(count_children() - 1); }
	// The focus holder lies below the group.
	bool focus_inside() const;

	bool can_focus_;
};
