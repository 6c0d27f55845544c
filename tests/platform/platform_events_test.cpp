// The event loop: SDL events pushed onto the queue reach a window's delegate, one per turn.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/window/WIN_app.h"
#include "core/platform/input/WIN_events_sdl.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/window/WIN_window.h"
#include "core/shell/shell/RADAVI_shell.h"
#include "platform_test_support.h"

namespace {

// One recorded delegate call: its kind and integer arguments, both compared, so a wrong order or
// value fails; the stream operator lets gtest print a mismatch readably.
struct call {
	std::string what;
	std::vector<int> args;
	bool operator==(const call& o) const { return what == o.what && args == o.args; }
};
std::ostream& operator<<(std::ostream& os, const call& c)
{
	os << c.what << "(";
	for (size_t i = 0; i < c.args.size(); ++i)
		os << (i ? "," : "") << c.args[i];
	return os << ")";
}

// Global because the delegate's callbacks are captureless lambdas; SetUp clears it before every
// test.
std::vector<call> g_calls;
void rec(const char* what, std::vector<int> args) { g_calls.push_back({what, std::move(args)}); }

// Every callback ignores its context pointer and records its kind with its arguments; mouse calls
// end with the button number the platform reported.
WIN_ogl_window_delegate recording_delegate()
{
	WIN_ogl_window_delegate d;
	d.mouse_down = [](void*, int x, int y, int b) { rec("down", {x, y, b}); };
	d.mouse_up = [](void*, int x, int y, int b) { rec("up", {x, y, b}); };
	d.mouse_move = [](void*, int x, int y) { rec("move", {x, y}); };
	d.mouse_wheel = [](void*, int x, int y, int axis, int clicks) { rec("wheel", {x, y, axis, clicks}); };
	d.repaint = [](void*) { rec("repaint", {}); };
	d.reshaped = [](void*, int l, int t, int w, int h) { rec("reshaped", {l, t, w, h}); };
	d.got_keyboard_focus = [](void*) { rec("focus", {}); };
	d.lost_keyboard_focus = [](void*) { rec("unfocus", {}); };
	d.key_press_down = [](void*, int c, int v, int f) { rec("key_down", {c, v, f}); };
	d.key_press_up = [](void*, int c, int v, int f) { rec("key_up", {c, v, f}); };
	d.wants_close = [](void*) { rec("close", {}); };
	return d;
}

class EventLoop : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!platform_gl_usable())
			GTEST_SKIP() << "no display for an OpenGL window";
		// The fixture window is created hidden, 200 x 100 at (30, 40).
		WIN_set_create_hidden(true);
		w = WIN_ogl_window_create(30, 40, 200, 100, 0, 0, win_style_titled, nullptr);
		ASSERT_NE(w, nullptr);
		delegate = recording_delegate();
		WIN_ogl_window_set_delegate(w, &delegate);
		// Pumping first brings the events the window's creation raised into the queue, so the
		// flush removes them and each test sees only the events it pushes itself.
		SDL_PumpEvents();
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		g_calls.clear();
		// Key translation keeps state between events, so it is reset here or a previous test's
		// presses would change the triples.
		g_win_key_state = WIN_key_state();
	}
	void TearDown() override
	{
		// SetUp may skip before a window exists, so destruction is guarded.
		if (w)
			WIN_ogl_window_destroy(w);
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}

	// SDL_PushEvent returns 1 only when the event was queued; anything else fails the test at
	// once.
	void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
	SDL_Event button(bool down, Uint8 b, int x, int y)
	{
		SDL_Event e{};
		e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		// Every built event carries the window's os_id, so dispatch can find the window and its
		// delegate.
		e.button.windowID = w->os_id;
		e.button.button = b;
		e.button.x = x;
		e.button.y = y;
		return e;
	}
	SDL_Event key(bool down, SDL_Scancode sc, SDL_Keycode sym, bool repeat = false)
	{
		SDL_Event e{};
		e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		e.key.windowID = w->os_id;
		e.key.repeat = repeat;
		e.key.keysym.scancode = sc;
		e.key.keysym.sym = sym;
		return e;
	}
	SDL_Event text(const char* t)
	{
		SDL_Event e{};
		e.type = SDL_TEXTINPUT;
		e.text.windowID = w->os_id;
		// The copy stops one byte short and the event was zeroed, so the text is always
		// terminated.
		std::strncpy(e.text.text, t, sizeof e.text.text - 1);
		return e;
	}
	SDL_Event window_event(Uint8 ev)
	{
		SDL_Event e{};
		e.type = SDL_WINDOWEVENT;
		e.window.windowID = w->os_id;
		e.window.event = ev;
		return e;
	}
	// Runs turns until the queue is empty; returns how many took an event.
	int drain()
	{
		int n = 0;
		// A null peek only counts waiting events; the cap of 100 turns stops a loop that never
		// empties the queue.
		while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && n < 100) {
			WIN_event_loop_once(nullptr, nullptr);
			++n;
		}
		return n;
	}
	// Only the calls of these kinds (the real window system may add its own).
	std::vector<call> calls_of(std::initializer_list<const char*> kinds)
	{
		std::vector<call> out;
		for (const call& c : g_calls)
			for (const char* k : kinds)
				if (c.what == k)
					out.push_back(c);
		return out;
	}

	platform_state_keeper keep;
	WIN_ogl_window* w = nullptr;
	WIN_ogl_window_delegate delegate;
};

