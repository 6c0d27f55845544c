/*
 * Keeps one focus chain that runs from the static root down through focus_child_ links, and routes
 * keyboard and controller input along it deepest first. The commander at the end of the chain
 * holds focus. Taking focus warns the old holder through will_lose_focus, then relinks
 * focus_child_ from the new holder up to the root. Giving focus up clears links upward to the
 * first ancestor that can take focus, and a per-commander bit mask filters keys.
 */
#include "core/GUI/tree/gui_commander.h"

#include <cctype>
#include <cstdio>

// Null until set_root is called; with no root, nothing is in the chain and keyboard dispatch
// returns 0.
gui_commander* gui_commander::s_root = nullptr;

gui_commander::~gui_commander()
{
	if (s_root == this) {
		s_root = nullptr;
		return;
	}
	// Dying: this object's overrides are gone, so only a live holder below it hears of the loss.
	if (!cmd_parent_ || cmd_parent_->focus_child_ != this)
		return;
	gui_commander* holder = is_in_focus_chain() ? get_command_focus() : nullptr;
	if (holder && holder != this)
		holder->will_lose_focus();
	// Clears upward as give_up_focus does; the first ancestor that can take focus becomes the
	// holder.
	for (gui_commander* c = cmd_parent_; c; c = c->cmd_parent_) {
		c->focus_child_ = nullptr;
		if (c->can_take_focus())
			break;
	}
}

// The tests run in order and the first match wins, so the control-key case is reached only by
// characters that the printable tests passed over.
int gui_key_filter_bit(int ch, int vkey, int flags)
{
	if (vkey == 8 || vkey == 46)
		return 0x004;
	if (vkey == 9)
		return 0x001;
	if (WIN_is_return_vkey(vkey))
		return 0x002;
	if (vkey == 27)
		return 0x008;
	if (vkey >= 33 && vkey <= 40)
		return 0x010;
	if (ch == '+' || ch == '-')
		return 0x080;
	if (ch >= '0' && ch <= '9')
		return 0x040;
	if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
		return 0x020;
	if (ch > 127 || (ch >= 0 && ch < 128 && std::isprint(ch)))
		return 0x100;
	if ((vkey == 67 || vkey == 86 || vkey == 88) && (flags & gui_key_control))
		return 0x200;
	// This is the last class; the default mask 2047 sets all eleven bits, so it passes every key.
	return 0x400;
}

bool gui_commander::key_passes_kf_mask(int ch, int vkey, int flags) const
{
	return (kf_mask_ & gui_key_filter_bit(ch, vkey, flags)) != 0;
}

// The focus child tries first. This commander handles the key only if the child declines and its
// mask passes the key; returning 0 offers the key to the parent.
int gui_commander::recursive_dispatch_keyboard_input(int ch, int vkey, int flags)
{
	if (focus_child_ && focus_child_->recursive_dispatch_keyboard_input(ch, vkey, flags))
		return 1;
	if (key_passes_kf_mask(ch, vkey, flags))
		return handle_keyboard_input(ch, vkey, flags);
	return 0;
}

int gui_commander::recursive_dispatch_controller_input(controller_button button, int flags)
{
	if (focus_child_ && focus_child_->recursive_dispatch_controller_input(button, flags))
		return 1;
	return handle_controller_input(button, flags);
}

void gui_commander::set_root(gui_commander* root)
{
	if (root == s_root)
		return;
	if (gui_commander* f = get_command_focus())
		f->will_lose_focus();
	s_root = root;
}

gui_commander* gui_commander::get_command_focus()
{
	gui_commander* c = s_root;
	while (c && c->focus_child_)
		c = c->focus_child_;
	return c;
}

int gui_commander::dispatch_keyboard_input(int ch, int vkey, int flags)
{
	return s_root ? s_root->recursive_dispatch_keyboard_input(ch, vkey, flags) : 0;
}

// The path counts only if every parent points back at its child and the top is the live root.
bool gui_commander::is_in_focus_chain()
{
	const gui_commander* c = this;
	while (c->cmd_parent_) {
		if (c->cmd_parent_->focus_child_ != c)
			return false;
		c = c->cmd_parent_;
	}
	return c == s_root && s_root;
}

