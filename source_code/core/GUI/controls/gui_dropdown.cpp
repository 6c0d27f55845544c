/*
 * Implements a drop-down button whose item list is built by a maker installed through
 * set_list_maker. The maker is shared by all drop-downs. The list is made on the first open and
 * reused afterwards. Item counts, labels and the selection come from the provider for this
 * widget's id. The drop-down also serves as the radio-button provider for the list's buttons, so a
 * button pressed in the list reaches choose(), which tells the provider and then closes the list
 * through cancel().
 */
#include "core/GUI/controls/gui_dropdown.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/font/OGL_styled_text.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/wmgr/wmgr_window.h"

namespace {
// Shared by every drop-down and set only through set_list_maker. While it is null, open_list never
// creates a list.
gui_dropdown_list_maker s_maker = nullptr;
// The label starts 8 in from the left; 41 units stay free for the arrow.
const int k_label_left = 8, k_label_room = 41;
}  // namespace

void gui_dropdown::set_list_maker(gui_dropdown_list_maker maker) { s_maker = maker; }

gui_dropdown::gui_dropdown(int id, const std::string& button_image, const std::string& open_image,
                           const std::string& bottom_cap_image, gui_dropdown_provider* provider, gui_widget* parent,
                           gui_font_style label_style, bool owns_provider, const std::string& item_image,
                           gui_font_style item_style)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), owns_(owns_provider), image_(button_image),
      open_image_(open_image), cap_image_(bottom_cap_image), item_image_(item_image), item_style_(item_style)
{
	// The main font of this style info both measures the labels in the minimum sizes and draws the
	// selected label.
	font_style_from_enum(label_style, &label_style_);
}

gui_dropdown::~gui_dropdown()
{
	// If the list died first and called forget_list, list_ is null here and nothing is deleted.
	delete list_;
	if (owns_)
		delete provider_;
}

// With no provider there are no items, so no label is drawn and the width comes from the image
// alone.
int gui_dropdown::item_count() { return provider_ ? provider_->dd_get_num_items(get_id()) : 0; }

std::string gui_dropdown::item_label(int i) { return provider_ ? provider_->dd_get_label_for_id(get_id(), i) : ""; }

// The group is ignored. Separator items are disabled, so their buttons can't be chosen.
bool gui_dropdown::is_rad_btn_enabled(int, int button) { return item_label(button) != "-"; }

// Returns -1 without a provider. Draw then skips the label because the index is out of range.
int gui_dropdown::get_selected_rad_btn(int) { return provider_ ? provider_->dd_get_id_selected(get_id()) : -1; }

void gui_dropdown::choose(int i)
{
	// Because item_count is 0 when there is no provider, this guard also keeps a null provider_
	// from being used below.
	if (i < 0 || i >= item_count() || item_label(i) == "-")
		return;
	provider_->dd_set_id_selected(get_id(), i);
	cancel();
}

void gui_dropdown::cancel()
{
	if (list_)
		list_->set_shown(false);
	// Focus comes back to the button after the list closes, whether or not an item was chosen.
	try_take_focus();
	inval_repack(repack_self);
}

void gui_dropdown::open_list()
{
	// The list is made only once. If the maker returns null, nothing is shown and the next open
	// tries again.
	if (!list_ && s_maker) {
		list_ = s_maker(this);
		if (list_)
			list_->rebuild();
	}
	if (list_)
		list_->set_shown(true);
}

void gui_dropdown::image_rect(const std::string& image, float* out)
{
	const int* b = bounds();
	// Example: bounds with y from 10 to 50 and an image 24 tall give out[1] = floor((10+50-24)/2)
	// = 18 and out[3] = 42.
	const float h = gui_image_available(image) ? static_cast<float>(gui_resource_y(image)) : b[3] - b[1];
	out[0] = static_cast<float>(b[0]);
	out[2] = static_cast<float>(b[2]);
	out[1] = std::floor((b[1] + b[3] - h) * 0.5f);
	out[3] = out[1] + h;
}

gui_event_result gui_dropdown::click_down(float x, float y, int, int)
{
	float r[4];
	image_rect(image_, r);
	// Clicks above or below the image band go to the parent.
	if (y < r[1] || y > r[3])
		return gui_pass_it_up;
	if (list_shown())
		cancel();
	else
		open_list();
	return gui_ate_it;
}

gui_event_result gui_dropdown::scroll_wheel(float, float, int delta)
{
	if (!list_shown())
		return gui_pass_it_up;
	// The wheel delta is passed to the list with its sign flipped.
	list_->scroll_wheel(-delta);
	return gui_ate_it;
}

gui_event_result gui_dropdown::cursor_adjust(float, float, mouse_cursor_type* cursor)
{
	// While the list is open, this widget leaves the cursor choice to its parent.
	if (list_shown())
		return gui_pass_it_up;
	*cursor = mc_button;
	return gui_ate_it;
}

int gui_dropdown::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Key-ups are reported as unhandled.
	if (!(flags & gui_key_down))
		return 0;
	if (vkey == ' ' || ch == ' ' || WIN_is_return_vkey(vkey) || vkey == 40) {
		open_list();
		return 1;
	}
	return 0;
}

void gui_dropdown::minimum_width(int& w)
{
	w = gui_image_available(image_) ? gui_resource_x(image_) : 0;
	OGL_font* f = label_style_.get_main_font();
	if (!f)
		return;
	int widest = 0;
	// Asks the provider for every label each time the width is measured.
	for (int i = 0; i < item_count(); ++i)
		widest = std::max(widest, static_cast<int>(std::ceil(f->measure_string(item_label(i)))));
	w = std::max(w, k_label_left + widest + k_label_room);
}

void gui_dropdown::minimum_height(int, int& h)
{
	h = gui_image_available(image_) ? gui_resource_y(image_) : 0;
	if (OGL_font* f = label_style_.get_main_font())
		h = std::max(h, static_cast<int>(std::ceil(f->get_minimum_height_for_aligned_text())));
}

void gui_dropdown::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	// Only a list that already exists is rebuilt; one not yet made is built fresh by open_list.
	if (provider_ && provider_->dd_contents_changed(get_id()) && list_)
		list_->rebuild();
	const float a = get_opacity();
	const std::string& image = list_shown() ? open_image_ : image_;
	float r[4];
	image_rect(image, r);
	if (gui_image_available(image))
		gui_plot_resource(ctx, image, r[0], r[1], r[2], r[3], a, 0, 0, 1, 1, pos_nine_slice, pos_center, aspect_free,
		                  72);
	OGL_font* f = label_style_.get_main_font();
	const int sel = get_selected_rad_btn(get_id());
	if (f && sel >= 0 && sel < item_count()) {
		const float y = f->aligned_y_for_box(r[1], r[3]);
		gui_draw_styled_text_no_wrap(ctx, &label_style_, static_cast<float>(b[0] + k_label_left), y, item_label(sel), 0,
		                             static_cast<float>(b[2] - b[0] - k_label_room), just_left, a);
	}
	// The focus ring surrounds the image band, not the whole bounds.
	if (has_focus() && has_focus_res() && gui_image_available(get_focus_res())) {
		int desktop[4];
		const int ring[4] = {b[0], static_cast<int>(r[1]), b[2], static_cast<int>(r[3])};
		wmgr_get_global_desktop_no_popouts(desktop);
		gui_plot_focus_ring(ctx, ring, desktop, get_focus_res());
	}
}
