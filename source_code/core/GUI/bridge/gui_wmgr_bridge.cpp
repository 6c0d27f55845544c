/*
 * Connects the window manager's input and root-window hooks to the GUI toolkit. Each input hook
 * forwards to gui_event_dispatcher or the commander chain, and taken() flips the dispatcher's "not
 * consumed" answer into the hooks' "taken" answer. gui_install_wmgr_hooks registers them in one
 * call.
 */
#include "core/GUI/bridge/gui_wmgr_bridge.h"

#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/event/gui_event_dispatcher.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/platform/wmgr/wmgr_hooks.h"

namespace {
// The dispatcher answers 1 for "not consumed"; the hooks answer 1 for "taken" (wmgr_hooks.h).
int taken(int not_consumed) { return not_consumed ? 0 : 1; }

click_event_info_t info(float x, float y, int button, double time)
{
	click_event_info_t i;
	// The same record serves down, up and drag, differing only in what the caller passes.
	i.x = x, i.y = y, i.button = button, i.source = 1, i.time = time;
	return i;
}

int mouse_down(float x, float y, int button, double time, int clicks)
{
	gui_set_mouse_point(x, y);
	return taken(gui_event_dispatcher::event_mouse_down(info(x, y, button, time), clicks));
}

int mouse_up(float x, float y, int button, double time)
{
	gui_set_mouse_point(x, y);
	return taken(gui_event_dispatcher::event_mouse_up(info(x, y, button, time)));
}

int mouse_move(float x, float y)
{
	gui_set_mouse_point(x, y);
	return taken(gui_event_dispatcher::event_mouse_move(x, y));
}

int mouse_drag(float x, float y, int button, double time)
{
	// Only a held button has a drag to route.
	if (button < 0 || button > 1 || !gui_event_dispatcher::mouse_focus[button])
		return 0;
	// Reached only for button 0 or 1 while that button holds mouse focus; otherwise 0, not taken,
	// is returned above.
	return taken(gui_event_dispatcher::event_mouse_drag(info(x, y, button, time)));
}

// Unlike the other pointer hooks, the wheel does not update the mouse point first.
int mouse_wheel(float x, float y, int clicks) { return taken(gui_event_dispatcher::event_mouse_wheel(x, y, clicks)); }

// Arrow keys the focus chain leaves alone move focus as controller buttons 1-4.
int keyboard(int ch, int vkey, int flags)
{
	// The commander chain gets the key first; only a key it leaves alone can become a focus move.
	if (gui_commander::dispatch_keyboard_input(ch, vkey, flags))
		return 1;
	gui_commander* root = gui_commander::get_root();
	const controller_button arrows[4] = {cb_left, cb_up, cb_right, cb_down};  // vkeys 37-40
	// Example: vkey 39 maps to arrows[2], cb_right. Any other vkey, or no root, is reported as not
	// taken.
	if (!root || vkey < 37 || vkey > 40)
		return 0;
	// Only the key-down and key-up bits of flags are passed on.
	return root->recursive_dispatch_controller_input(arrows[vkey - 37], flags & (gui_key_down | gui_key_up));
}

bool in_modal_frame() { return gui_widget_controller::running_gui_in_hacked_mode; }

void set_root_for_window_number(int number, int loop_state)
{
	gui_widget_controller::set_root_controller(number == 0 ? g_window_mgr : nullptr,
	                                           static_cast<gui_tight_loop_state>(loop_state));
}
}  // namespace

void gui_install_wmgr_hooks()
{
	// Eight hooks are filled in and handed over together with wmgr_set_toolkit_hooks.
	wmgr_toolkit_hooks h;
	h.mouse_down = mouse_down;
	h.mouse_up = mouse_up;
	h.mouse_move = mouse_move;
	h.mouse_drag = mouse_drag;
	h.mouse_wheel = mouse_wheel;
	h.keyboard = keyboard;
	h.in_modal_alert_frame = in_modal_frame;
	h.set_root_for_window_number = set_root_for_window_number;
	wmgr_set_toolkit_hooks(h);
}