// A path typed faster than frames are drawn is whole after one turn, not one key a frame.
TEST_F(EventLoop, EveryWaitingEventInOneTurnInOrder)
{
	push(button(true, SDL_BUTTON_LEFT, 1, 2));
	push(button(false, SDL_BUTTON_LEFT, 1, 2));
	const std::string typed = "/home/pilot/Skyvane 11/";
	// Every character uses scancode A with the character as keycode; the text event beside it
	// supplies the typed character.
	for (char c : typed) {
		push(key(true, SDL_SCANCODE_A, c));
		push(text(std::string(1, c).c_str()));
		push(key(false, SDL_SCANCODE_A, c));
	}
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
	const std::vector<call> got = calls_of({"down", "up", "key_down"});
	// Two button calls plus one key-down per character: the path has 23 characters, so 25 calls,
	// all after a single turn.
	ASSERT_EQ(got.size(), 2 + typed.size());
	// The left button is reported as 0.
	EXPECT_EQ(got[0], (call{"down", {1, 2, 0}}));
	EXPECT_EQ(got[1], (call{"up", {1, 2, 0}}));
	for (size_t i = 0; i < typed.size(); ++i)
		EXPECT_EQ(got[2 + i].args[0], static_cast<unsigned char>(typed[i])) << i;
}

// While a chooser is open over the window its keys and clicks are dropped, not kept for after
// it (a Back clicked meanwhile left the flow once the chooser closed); window events still pass.
TEST_F(EventLoop, HeldInputIsDroppedNotQueued)
{
	WIN_hold_input(true);
	push(button(true, SDL_BUTTON_LEFT, 1, 2));
	push(key(true, SDL_SCANCODE_A, 'a'));
	push(window_event(SDL_WINDOWEVENT_CLOSE));
	// One turn while input is held: the click and the key are thrown away, the close still reaches
	// the delegate.
	WIN_event_loop_once(nullptr, nullptr);
	WIN_hold_input(false);
	push(button(false, SDL_BUTTON_LEFT, 3, 4));
	drain();
	// Only the button released after the hold ended arrives.
	EXPECT_EQ(calls_of({"down", "up", "key_down"}), (std::vector<call>{{"up", {3, 4, 0}}}));
	EXPECT_EQ(calls_of({"close"}).size(), 1u);
}

