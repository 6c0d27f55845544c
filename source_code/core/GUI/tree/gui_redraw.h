#pragma once
// Whether the window draws this frame. A window at rest costs almost nothing: a frame that
// nothing below asks to draw still runs its per-frame work (timers, bindings, the controllers'
// frame calls and provider polls, layout) but skips drawing and swapping. Main thread only.
//
// Two ways to ask:
//  - gui_redraw_next_frame(): once; the next frame draws. The toolkit calls it for an event
//    from the window, a layout change (gui_widget::inval_repack), a provider value or text
//    pushed to its subscribers (a progress bar's value), a changed binding, a fired timer and a
//    new root controller. A widget whose look follows provider state that nothing pushes
//    answers gui_widget::look_key instead, which the window compares every frame.
//  - gui_redraw_hold: while one is held, every frame draws. Whatever moves by itself holds
//    one for as long as it moves: a floating window's transition (fade, blur, zoom), an
//    animation, a progress that advances without a provider value. Keep it as a member and
//    set it each frame from the running state; it lets go when destroyed.
//
// The window calls gui_redraw_take() once per frame, after the layout and before drawing.
#include <cstddef>

class gui_widget;

void gui_redraw_next_frame();

class gui_redraw_hold {
public:
	gui_redraw_hold() = default;
	~gui_redraw_hold() { set(false); }
	gui_redraw_hold(const gui_redraw_hold&) = delete;
	gui_redraw_hold& operator=(const gui_redraw_hold&) = delete;
	void set(bool running);
	bool held() const { return held_; }

private:
	bool held_ = false;
};
// How many holds are held now.
int gui_redraw_holds();

// How many takes have answered "draw" (benchmarks and tests).
long gui_redraw_drawn_count();

// Whether this frame draws: a request since the last take, a hold, or a widget under root
// whose look_key changed since the last take. Clears the request, so one made while drawing
// is for the next frame.
bool gui_redraw_take(gui_widget* root);
