#include "core/GUI/tree/gui_redraw.h"

#include <unordered_map>

#include "core/GUI/tree/gui_widget.h"

namespace {
bool s_requested = true;  // the first frame draws
int s_holds = 0;
long s_drawn = 0;
// The look keys seen at the last take, by widget.
std::unordered_map<const gui_widget*, unsigned> s_looks, s_next_looks;

// Records every key under w; true when one is new or differs.
bool looks_changed(gui_widget* w)
{
	bool changed = false;
	const unsigned key = w->look_key();
	if (key != 0) {
		auto it = s_looks.find(w);
		changed = it == s_looks.end() || it->second != key;
		s_next_looks[w] = key;
	}
	for (int i = 0; i < w->count_children(); ++i)
		changed = looks_changed(w->get_nth_child(i)) || changed;
	return changed;
}
}  // namespace

void gui_redraw_next_frame() { s_requested = true; }

void gui_redraw_hold::set(bool running)
{
	if (running == held_)
		return;
	held_ = running;
	s_holds += running ? 1 : -1;
}

int gui_redraw_holds() { return s_holds; }

long gui_redraw_drawn_count() { return s_drawn; }

bool gui_redraw_take(gui_widget* root)
{
	s_next_looks.clear();
	const bool looks = root && looks_changed(root);
	s_looks.swap(s_next_looks);
	const bool draw = s_requested || s_holds > 0 || looks;
	s_requested = false;
	s_drawn += draw ? 1 : 0;
	return draw;
}
