/*
 * Declares the controller base that sits between a widget subtree and the data behind its
 * controls. gui_widget_controller is a focus commander whose event root is its root widget, and it
 * answers every provider interface with inert defaults that subclasses override per id.
 * Controllers link into a tree through a parent pointer and a child list. Each keeps per-id push
 * lists of the last value or text hash seen, together with their subscribers. Class-wide state
 * holds the root controller, a deletion worklist and a counter that holds off garbage collection
 * while above zero.
 */
#pragma once
// Controllers own a widget subtree and its child controllers, answer the providers of their
// controls, and are served once per frame. Main thread only.
//
// Contents: gui_widget_controller (providers, push lists, activation, root switching,
// deferred deletion, the per-frame entry points); gui_layout_widget_controller;
// gui_synchronous_widget_controller; gui_defer.
#include <string>
#include <vector>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_commander.h"
#include "core/base/thread/UTL_listener.h"

class gui_widget;
class gui_focus_map;

// Passed to set_root_controller alongside the new root; the default there is tight_loop_none.
enum gui_tight_loop_state { tight_loop_none = 0, tight_loop_enter = 1, tight_loop_exit = 2 };

class gui_widget_controller : public gui_commander,
                              public gui_text_provider,
                              public gui_controls_provider,
                              public gui_radio_button_provider,
                              public gui_dropdown_provider,
                              public gui_command_provider,
                              public UTL_listener {
public:
	explicit gui_widget_controller(const std::string& name);
	~gui_widget_controller() override;

	// gui_commander
	std::string command_debug_name() override { return "WC:" + name_; }
	// By default every controller accepts focus and joins the focus chain.
	bool can_take_focus() override { return true; }
	bool can_be_in_focus_chain() override { return true; }
	void debug_get_all_children(std::vector<gui_commander*>& out) override;
	// A navigation root moves focus by the directional buttons 1-4.
	int handle_controller_input(controller_button button, int flags) override;
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	void will_lose_focus() override {}

	virtual void show_by_id(int id);
	virtual void hide_by_id(int id);
	virtual void set_opacity_by_id(int id, float opacity);
	virtual gui_widget* find_by_id(int id);
	virtual void will_be_deleted() {}
	virtual void pre_per_frame() {}
	virtual void post_per_frame() {}
	virtual void bkgnd_erase_per_frame(const int* bounds);
	virtual void will_become_active(bool) {}
	virtual void did_become_inactive(bool) {}
	virtual gui_commander* get_default_focus_target() { return this; }
	// A press in this controller's window that no control took (its window gave it the keys
	// first); focus stays where it was unless the controller moves it.
	virtual void press_on_empty_part() {}
	// By default only a controller with no parent controller is a navigation root, so that is the
	// top of each controller tree unless a subclass overrides this.
	virtual bool is_navigation_root() { return parent_ == nullptr; }
	virtual void add_explicit_focus_targets(gui_focus_map&) {}
	virtual void edit_focus_targets_before_linking(gui_focus_map&) {}
	virtual void edit_focus_targets_after_linking(gui_focus_map&) {}

	// Dropdown provider.
	int dd_get_num_items(int) override { return 0; }
	std::string dd_get_label_for_id(int, int) override { return std::string(); }
	int dd_get_nth_id(int, int) override { return -1; }
	void dd_set_id_selected(int, int) override {}
	int dd_get_id_selected(int) override { return -1; }
	// Text provider.
	void get_text(int, std::string& out) override { out.clear(); }
	// The default accepts any text by returning true without storing it, while can_edit reports
	// every field as read-only.
	bool set_text(int, const std::string&) override { return true; }
	bool can_edit(int) override { return false; }
	void text_subscribe(int id, UTL_listener* l, long msg, long param) override;
	// Controls provider.
	void get_control_limits(int, float& min, float& max) override { min = 0, max = 1; }
	float get_control_value(int) override { return 0; }
	void set_control_value(int id, float v) override;
	bool is_control_enabled(int) override { return true; }
	void begin_control_edit(int) override {}
	void end_control_edit(int) override {}
	float get_control_detent_spacing(int) override { return 0; }
	void control_subscribe(int id, UTL_listener* l, long msg, long param) override;
	// Radio buttons.
	bool is_rad_btn_enabled(int, int) override { return false; }
	void set_selected_rad_btn(int, int) override {}
	int get_selected_rad_btn(int) override { return -1; }
	// Commands.
	void btn_command_received(int) override {}
	// Command buttons default to enabled, but a press reaches the empty btn_command_received and
	// does nothing.
	bool is_cmnd_btn_enabled(int) override { return true; }
	void ReceiveMessage(long, long) override {}

	virtual void set_this_as_my_root_widget(gui_widget* w);
	virtual void remove_dying_child_widget_controller(gui_widget_controller* child);

	void schedule_delete();
	void internal_add_child_widget_controller(gui_widget_controller* child, bool flag, gui_commander* command_parent);
	void internal_remove_child_widget_controller(gui_widget_controller* child, bool flag, gui_widget* widget);
	void poll_and_push_providers();

	gui_widget* get_root_widget() const { return root_widget_; }
	gui_widget* event_root_widget() const override { return root_widget_; }
	gui_widget_controller* get_parent_controller() const { return parent_; }
	const std::vector<gui_widget_controller*>& child_controllers() const { return children_; }
	const std::string& name() const { return name_; }
	// This controller is the root controller or below it.
	bool is_under_root_controller() const;
	void debug_dump();

	static void set_root_controller(gui_widget_controller* c, gui_tight_loop_state state = tight_loop_none);
	static gui_widget_controller* get_root_controller() { return s_root_controller; }
	static void begin_widgets_per_frame(const int* bounds);
	static void monitor_widgets_per_frame(const int* bounds, const int* scissor);
	static void end_widgets_per_frame();
	// Disabling nests: each disable needs a matching reenable, and collection counts as disabled
	// while the count is above zero.
	static void disable_garbage_collection() { ++s_garbage_collection_disabled_count; }
	static void reenable_garbage_collection() { --s_garbage_collection_disabled_count; }
	static bool garbage_collection_disabled() { return s_garbage_collection_disabled_count > 0; }
	// This is the size of the deletion worklist, narrowed to int.
	static int pending_deletions() { return static_cast<int>(s_delete_worklist.size()); }
	static bool running_gui_in_hacked_mode;

private:
	// Each entry is one subscription slot per id. value serves the control list and hash serves
	// the text list, so an entry uses one or the other; subscribers holds the postcards to send.
	struct push_entry {
		int id;
		float value;  // control entries
		size_t hash;  // text entries
		std::vector<UTL_postcard*> subscribers;
	};
	static void send_and_prune(push_entry& e);
	void walk_activation(bool become_active, bool flag);
	void walk_frame(bool pre);

	std::string name_;
	gui_widget_controller* parent_ = nullptr;
	std::vector<gui_widget_controller*> children_;
	// Control and text subscriptions are kept in separate lists, so the same id never shares an
	// entry between them.
	std::vector<push_entry> control_push_;
	std::vector<push_entry> text_push_;
	gui_widget* root_widget_ = nullptr;

	static gui_widget_controller* s_root_controller;
	static std::vector<gui_widget_controller*> s_delete_worklist;
	static int s_garbage_collection_disabled_count;
};

class gui_layout_widget_controller : public gui_widget_controller {
public:
	using gui_widget_controller::gui_widget_controller;
	void add_sub_widget_controller(int placeholder_id, gui_widget_controller* child);
	void remove_sub_widget_controller(int placeholder_id, gui_widget_controller* child);
};

// A modal dialog: a GUI-only loop runs until is_done().
class gui_synchronous_widget_controller : public gui_layout_widget_controller {
public:
	using gui_layout_widget_controller::gui_layout_widget_controller;
	// This is virtual so a dialog may end on its own test; the default reads done_, which
	// subclasses set.
	virtual bool is_done() { return done_; }

protected:
	bool done_ = false;
};

// Work queued for the end of the frame.
class gui_defer {
public:
	virtual ~gui_defer() = default;
	virtual void run() = 0;
	// The default deletes the object, so work queued without an override of release must be
	// allocated with new.
	virtual void release() { delete this; }
	static void queue(gui_defer* work);
	static void do_all_deferred_work();
};