TEST_F(EventLoop, ARunOfMovesIsTakenAsItsLastInOneTurn)
{
	auto move = [&](int x, int y) {
		SDL_Event m{};
		m.type = SDL_MOUSEMOTION;
		m.motion.windowID = w->os_id;
		m.motion.x = x;
		m.motion.y = y;
		push(m);
	};
	// Forty moves, then a press, two moves and a release; drain must take them all in one turn,
	// with each run of moves reduced to its last position: (39, 78) and then (51, 61).
	for (int i = 0; i < 40; ++i)
		move(i, 2 * i);
	push(button(true, SDL_BUTTON_LEFT, 39, 78));
	move(50, 60);
	move(51, 61);
	push(button(false, SDL_BUTTON_LEFT, 51, 61));
	EXPECT_EQ(drain(), 1);
	EXPECT_EQ(calls_of({"down", "up", "move"}),
	          (std::vector<call>{{"move", {39, 78}}, {"down", {39, 78, 0}}, {"move", {51, 61}}, {"up", {51, 61, 0}}}));
}

TEST_F(EventLoop, MouseButtonsMovesAndWheel)
{
	push(button(true, SDL_BUTTON_RIGHT, 5, 6));
	push(button(true, SDL_BUTTON_MIDDLE, 7, 8));
	push(button(false, SDL_BUTTON_X1, 9, 10));
	SDL_Event m{};
	m.type = SDL_MOUSEMOTION;
	m.motion.windowID = w->os_id;
	m.motion.x = 11;
	m.motion.y = 12;
	m.motion.state = SDL_BUTTON_LMASK;  // a drag is a move too
	push(m);
	struct wheel {
		float y;
		Uint32 dir;
	};
	// Wheel clicks come from the precise value rounded to nearest, negated when flipped: 1.4 gives
	// 1, -2.6 gives -3, flipped 1.0 gives -1 and 0.4 gives 0; axis 0 is vertical and the position
	// is the wheel's mouse position.
	for (wheel k : {wheel{1.4f, SDL_MOUSEWHEEL_NORMAL}, wheel{-2.6f, SDL_MOUSEWHEEL_NORMAL},
	                wheel{1.0f, SDL_MOUSEWHEEL_FLIPPED}, wheel{0.4f, SDL_MOUSEWHEEL_NORMAL}}) {
		SDL_Event e{};
		e.type = SDL_MOUSEWHEEL;
		e.wheel.windowID = w->os_id;
		e.wheel.preciseY = k.y;
		e.wheel.y = static_cast<Sint32>(k.y);
		e.wheel.direction = k.dir;
		e.wheel.mouseX = 20;
		e.wheel.mouseY = 21;
		push(e);
	}
	drain();
	// Right is reported as 1; middle and X1 both as 2.
	EXPECT_EQ(calls_of({"down", "up", "move", "wheel"}), (std::vector<call>{{"down", {5, 6, 1}},
	                                                                        {"down", {7, 8, 2}},
	                                                                        {"up", {9, 10, 2}},
	                                                                        {"move", {11, 12}},
	                                                                        {"wheel", {20, 21, 0, 1}},
	                                                                        {"wheel", {20, 21, 0, -3}},
	                                                                        {"wheel", {20, 21, 0, -1}},
	                                                                        {"wheel", {20, 21, 0, 0}}}));
}

TEST_F(EventLoop, TypedTextJoinsItsKeyDown)
{
	// Three SDL events give two dispatches: the text joins its key-down instead of being
	// dispatched on its own.
	const unsigned long dispatched = WIN_events_dispatched();
	push(key(true, SDL_SCANCODE_A, 'a'));
	push(text("a"));
	push(key(false, SDL_SCANCODE_A, 'a'));
	EXPECT_EQ(drain(), 1);
	EXPECT_EQ(WIN_events_dispatched() - dispatched, 2u);
	EXPECT_EQ(calls_of({"key_down", "key_up"}),
	          (std::vector<call>{{"key_down", {'a', 65, 8}}, {"key_up", {'a', 65, 16}}}));
}

