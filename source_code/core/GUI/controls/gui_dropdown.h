#pragma once
// A drop-down: a button showing the selected item's label that opens the item list in a
// floating window. The list lives in the popups floor, above this one: it installs the maker
// through which a drop-down gets its list (none installed: the drop-down never opens).
#include <string>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/font/OGL_font_table.h"

class gui_dropdown;

// What the drop-down asks of its open list.
class gui_dropdown_list {
public:
	virtual ~gui_dropdown_list() = default;
	virtual void rebuild() = 0;
	virtual void set_shown(bool shown) = 0;
	virtual bool is_shown() = 0;
	virtual void scroll_wheel(int delta) = 0;
};
typedef gui_dropdown_list* (*gui_dropdown_list_maker)(gui_dropdown* owner);

class gui_dropdown : public gui_widget, public gui_radio_button_provider {
public:
	gui_dropdown(int id, const std::string& button_image, const std::string& open_image,
	             const std::string& bottom_cap_image, gui_dropdown_provider* provider, gui_widget* parent,
	             gui_font_style label_style, bool owns_provider, const std::string& item_image,
	             gui_font_style item_style);
	~gui_dropdown() override;
	static void set_list_maker(gui_dropdown_list_maker maker);

	// The list's items: radio buttons of group id, button i for item i; "-" is a separator.
	int item_count();
	std::string item_label(int i);
	// Item i chosen from the list: the provider hears it, the list closes, focus comes back here.
	void choose(int i);
	// The list closed without a choice.
	void cancel();
	void open_list();
	bool list_shown() const { return list_ && list_->is_shown(); }
	// The list tells its drop-down when it dies first (with the window manager at exit).
	void forget_list() { list_ = nullptr; }

	const std::string& item_image() const { return item_image_; }
	const std::string& bottom_cap_image() const { return cap_image_; }
	gui_font_style item_style() const { return item_style_; }

	// gui_radio_button_provider: the list's buttons.
	bool is_rad_btn_enabled(int group, int button) override;
	void set_selected_rad_btn(int group, int button) override { choose(button); }
	int get_selected_rad_btn(int group) override;

	bool can_take_focus() override { return true; }
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result scroll_wheel(float x, float y, int delta) override;
	gui_event_result cursor_adjust(float x, float y, mouse_cursor_type* cursor) override;
	// Space, Return and Down open the list.
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

private:
	// The button image's rectangle: full width, natural height, centred vertically.
	void image_rect(const std::string& image, float* out);
	gui_dropdown_provider* provider_;
	bool owns_;
	std::string image_, open_image_, cap_image_, item_image_;
	gui_font_style_info label_style_;
	gui_font_style item_style_;
	gui_dropdown_list* list_ = nullptr;  // ours, unless it dies first
};