bool gui_commander::has_focus() { return focus_child_ == nullptr && is_in_focus_chain(); }

bool gui_commander::is_below(const gui_commander* ancestor) const
{
	for (const gui_commander* c = cmd_parent_; c; c = c->cmd_parent_)
		if (c == ancestor)
			return true;
	return false;
}

// Ignores the current links and asks each ancestor, but not this commander, whether it may be in
// the chain.
bool gui_commander::chain_allows_focus()
{
	gui_commander* c = cmd_parent_;
	gui_commander* top = this;
	for (; c; c = c->cmd_parent_) {
		if (!c->can_be_in_focus_chain())
			return false;
		top = c;
	}
	return top == s_root && s_root;
}

void gui_commander::link_path_to_root()
{
	for (gui_commander* c = this; c->cmd_parent_; c = c->cmd_parent_)
		c->cmd_parent_->focus_child_ = c;
}

// The old holder is warned before the links change; clearing focus_child_ makes this commander the
// end of the chain.
bool gui_commander::try_take_focus()
{
	if (has_focus())
		return true;
	if (!can_take_focus() || !chain_allows_focus())
		return false;
	if (gui_commander* f = get_command_focus())
		f->will_lose_focus();
	link_path_to_root();
	focus_child_ = nullptr;
	return true;
}

void gui_commander::give_up_focus()
{
	if (gui_commander* f = get_command_focus())
		f->will_lose_focus();
	for (gui_commander* c = cmd_parent_; c; c = c->cmd_parent_) {
		c->focus_child_ = nullptr;
		if (c->can_take_focus())
			break;
	}
}

void gui_commander::set_latent_focus_to(gui_commander* target)
{
	if (!target)
		return;
	if (is_in_focus_chain()) {
		target->try_take_focus();
		return;
	}
	// Outside the chain, only the links from target up to here are set, so focus lands on target
	// once this commander joins the chain.
	if (target != this && !target->is_below(this))
		return;
	for (gui_commander* c = target; c != this; c = c->cmd_parent_)
		c->cmd_parent_->focus_child_ = c;
}

// In the chain, walks up from the end of target's chain toward this commander and gives focus to
// the first commander that has it or may take it. Returns false when none can, or when target's
// chain ends at this commander.
bool gui_commander::move_my_focus_to(gui_commander* target)
{
	if (focus_child_ == target)
		return true;
	if (!is_in_focus_chain()) {
		focus_child_ = target;
		return true;
	}
	gui_commander* holder = target;
	while (holder && holder->focus_child_)
		holder = holder->focus_child_;
	if (holder == this)
		return false;
	for (gui_commander* c = holder; c && c != this; c = c->cmd_parent_) {
		if (c->has_focus())
			return true;
		if (c->can_take_focus() && c->chain_allows_focus()) {
			if (gui_commander* f = get_command_focus())
				f->will_lose_focus();
			c->link_path_to_root();
			c->focus_child_ = nullptr;
			return true;
		}
	}
	return false;
}

// In the chain, focus is given up the normal way; off the chain, only the parent's link is cut.
void gui_commander::detach_from_focus_path()
{
	if (!cmd_parent_)
		return;
	if (cmd_parent_->focus_child_ != this)
		return;
	if (is_in_focus_chain())
		give_up_focus();
	else
		cmd_parent_->focus_child_ = nullptr;
}

void gui_commander::set_command_parent(gui_commander* parent)
{
	if (parent == cmd_parent_)
		return;
	detach_from_focus_path();
	cmd_parent_ = parent;
}

void gui_commander::validate()
{
	for (gui_commander* c = this; c; c = c->cmd_parent_)
		if (c->focus_child_ && c->focus_child_->cmd_parent_ != c)
			std::fprintf(stderr, "GUI: %s has a focus child that is not its own\n", c->command_debug_name().c_str());
}

void gui_commander::debug_dump_command_hierarchy(int indent)
{
	std::fprintf(stderr, "%*s%s%s\n", indent, "", command_debug_name().c_str(), has_focus() ? " (focus)" : "");
	std::vector<gui_commander*> kids;
	debug_get_all_children(kids);
	for (gui_commander* k : kids)
		k->debug_dump_command_hierarchy(indent + 2);
}