TEST_F(EventLoop, DeadKeyDoesNotTakeTheVowelsText)
{
	// The apostrophe, a dead key here, has no text of its own; the é typed after it must go to the
	// E key-down, not back to the apostrophe.
	push(key(true, SDL_SCANCODE_APOSTROPHE, '\''));
	push(key(false, SDL_SCANCODE_APOSTROPHE, '\''));
	push(key(true, SDL_SCANCODE_E, 'e'));
	push(text("\xC3\xA9"));
	drain();
	EXPECT_EQ(calls_of({"key_down", "key_up"}),
	          (std::vector<call>{{"key_down", {0, 180, 8}}, {"key_up", {0, 180, 16}}, {"key_down", {0xE9, 69, 8}}}));
}

TEST_F(EventLoop, TextWithoutAKeyIsAPressOfNoKey)
{
	// A euro sign with no key event arrives as a press and a release of vkey 0, both carrying the
	// first UTF-16 unit, 0x20AC.
	push(text("\xE2\x82\xAC"));
	drain();
	EXPECT_EQ(calls_of({"key_down", "key_up"}),
	          (std::vector<call>{{"key_down", {0x20AC, 0, 8}}, {"key_up", {0x20AC, 0, 16}}}));
}

// What each key-down could read as its typed text while it was being delivered.
std::vector<std::string> g_typed;

