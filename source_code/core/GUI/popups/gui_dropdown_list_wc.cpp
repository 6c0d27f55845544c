/*
 * Builds a drop-down's open list and shows it in a floating window that covers the desktop.
 * rebuild makes a list_cover holding a column of radio buttons, and place positions the column
 * under or over the drop-down. set_shown creates the window and gives focus to the selected item,
 * or destroys the window again. Choices go back to the drop-down through the radio-button group
 * calls or Return, and a press outside the list or Escape cancels.
 */
#include "core/GUI/popups/gui_dropdown_list_wc.h"

#include <algorithm>

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/popups/gui_floating_window_mgr.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/input/WIN_keys.h"

namespace {
// The list floats above popups (a drop-down sits in one).
const gui_window_layer k_list_layer = 3;
const int k_item_cells = 6;
const int k_item_phase_cells[7] = {2, 4, 3, 5, 0, 1, 0};

// Covers the desktop; the list sits at its place inside, and a press anywhere else closes it.
class list_cover : public gui_container {
public:
	// The cover has no parent widget; it becomes the root widget through the builder in rebuild.
	explicit list_cover(gui_dropdown* owner) : gui_container(-1, nullptr, gui_widget_no_flags), owner_(owner) {}
	// Every child, in practice the single column, is put at place, whatever the cover's own size.
	void compute_child_area(const int*, int, int* out) override { std::copy(place, place + 4, out); }
	gui_event_result click_down(float x, float y, int, int) override
	{
		// A press on the list's separator or cap does nothing; one outside it closes the list.
		if (!(place[0] <= x && x < place[2] && place[1] <= y && y < place[3]))
			owner_->cancel();
		return gui_ate_it;
	}
	// Eats the wheel so the desktop under the list does not scroll while the list is open.
	gui_event_result scroll_wheel(float, float, int) override { return gui_ate_it; }
	int place[4] = {0, 0, 0, 0};

private:
	gui_dropdown* owner_;
};

// The maker that install hands to gui_dropdown; each call makes a new list for that drop-down.
gui_dropdown_list* make_list(gui_dropdown* owner) { return new gui_dropdown_list_wc(owner); }
}  // namespace

void gui_dropdown_list_wc::install() { gui_dropdown::set_list_maker(make_list); }

gui_dropdown_list_wc::gui_dropdown_list_wc(gui_dropdown* owner)
    : gui_layout_widget_controller("Dropdown list"), owner_(owner)
{
}

gui_dropdown_list_wc::~gui_dropdown_list_wc()
{
	// Tells the drop-down first so it stops using this list. If the window still exists it is
	// removed, keeping the content, because this object is the content being deleted.
	owner_->forget_list();
	if (g_window_mgr && g_window_mgr->has_window(this))
		g_window_mgr->destroy_window(this, destroy_keep_content);
}

void gui_dropdown_list_wc::rebuild()
{
	auto* cover = new list_cover(owner_);
	gui_builder b(this, &g_pln_theme, 1.0f);
	b.BEGIN_custom_container(cover);
	b.START_col(align_h_fill, align_top, "Dropdown list");
	for (int i = 0; i < owner_->item_count(); ++i) {
		const std::string label = owner_->item_label(i);
		// An item labelled exactly "-" becomes a separator image and gets no button.
		if (label == "-") {
			b.ADD_placard_image_h("dropdown_popup_separator.png");
			continue;
		}
		// Each button's id is its item index, and the drop-down's id is its group, so a choice
		// reports the index to owner_->choose.
		auto* r = new gui_radio_button(i, nullptr, owner_->item_image(), "focus_res_square.png", k_item_cells, true,
		                               owner_->item_style(), aspect_free, true, true, this, owner_->get_id());
		r->reset_image_stack(k_item_cells, k_item_phase_cells, 0);
		r->set_all_label(label);
		r->set_label_just(just_left);
		r->set_width_minima(10, 10);
		b.ADD_custom_widget(r);
	}
	if (!owner_->bottom_cap_image().empty())
		b.ADD_placard_image_h(owner_->bottom_cap_image());
	b.END_col();
	b.END_custom_container();
	b.finish();
	// The column is the cover's only child.
	list_ = cover->get_nth_child(0);
	place();
}

