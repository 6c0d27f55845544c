/*
 * Keyboard and focus handling shared by the question dialogs. Focus starts on the safe button,
 * Escape sends the safe command, and Return sends the focused answer or else the safe one. The
 * dialog ends once done_ or sim_is_done is set.
 */
#include "app/Installer-f/screens/dialogs/question_dialog.h"

#include "core/GUI/control/gui_modal.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/platform/input/WIN_keys.h"
#include "core/shell/shell/RADAVI_shell.h"

namespace {
const int k_escape = 27;

// Containers may carry a button's id too (the squisher around the secondary button does).
gui_basic_button* find_button(gui_widget* w, int id)
{
	// Depth-first from w, returning the first basic button with that id; a non-button widget
	// carrying the id is passed over, but its children are still searched.
	if (!w)
		return nullptr;
	if (auto* b = dynamic_cast<gui_basic_button*>(w); b && b->get_id() == id)
		return b;
	for (int i = 0; i < w->count_children(); ++i)
		if (gui_basic_button* b = find_button(w->get_nth_child(i), id))
			return b;
	return nullptr;
}
}  // namespace

question_dialog::question_dialog(const std::string& name, int safe_command)
    : gui_synchronous_widget_controller(name), safe_command_(safe_command)
{
}

bool question_dialog::is_done() { return done_ || sim_is_done; }

int question_dialog::focused_command()
{
	auto* b = dynamic_cast<gui_basic_button*>(gui_commander::get_command_focus());
	const gui_widget* w = b;
	// Focus may sit in another controller's widgets: only a button under this dialog's root
	// counts.
	while (w && w != get_root_widget())
		w = w->get_parent();
	return w && b ? b->get_id() : -1;
}

int question_dialog::handle_keyboard_input(int ch, int vkey, int flags)
{
	if (flags & gui_key_down) {
		if (vkey == k_escape) {
			btn_command_received(safe_command_);
			return 1;
		}
		if (WIN_is_return_vkey(vkey)) {
			const int focused = focused_command();
			// On the check box (a button too) Return answers safely rather than ticking it.
			btn_command_received(is_command(focused) ? focused : safe_command_);
			return 1;
		}
	}
	return gui_synchronous_widget_controller::handle_keyboard_input(ch, vkey, flags);
}

void question_dialog::will_become_active(bool)
{
	// Without a button for the safe command, focus stays where it was.
	if (gui_basic_button* b = button(safe_command_))
		b->try_take_focus();
}

gui_basic_button* question_dialog::button(int command) { return find_button(get_root_widget(), command); }

void question_dialog::run_modal() { gui_run_modal(this); }
