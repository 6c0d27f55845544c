/*
 * Routes keyboard events to toolkit hooks, shell flags and key bindings, and turns bindings into
 * command phases. handle_key first offers each key to the toolkit hooks and then records Return,
 * Escape and Delete in mnw. It then hands the key to execute_key_cmnd, which matches bindings and
 * sends press, hold or release through keys_send_command. keys_send_command keeps a shared pressed
 * set and calls the handler registered for the command. keys_io must fill the bindings before any
 * key can match one. run_repeat_keys and cancel_all_keypresses are driven from outside to repeat
 * or drop held commands.
 */
#include "core/platform/input/keys_class.h"
#include "core/platform/window/WIN_app.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/wmgr/wmgr_hooks.h"
#include "core/platform/wmgr/wmgr_input_record.h"
#include "core/platform/wmgr/wmgr_wins.h"

#include <map>

#include "core/shell/settings/UTL_commands.h"

keys_class keys;

namespace {

// A registered callback and the reference it is called with.
struct handler_entry {
	key_cmnd_handler fn = nullptr;
	void* ref = nullptr;
};

// Function-local statics, so the maps exist on first use whatever the order of static
// initialisation.
std::map<int, handler_entry>& handlers()
{
	static std::map<int, handler_entry> h;
	return h;
}

// Holds a key only for commands between a press and a release; keys_command_is_pressed tests
// membership, not the value.
std::map<int, bool>& pressed()
{
	static std::map<int, bool> p;
	return p;
}

struct default_row {
	const char* command;
	int vkey;
	int mods;
};
// Rows with vkey 0 register their command but can never match a key, because handle_key never
// passes vkey 0 on.
const default_row kDefaultBindings[7] = {
    {"sim/none/none", 0, 0},
    {"sim/operation/quit", 81, WIN_flag_control},
    {"sim/operation/screenshot", 32, WIN_flag_shift},
    {"sim/operation/show_menu", 27, 0},
    {"sim/operation/make_current_aircraft_icons", 0, 0},
    {"sim/operation/make_single_icon", 0, 0},
    {"sim/operation/make_missing_icons", 0, 0},
};

}  // namespace

void keys_set_command_handler(int cmnd, key_cmnd_handler handler, void* ref)
{
	// Registering again for the same command replaces the old entry.
	if (handler)
		handlers()[cmnd] = {handler, ref};
	else
		handlers().erase(cmnd);
}

void keys_send_command(int cmnd, int phase)
{
	// Negative command indexes are ignored outright: no pressed mark and no handler call.
	if (cmnd < 0)
		return;
	if (phase == key_cmnd_press)
		pressed()[cmnd] = true;
	if (phase == key_cmnd_release)
		pressed().erase(cmnd);
	// A registered handler takes over completely; the quit fallback runs only for a press when
	// quit has no handler.
	auto it = handlers().find(cmnd);
	if (it != handlers().end() && it->second.fn)
		it->second.fn(cmnd, phase, it->second.ref);
	else if (phase == key_cmnd_press && cmnd == UTL_command_find("sim/operation/quit"))
		WIN_quit_app();
}

bool keys_command_is_pressed(int cmnd) { return pressed().count(cmnd) != 0; }

// The mode argument is ignored. Every call throws away the current list and registers the seven
// default commands again.
void keys_class::keys_io(int)
{
	bindings.assign(7, key_binding{0, 0, 0, 0});
	for (int i = 0; i < 7; ++i) {
		const int cmnd = UTL_command_register(kDefaultBindings[i].command, "");
		bindings[i] = key_binding{kDefaultBindings[i].vkey, kDefaultBindings[i].mods, cmnd, 0};
	}
}

void keys_class::handle_key(int ch, int vkey, int flags)
{
	last_vkey = vkey;
	last_flags = flags;
	// Any event without the up flag counts as a key going down, including one that has both flags.
	if (!(flags & WIN_flag_up))
		mnw.key_went_down = 1;  // help tips hold off after a key
	const wmgr_toolkit_hooks& t = wmgr_toolkit();
	// Characters of 128 and above reach the toolkit hook as 0; a hook that returns true consumes
	// the key.
	if (t.keyboard && t.keyboard(ch < 128 ? ch : 0, vkey, flags))
		return;
	if (t.legacy_focus_keyboard && t.legacy_focus_keyboard(ch, vkey, flags))
		return;

	if (!(flags & WIN_flag_up)) {
		const bool is_return = WIN_is_return_vkey(vkey);
		const bool is_escape = vkey == 27;
		if (is_return)
			mnw.return_pressed = 1;
		if (vkey == 8 || vkey == 46)
			mnw.delete_pressed = 1;
		if (is_escape)
			mnw.escape_pressed = 1;
		// With windows open, Return and Escape close a window if can_zap allows it and are
		// consumed either way, so no binding fires.
		if (wins.number != 0 && (is_return || is_escape)) {
			if (can_zap())
				RADAVI_close_win();
			return;
		}
		// Only plain ASCII characters are remembered as typed.
		if (ch != 0 && ch < 128)
			last_typed_char = ch;
	}

	if (wins.number != 1000 && vkey != 0)
		execute_key_cmnd(vkey, flags);
}

