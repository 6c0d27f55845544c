#pragma once
// The standard popup: a title, the caller's content, and Cancel and Confirm buttons, shown as a
// floating window. A listener hears one postcard on Confirm and another on Cancel.
#include <string>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/control/gui_widget_controller.h"

class gui_builder;

// Ids of the popup's own widgets and commands.
enum {
	popup_id_packer = -1021,
	popup_id_title = -1022,
	popup_cmd_cancel = -1023,
	popup_cmd_confirm = -1024
};

class popup_widget_controller : public gui_layout_widget_controller {
public:
	popup_widget_controller(const std::string& title, const std::string& confirm_label,
	                        const std::string& cancel_label, UTL_listener* listener, long confirm_msg,
	                        long confirm_param, long cancel_msg, long cancel_param, float unused);
	~popup_widget_controller() override;

	virtual void build_main_content_area(gui_builder&) {}
	virtual void build_screen_top_right(gui_builder&) {}
	virtual void build_screen_bottom_left(gui_builder&) {}
	virtual std::string get_title() { return title_; }
	virtual std::string get_confirm() { return confirm_; }
	virtual bool confirm_is_enabled() { return true; }
	virtual std::string get_cancel() { return cancel_; }
	virtual bool cancel_is_enabled() { return !cancel_.empty(); }

	// Builds the widgets (counting one more open popup); dismiss() closes and deletes it.
	void build_window();
	void dismiss();
	static int open_popups();

	void get_text(int id, std::string& out) override;
	void btn_command_received(int id) override;
	bool is_cmnd_btn_enabled(int id) override;
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	bool is_navigation_root() override { return true; }
	void will_become_active(bool) override { try_take_focus(); }

	bool dismiss_on_command = true;
	bool escape_may_confirm = false;

private:
	bool has_cancel() { return !get_cancel().empty(); }
	bool has_confirm() { return !get_confirm().empty() || listener_; }

	std::string title_, confirm_, cancel_;
	UTL_listener* listener_;
	long confirm_msg_, confirm_param_, cancel_msg_, cancel_param_;
	gui_mouse_catcher_provider_perpetual_denier catcher_;
	bool open_ = false;
};
