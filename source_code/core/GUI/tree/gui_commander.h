#pragma once
// The keyboard-focus chain shared by widgets and controllers. The chain runs from s_root down
// through focus children; its last member holds focus. Main thread only.
#include <string>
#include <vector>

#include "core/GUI/tree/gui_types.h"

class gui_widget;

class gui_commander {
public:
	gui_commander() = default;
	virtual ~gui_commander();
	gui_commander(const gui_commander&) = delete;
	gui_commander& operator=(const gui_commander&) = delete;

	virtual std::string command_debug_name() = 0;
	virtual bool can_take_focus() = 0;
	virtual bool can_be_in_focus_chain() = 0;
	virtual void debug_get_all_children(std::vector<gui_commander*>& out) = 0;
	// 1 when handled.
	virtual int handle_controller_input(controller_button button, int flags) = 0;
	virtual int handle_keyboard_input(int ch, int vkey, int flags) = 0;
	virtual void will_lose_focus() = 0;
	// A press and release on a control whose owner is this commander (controllers listen).
	virtual void control_mouse_down(int id) {}
	virtual void control_mouse_up(int id) {}
	// The widget tree that events go to while this commander is the root; none by default.
	virtual gui_widget* event_root_widget() const { return nullptr; }
	virtual int recursive_dispatch_controller_input(controller_button button, int flags);
	virtual int recursive_dispatch_keyboard_input(int ch, int vkey, int flags);

	static void set_root(gui_commander* root);
	static gui_commander* get_root() { return s_root; }
	static gui_commander* get_command_focus();
	static int dispatch_keyboard_input(int ch, int vkey, int flags);

	bool has_focus();
	bool is_in_focus_chain();
	bool try_take_focus();
	void give_up_focus();
	bool move_my_focus_to(gui_commander* descendant);
	void set_latent_focus_to(gui_commander* descendant);
	void set_command_parent(gui_commander* parent);
	gui_commander* get_command_parent() const { return cmd_parent_; }
	gui_commander* get_focus_child() const { return focus_child_; }
	void set_key_filter_mask(int mask) { kf_mask_ = mask; }
	int get_key_filter_mask() const { return kf_mask_; }
	// Whether a key's filter bit is set in this commander's mask.
	bool key_passes_kf_mask(int ch, int vkey, int flags) const;
	bool is_below(const gui_commander* ancestor) const;
	void validate();
	void debug_dump_command_hierarchy(int indent = 0);

private:
	// Drops this commander from the focus path before it moves or dies.
	void detach_from_focus_path();
	// The path from this commander up to the root may all be in the chain.
	bool chain_allows_focus();
	void link_path_to_root();

	gui_commander* cmd_parent_ = nullptr;
	gui_commander* focus_child_ = nullptr;
	int kf_mask_ = 2047;

	static gui_commander* s_root;
};

// The filter bit a key belongs to (one of 0x001 .. 0x400).
int gui_key_filter_bit(int ch, int vkey, int flags);