TEST_F(EventLoop, TypedTextIsReadableOnlyWhileItsKeyDownIsDelivered)
{
	// These overrides record what WIN_typed_text returns during each delivery instead of the
	// triples.
	delegate.key_press_down = [](void*, int, int, int) { g_typed.push_back(WIN_typed_text()); };
	delegate.key_press_up = [](void*, int, int, int) { g_typed.push_back(std::string("up:") + WIN_typed_text()); };
	g_typed.clear();
	push(key(true, SDL_SCANCODE_E, 'e'));
	push(text("\xC3\xA9"));  // a vowel after a dead key: a character the triple cannot carry
	push(key(false, SDL_SCANCODE_E, 'e'));
	push(key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
	push(key(false, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
	push(text("\xE4\xB8\xAD\xE6\x96\x87"));  // an input method commits two characters
	drain();
	// Each key-down reads its own whole text (empty for Backspace, which has none), each key-up
	// reads nothing, and nothing is left readable once delivery ends.
	EXPECT_EQ(g_typed, (std::vector<std::string>{"\xC3\xA9", "up:", "", "up:", "\xE4\xB8\xAD\xE6\x96\x87", "up:"}));
	EXPECT_STREQ(WIN_typed_text(), "");
}

TEST_F(EventLoop, WindowNotifications)
{
	// Close maps to close, focus lost and gained to unfocus and focus, exposed to repaint, moved
	// to reshaped.
	push(window_event(SDL_WINDOWEVENT_CLOSE));
	push(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
	push(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
	push(window_event(SDL_WINDOWEVENT_EXPOSED));
	push(window_event(SDL_WINDOWEVENT_MOVED));
	drain();
	// The position comes back as left, top, right, bottom, so the reshaped width and height are
	// the differences.
	int r[4];
	WIN_ogl_window_get_position(w, r);
	EXPECT_EQ(calls_of({"close", "unfocus", "focus", "repaint", "reshaped"}),
	          (std::vector<call>{{"close", {}},
	                             {"unfocus", {}},
	                             {"focus", {}},
	                             {"repaint", {}},
	                             {"reshaped", {r[0], r[1], r[2] - r[0], r[3] - r[1]}}}));
	EXPECT_EQ(r[2] - r[0], 200);
	EXPECT_EQ(r[3] - r[1], 100);
	// Closing is the delegate owner's business: the window is still there.
	EXPECT_EQ(WIN_ogl_window_from_os_id(w->os_id), w);
}

TEST_F(EventLoop, ReshapeDuringReshapeIsDropped)
{
	// Statics because the replacement callback cannot capture; they are reset since statics
	// outlive each run.
	static int depth = 0, calls = 0;
	depth = calls = 0;
	static Uint32 id = 0;
	id = w->os_id;
	delegate.reshaped = [](void*, int, int, int, int) {
		++calls;
		++depth;
		SDL_Event e{};
		e.type = SDL_WINDOWEVENT;
		e.window.windowID = id;
		e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
		// Without the drop each nested dispatch would call reshaped again, up to depth 3; one call
		// proves a reshape arriving during a reshape is discarded.
		if (depth < 3)
			WIN_dispatch_event(e);
		--depth;
	};
	push(window_event(SDL_WINDOWEVENT_MOVED));
	drain();
	EXPECT_EQ(calls, 1);
}

TEST_F(EventLoop, NothingReachesAWindowWithoutADelegate)
{
	WIN_ogl_window_set_delegate(w, nullptr);
	push(button(true, SDL_BUTTON_LEFT, 1, 1));
	push(key(true, SDL_SCANCODE_A, 'a'));
	push(window_event(SDL_WINDOWEVENT_CLOSE));
	SDL_Event other = button(true, SDL_BUTTON_LEFT, 1, 1);
	// During the drain the window has no delegate, and this event names no window at all; neither
	// kind may record anything.
	other.button.windowID = w->os_id + 1000;  // no such window
	WIN_ogl_window_set_delegate(w, &delegate);
	push(other);
	WIN_ogl_window_set_delegate(w, nullptr);
	drain();
	EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventLoop, ModifierSnapshotIsTakenWithEachEvent)
{
	// Shift sets shift_key, Caps Lock capslock_key, and the GUI key control_key; no Alt, so
	// option_key stays 0.
	SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_CAPS | KMOD_RGUI));
	push(button(true, SDL_BUTTON_LEFT, 0, 0));
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(shift_key, 1);
	EXPECT_EQ(capslock_key, 1);
	EXPECT_EQ(control_key, 1);
	EXPECT_EQ(option_key, 0);
	SDL_SetModState(KMOD_NONE);
	push(button(false, SDL_BUTTON_LEFT, 0, 0));
	WIN_event_loop_once(nullptr, nullptr);
	EXPECT_EQ(shift_key + capslock_key + control_key + option_key, 0);
}

int g_pre = 0, g_post = 0;

TEST_F(EventLoop, RunAppTurnsUntilQuit)
{
	// WIN_quit_app's effect outlasts the call, so the flag is cleared before and after.
	sim_is_done = false;
	g_pre = g_post = 0;
	auto pre = []() -> int { return ++g_pre; };
	auto post = []() -> int {
		if (++g_post == 3)
			WIN_quit_app();
		return 7;
	};
	// One turn returns what the post hook returns; with no hooks it returns 0.
	EXPECT_EQ(WIN_event_loop_once(pre, post), 7);
	EXPECT_EQ(WIN_event_loop_once(nullptr, nullptr), 0);
	g_pre = g_post = 0;
	// The post hook quits on its third call, so the app runs exactly three turns and then returns
	// 1.
	EXPECT_EQ(WIN_run_app(pre, post), 1);
	EXPECT_EQ(g_pre, 3);
	EXPECT_EQ(g_post, 3);
	// Already done: not one more turn.
	EXPECT_EQ(WIN_run_app(pre, post), 1);
	EXPECT_EQ(g_pre, 3);
	sim_is_done = false;
}

TEST_F(EventLoop, DeviceChangesReachTheApplicationDelegate)
{
	static int joys = 0;
	// Joystick arrival and removal both call got_new_joy; the previous application delegate is put
	// back afterwards.
	joys = 0;
	skyvane_app_delegate app;
	app.got_new_joy = [](void*) { ++joys; };
	skyvane_app_delegate* before = WIN_get_app_delegate();
	WIN_set_app_deleate(&app);
	SDL_Event e{};
	e.type = SDL_JOYDEVICEADDED;
	push(e);
	e.type = SDL_JOYDEVICEREMOVED;
	push(e);
	drain();
	EXPECT_EQ(joys, 2);
	WIN_set_app_deleate(before);
}

}  // namespace
