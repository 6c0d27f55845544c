#pragma once
// A drop-down's open list: its items as radio buttons (a "-" item as a separator) in a column,
// in a floating window over the whole desktop so that a press outside the list closes it.
// The floating window manager installs the maker that drop-downs use.
#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/controls/gui_dropdown.h"

class gui_dropdown_list_wc : public gui_layout_widget_controller, public gui_dropdown_list {
public:
	explicit gui_dropdown_list_wc(gui_dropdown* owner);
	~gui_dropdown_list_wc() override;
	static void install();

	// gui_dropdown_list
	void rebuild() override;
	void set_shown(bool shown) override;
	bool is_shown() override;
	void scroll_wheel(int delta) override;

	// The buttons ask the drop-down.
	bool is_rad_btn_enabled(int group, int button) override { return owner_->is_rad_btn_enabled(group, button); }
	void set_selected_rad_btn(int group, int button) override { owner_->choose(button); }
	int get_selected_rad_btn(int group) override { return owner_->get_selected_rad_btn(group); }
	// Return chooses the item with focus; Escape closes.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	bool is_navigation_root() override { return true; }
	// The selected item (else the first) takes focus.
	gui_commander* get_default_focus_target() override;

private:
	void place();
	gui_dropdown* owner_;
	gui_widget* list_ = nullptr;
};