void gui_dropdown_list_wc::place()
{
	auto* cover = dynamic_cast<list_cover*>(get_root_widget());
	if (!cover || !list_)
		return;
	const int* d = owner_->bounds();
	int h = 0;
	// The list is measured at the drop-down's width, which place also uses as the list's width.
	list_->get_minimum_height(d[2] - d[0], h);
	// Below the drop-down when it fits on the desktop, else above it.
	int desktop[4] = {0, 0, 0, 0};
	if (g_window_mgr)
		g_window_mgr->desktop()->get_bounds(desktop);
	// y grows upward, so "below" means from d[1] - h up to d[1]. Example: a drop-down at y
	// 100..120, a list 80 high and the desktop bottom at 0 give 20 ≥ 0, so the list spans 20..100.
	// With no window manager the desktop stays all zeros, and the zero height makes it go below.
	const bool below = d[1] - h >= desktop[1] || desktop[3] == desktop[1];
	const int r[4] = {d[0], below ? d[1] - h : d[3], d[2], below ? d[1] : d[3] + h};
	std::copy(r, r + 4, cover->place);
	cover->inval_repack(repack_self);
}

void gui_dropdown_list_wc::set_shown(bool shown)
{
	if (!g_window_mgr)
		return;
	// The window lives only while the list shows, so the list stays its drop-down's alone.
	if (shown && !g_window_mgr->has_window(this)) {
		// The place is set before the window exists, so the first layout already has it. The
		// desktop positioning mode then stretches the window, and so the cover, over the whole
		// desktop.
		place();
		g_window_mgr->create_window(this, k_list_layer, window_style_plain, true);
		g_window_mgr->set_window_positioning_mode(this, pos_mode_desktop, -1);
		if (gui_commander* t = get_default_focus_target())
			t->try_take_focus();
	} else if (!shown && g_window_mgr->has_window(this)) {
		g_window_mgr->destroy_window(this, destroy_keep_content);
	}
}

bool gui_dropdown_list_wc::is_shown() { return g_window_mgr && g_window_mgr->window_is_visible(this); }

void gui_dropdown_list_wc::scroll_wheel(int delta)
{
	// Passes the wheel to the column at (0, 0).
	if (list_)
		list_->scroll_wheel(0, 0, delta);
}

gui_commander* gui_dropdown_list_wc::get_default_focus_target()
{
	if (!list_)
		return this;
	const int sel = owner_->get_selected_rad_btn(owner_->get_id());
	gui_widget* first = nullptr;
	// Only radio buttons count, so separators and the bottom cap are never focused.
	for (int i = 0; i < list_->count_children(); ++i) {
		gui_widget* c = list_->get_nth_child(i);
		if (!dynamic_cast<gui_radio_button*>(c))
			continue;
		if (c->get_id() == sel)
			return c;
		if (!first)
			first = c;
	}
	return first ? static_cast<gui_commander*>(first) : this;
}

int gui_dropdown_list_wc::handle_keyboard_input(int ch, int vkey, int flags)
{
	if (flags & gui_key_down) {
		if (vkey == 27) {
			owner_->cancel();
			return 1;
		}
		// Return is consumed even when focus is not on an item; it then chooses nothing.
		if (WIN_is_return_vkey(vkey)) {
			if (auto* r = dynamic_cast<gui_radio_button*>(gui_commander::get_command_focus()))
				owner_->choose(r->get_id());
			return 1;
		}
	}
	return gui_layout_widget_controller::handle_keyboard_input(ch, vkey, flags);
}
