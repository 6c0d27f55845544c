#pragma once
// Directional keyboard focus. A map's nodes are the rectangles of the widgets that can take
// focus; its links say where each direction leads from a node. The standard handler builds a
// fresh map for every key press, so a map never outlives a layout. Main thread only.
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "core/GUI/tree/gui_types.h"

class gui_commander;
class gui_widget;

// Directions as bits; an entry mask holds the directions from which a node may be entered.
enum gui_focus_direction : int { focus_left = 1, focus_down = 2, focus_right = 4, focus_up = 8 };
// Left and right, down and up.
inline int gui_focus_opposite(int dir) { return ((dir << 2) | (dir >> 2)) & 15; }
// The direction of controller buttons 1-4 (left, right, up, down); 0 for any other button.
int gui_focus_direction_for_button(controller_button button);

struct gui_focus_node {
	int rect[4];  // left, bottom, right, top
	bool enabled;
	int entry_mask;
};

// The node that dir leads to from node n among the enabled nodes, or -1: the aligned pass, else
// the fallback by direct distance, then the line check, then the chosen node's entry mask.
int gui_focus_choose_link(const std::vector<gui_focus_node>& nodes, int n, int dir);
// The enabled node at the edge that a search in dir starts from, or -1.
int gui_focus_start_node(const std::vector<gui_focus_node>& nodes, int dir);

template <typename T>
class UTL_focus_map {
public:
	bool empty() const { return keys_.empty(); }
	// In the order they were added, which decides ties.
	const std::vector<T>& node_keys() const { return keys_; }
	bool has_node(T key) const { return index_.count(key) != 0; }
	bool is_enabled_node(T key) const
	{
		const gui_focus_node* n = find(key);
		return n && n->enabled;
	}
	// Null when key is not a node.
	gui_focus_node* get_node(T key) { return const_cast<gui_focus_node*>(find(key)); }
	// A new node is enabled with entry mask 15; a key that is already a node is left as it is.
	bool add_node(T key, const int* rect)
	{
		if (has_node(key))
			return false;
		index_[key] = keys_.size();
		keys_.push_back(key);
		nodes_.push_back(gui_focus_node{{rect[0], rect[1], rect[2], rect[3]}, true, 15});
		return true;
	}
	void set_link(T from, int dir, T to) { links_[std::make_pair(from, dir)] = to; }
	void remove_link(T from, int dir) { links_.erase(std::make_pair(from, dir)); }
	bool get_link(T from, int dir, T* to) const
	{
		auto it = links_.find(std::make_pair(from, dir));
		if (it == links_.end())
			return false;
		*to = it->second;
		return true;
	}

	// Links every enabled node in each direction its mask allows, keeping links already made.
	void auto_calculate_links()
	{
		for (size_t i = 0; i < nodes_.size(); ++i) {
			if (!nodes_[i].enabled)
				continue;
			for (int dir = focus_left; dir <= focus_up; dir <<= 1) {
				const auto key = std::make_pair(keys_[i], dir);
				if (!(nodes_[i].entry_mask & dir) || links_.count(key))
					continue;
				const int to = gui_focus_choose_link(nodes_, static_cast<int>(i), dir);
				if (to >= 0)
					links_[key] = keys_[to];
			}
		}
	}

	bool get_start_node_for_direction(int dir, T* out) const
	{
		const int i = gui_focus_start_node(nodes_, dir);
		if (i < 0)
			return false;
		*out = keys_[i];
		return true;
	}

	// Takes the other map's nodes that are new here, with their links to enabled nodes;
	// returns how many enabled nodes came.
	int merge(const UTL_focus_map& other)
	{
		std::vector<T> fresh;
		for (size_t i = 0; i < other.keys_.size(); ++i)
			if (add_node(other.keys_[i], other.nodes_[i].rect)) {
				nodes_.back() = other.nodes_[i];
				fresh.push_back(other.keys_[i]);
			}
		int enabled = 0;
		for (T key : fresh) {
			if (!is_enabled_node(key))
				continue;
			++enabled;
			for (int dir = focus_left; dir <= focus_up; dir <<= 1) {
				T to;
				if (other.get_link(key, dir, &to) && other.is_enabled_node(to))
					set_link(key, dir, to);
			}
		}
		return enabled;
	}

private:
	const gui_focus_node* find(T key) const
	{
		auto it = index_.find(key);
		return it == index_.end() ? nullptr : &nodes_[it->second];
	}

	std::vector<T> keys_;
	std::vector<gui_focus_node> nodes_;
	std::map<T, size_t> index_;
	std::map<std::pair<T, int>, T> links_;
};

class gui_focus_map : public UTL_focus_map<gui_widget*> {
public:
	// Adds the widgets under root that can take focus and can be seen, each with its visible
	// bounds; a widget is taken only when nothing below it was.
	void populate_widget_hierarchy(gui_widget* root);

private:
	// The number of nodes found at or below w.
	int populate(gui_widget* w);
};

typedef void (*gui_focus_map_callback)(void* context, gui_focus_map& map);

// Moves focus under root by controller buttons 1-4 on key-down. The callbacks (each may be null)
// add nodes before the tree is read, and edit the map before and after linking. False when the
// event is not used: another button, a key-up, or nothing under root to go to.
bool gui_focus_map_std_nav_handler(controller_button button, int flags, void* context, gui_widget* root,
                                   gui_commander* preferred, gui_focus_map_callback add_targets,
                                   gui_focus_map_callback edit_before, gui_focus_map_callback edit_after);
