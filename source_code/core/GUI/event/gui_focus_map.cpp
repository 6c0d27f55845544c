#include "core/GUI/event/gui_focus_map.h"

#include <cmath>

#include "core/GUI/tree/gui_widget.h"

namespace {
struct point {
	float x, y;
};

bool horizontal(int dir) { return dir == focus_left || dir == focus_right; }

// The midpoint of r's edge on the side dir points to.
point edge_mid(const int* r, int dir)
{
	const float mx = (r[0] + r[2]) * 0.5f, my = (r[1] + r[3]) * 0.5f;
	switch (dir) {
	case focus_left: return {static_cast<float>(r[0]), my};
	case focus_right: return {static_cast<float>(r[2]), my};
	case focus_down: return {mx, static_cast<float>(r[1])};
	default: return {mx, static_cast<float>(r[3])};
	}
}

// How far c lies beyond n in dir; negative when it does not lie beyond.
int gap(const int* n, const int* c, int dir)
{
	switch (dir) {
	case focus_left: return n[0] - c[2];
	case focus_down: return n[1] - c[3];
	case focus_right: return c[0] - n[2];
	default: return c[1] - n[3];
	}
}

// The two rectangles share some of their extent across dir.
bool overlaps_across(const int* n, const int* c, int dir)
{
	if (horizontal(dir))
		return c[1] < n[3] && n[1] < c[3];
	return c[0] < n[2] && n[0] < c[2];
}

// Edge to facing edge, lengthened by how far the line leans away from dir.
float direct_distance(const int* n, const int* c, int dir)
{
	const point a = edge_mid(n, dir), b = edge_mid(c, gui_focus_opposite(dir));
	const float dx = b.x - a.x, dy = b.y - a.y;
	const float len = std::sqrt(dx * dx + dy * dy);
	if (len == 0)
		return 0;
	const float along = dir == focus_left ? -dx : dir == focus_right ? dx : dir == focus_down ? -dy : dy;
	float cosine = along / len;
	if (cosine > -0.1f && cosine < 0.1f)
		cosine = cosine < 0 ? -0.1f : 0.1f;
	return len / cosine;
}

// Where on a -> b (0 at a, 1 at b) the segment crosses m's edge facing back towards a, strictly
// inside that edge; -1 when it does not.
float crossing(point a, point b, const int* m, int dir)
{
	const point e = edge_mid(m, gui_focus_opposite(dir));
	const float from = horizontal(dir) ? a.x : a.y, to = horizontal(dir) ? b.x : b.y;
	if (from == to)
		return -1;
	const float t = ((horizontal(dir) ? e.x : e.y) - from) / (to - from);
	const float across = horizontal(dir) ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
	const float lo = horizontal(dir) ? m[1] : m[0], hi = horizontal(dir) ? m[3] : m[2];
	return across > lo && across < hi ? t : -1;
}
}  // namespace

int gui_focus_direction_for_button(controller_button button)
{
	switch (button) {
	case cb_left: return focus_left;
	case cb_right: return focus_right;
	case cb_up: return focus_up;
	case cb_down: return focus_down;
	default: return 0;
	}
}