void keys_class::execute_key_cmnd(int vkey, int flags)
{
	const wmgr_toolkit_hooks& t = wmgr_toolkit();
	if (t.in_modal_alert_frame && t.in_modal_alert_frame())
		return;
	// An event may carry down, up or both; the branches below treat each combination differently.
	const bool down = flags & WIN_flag_down;
	const bool up = flags & WIN_flag_up;
	// Only these three bits count, so a binding matches only when its mods equal exactly this set.
	const int mods = flags & (WIN_flag_shift | WIN_flag_option | WIN_flag_control);

	// Clears the binding's held mark before the command hears the release, so a handler that looks
	// at the bindings sees it as released.
	auto release = [](key_binding& b) {
		b.held = 0;
		keys_send_command(b.cmnd, key_cmnd_release);
	};
	// Commands may change the list (a binding that rebinds keys); walk by index.
	for (size_t i = 0; i < bindings.size(); ++i) {
		// Taken again each time round, because a command run earlier in the loop may have resized
		// the vector.
		key_binding& b = bindings[i];
		if (b.vkey != vkey)
			continue;
		if (down && !up) {
			if (b.mods == mods) {
				b.held = 1;
				keys_send_command(b.cmnd, key_cmnd_press);
			}
		} else if (up && !down) {
			// A release does not check modifiers, so letting go of Shift before the key still
			// releases a binding pressed with Shift.
			if (b.held)
				release(b);
		} else if (down && up) {
			// A combined down-and-up event sends press and then release at once; e.g. a matching
			// binding gets phase 0 and then phase 2 in the same call.
			if (b.mods == mods) {
				b.held = 1;
				keys_send_command(b.cmnd, key_cmnd_press);
				// The press handler may have shrunk or reallocated the list, so the binding is
				// looked up by index again instead of through b.
				if (i < bindings.size())
					release(bindings[i]);
			} else if (b.held) {
				release(b);
			}
		}
	}
}

// Sends the hold phase once per call to every binding still marked held.
void keys_class::run_repeat_keys()
{
	for (size_t i = 0; i < bindings.size(); ++i)
		if (bindings[i].held)
			keys_send_command(bindings[i].cmnd, key_cmnd_hold);
}

// Goes by the shared pressed set rather than each binding's held mark, then clears the shell's
// key_held flag.
void keys_class::cancel_all_keypresses()
{
	for (size_t i = 0; i < bindings.size(); ++i) {
		key_binding& b = bindings[i];
		if (keys_command_is_pressed(b.cmnd)) {
			b.held = 0;
			keys_send_command(b.cmnd, key_cmnd_release);
		}
	}
	mnw.key_held = 0;
}

int keys_class::has_shift_key() { return WIN_has_shiftkey(); }

// Named keys come from the table; digits, letters, numpad digits and function keys are computed,
// e.g. 65 gives "A", 97 gives "Numpad-1", 113 gives "F2", and an unknown 300 gives "KEY300".
std::string keys_class::vkey_to_str(int vkey)
{
	static const std::map<int, const char*> names = {
	    {8, "Backspace"},  {9, "Tab"},        {12, "Clear"},
	    {13, "Return"},    {27, "Escape"},    {32, "Space"},
	    {33, "PageUp"},    {34, "PageDown"},  {35, "End"},
	    {36, "Home"},      {37, "Left"},      {38, "Up"},
	    {39, "Right"},     {40, "Down"},      {41, "Select"},
	    {42, "Print"},     {43, "Execute"},   {44, "Snapshot"},
	    {45, "Insert"},    {46, "Delete"},    {47, "Help"},
	    {106, "Numpad-*"}, {107, "Numpad-+"}, {109, "Numpad--"},
	    {110, "Numpad-."}, {111, "Numpad-/"}, {176, "="},
	    {177, "-"},        {178, "]"},        {179, "["},
	    {180, "'"},        {181, ";"},        {182, "\\"},
	    {183, ","},        {184, "/"},        {185, "."},
	    {186, "`"},        {187, "Enter"},    {188, "Numpad-Enter"},
	    {189, "Numpad-="},
	};
	if (vkey == 0)
		return "<NONE>";
	auto it = names.find(vkey);
	if (it != names.end())
		return it->second;
	if (vkey >= 48 && vkey <= 57)
		return std::string(1, static_cast<char>('0' + vkey - 48));
	if (vkey >= 65 && vkey <= 90)
		return std::string(1, static_cast<char>('A' + vkey - 65));
	if (vkey >= 96 && vkey <= 105)
		return "Numpad-" + std::to_string(vkey - 96);
	if (vkey >= 112 && vkey <= 135)
		return "F" + std::to_string(vkey - 111);
	return "KEY" + std::to_string(vkey);
}

std::string keys_class::flag_to_str(int flags)
{
	std::string out;
	auto add = [&out](const char* s) {
		if (!out.empty())
			out += "+";
		out += s;
	};
	if (flags & WIN_flag_shift)
		add(wmgr_translate("Shift"));
	if (flags & WIN_flag_option)
		add("Option");
	if (flags & WIN_flag_control)
		add(wmgr_translate("Ctrl"));
	return out.empty() ? "<none>" : out;
}