int gui_focus_choose_link(const std::vector<gui_focus_node>& nodes, int n, int dir)
{
	const int* nr = nodes[n].rect;
	const int count = static_cast<int>(nodes.size());
	int best = -1, best_gap = 0, best_whole = 0;
	for (int c = 0; c < count; ++c) {
		if (c == n || !nodes[c].enabled || !overlaps_across(nr, nodes[c].rect, dir))
			continue;
		const int g = gap(nr, nodes[c].rect, dir);
		if (g < 0)
			continue;
		const int whole = static_cast<int>(direct_distance(nr, nodes[c].rect, dir));
		if (best < 0 || g < best_gap || (g == best_gap && whole < best_whole))
			best = c, best_gap = g, best_whole = whole;
	}
	if (best < 0) {
		float best_dist = 0;
		for (int c = 0; c < count; ++c) {
			if (c == n || !nodes[c].enabled || gap(nr, nodes[c].rect, dir) < 0)
				continue;
			const float d = direct_distance(nr, nodes[c].rect, dir);
			if (static_cast<int>(d) > 0 && (best < 0 || d < best_dist))
				best = c, best_dist = d;
		}
	}
	if (best < 0)
		return -1;

	// A node standing across the way to the choice is met first.
	const point a = edge_mid(nr, dir), b = edge_mid(nodes[best].rect, gui_focus_opposite(dir));
	int nearest = best;
	float nearest_t = 1;
	for (int m = 0; m < count; ++m) {
		if (m == n || m == best || !nodes[m].enabled)
			continue;
		const float t = crossing(a, b, nodes[m].rect, dir);
		if (t >= 0 && t < nearest_t)
			nearest = m, nearest_t = t;
	}
	return nodes[nearest].entry_mask & gui_focus_opposite(dir) ? nearest : -1;
}

int gui_focus_start_node(const std::vector<gui_focus_node>& nodes, int dir)
{
	int best = -1;
	for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
		if (!nodes[i].enabled)
			continue;
		if (best < 0) {
			best = i;
			continue;
		}
		const int* r = nodes[i].rect;
		const int* b = nodes[best].rect;
		const bool better = dir == focus_left    ? r[0] < b[0]
		                    : dir == focus_down  ? r[1] < b[1]
		                    : dir == focus_right ? r[2] > b[2]
		                                         : r[3] > b[3];
		if (better)
			best = i;
	}
	return best;
}

void gui_focus_map::populate_widget_hierarchy(gui_widget* root) { populate(root); }

int gui_focus_map::populate(gui_widget* w)
{
	// Empty for what cannot be seen: opacity 0 up the chain, zero size, clipped away by an
	// ancestor or a switcher's other pages; not for what a scroller can bring into view.
	int visible[4];
	if (!w->get_navigable_bounds(visible))
		return 0;
	if (has_node(w))
		return 1;
	int found = 0;
	if (w->is_focus_subspace() && !w->is_focus_barrier()) {
		// Each child links its own nodes first; the links leaving it are made with the rest.
		for (int i = 0; i < w->count_children(); ++i) {
			gui_focus_map sub;
			sub.populate_widget_hierarchy(w->get_nth_child(i));
			sub.auto_calculate_links();
			found += merge(sub);
		}
	} else if (!w->is_focus_barrier()) {
		for (int i = 0; i < w->count_children(); ++i)
			found += populate(w->get_nth_child(i));
	}
	if (found == 0 && w->can_take_focus()) {
		add_node(w, visible);
		return 1;
	}
	return found;
}

bool gui_focus_map_std_nav_handler(controller_button button, int flags, void* context, gui_widget* root,
                                   gui_commander* preferred, gui_focus_map_callback add_targets,
                                   gui_focus_map_callback edit_before, gui_focus_map_callback edit_after)
{
	const int dir = gui_focus_direction_for_button(button);
	if (!dir || !(flags & gui_key_down) || !root)
		return false;
	gui_focus_map map;
	if (add_targets)
		add_targets(context, map);
	map.populate_widget_hierarchy(root);
	if (edit_before)
		edit_before(context, map);
	map.auto_calculate_links();
	if (edit_after)
		edit_after(context, map);
	if (map.empty())
		return false;

	// A disabled node cannot be seen: it is neither a place to move from nor one to land on.
	gui_widget* holder = dynamic_cast<gui_widget*>(gui_commander::get_command_focus());
	if (holder && map.is_enabled_node(holder)) {
		gui_widget* to = nullptr;
		if (map.get_link(holder, dir, &to) && map.is_enabled_node(to))
			to->try_take_focus();
		return true;
	}
	gui_widget* target = dynamic_cast<gui_widget*>(preferred);
	if (!target || !map.is_enabled_node(target))
		if (!map.get_start_node_for_direction(dir, &target))
			return false;
	target->try_take_focus();
	return true;
}
