/*
 * Builds a widget tree in the order calls arrive, keeping a stack of open containers. START_ and
 * BEGIN_ calls create a container under the top one and push it, ADD_ calls attach a leaf to the
 * top one, and PROP_ calls adjust either the last widget created or the top container. The first
 * container pushed becomes the root, which finish() hands to the controller. Image names pass
 * through img() for the builder's scale, pixel sizes through sc(), and the theme, when there is
 * one, supplies focus images.
 */
#include "core/GUI/builder/gui_builder.h"

#include <cstdio>

#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/control/gui_widget_controller.h"
#include "core/GUI/controls/gui_button.h"
#include "core/GUI/event/gui_focus_subgroup.h"
#include "core/GUI/controls/gui_dropdown.h"
#include "core/GUI/controls/gui_image.h"
#include "core/GUI/controls/gui_mouse_catcher.h"
#include "core/GUI/controls/gui_slider.h"
#include "core/GUI/controls/gui_switcher.h"
#include "core/GUI/controls/gui_text.h"
#include "core/GUI/layout/gui_scroller.h"
#include "core/GUI/layout/gui_squisher.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/gl/OGL_resource.h"

namespace {
// Action-button images are stacks of four cells: idle, pressed, hovered, disabled.
const int k_button_cells = 4;
// Check boxes and radio buttons: six cells, and the cell of each phase (idle, pressed, hovered,
// on, on pressed, disabled, disabled on).
const int k_toggle_cells = 6;
const int k_toggle_phase_cells[7] = {2, 4, 3, 5, 0, 1, 0};
const int k_toggle_label_offset = 4;
}  // namespace

gui_builder::gui_builder(gui_widget_controller* controller, gui_theme* theme, float scale)
    : controller_(controller), theme_(theme), scale_(scale)
{
}

std::string gui_builder::img(const std::string& name) const
{
	// An empty name stays empty, so "no image" is passed on as such rather than turned into a
	// scaled path.
	return name.empty() ? name : gui_scale_res_path(name, scale_);
}

void gui_builder::push(gui_widget* w)
{
	// Containers built with top() as parent keep it; this parents only a widget built without one,
	// such as a BEGIN_custom_container widget.
	if (top() && !w->get_parent())
		w->set_parent(top());
	// The first push fixes the root; later pushes never replace it.
	if (!root_)
		root_ = w;
	// A pushed container also becomes last_, so PROP_ calls right after a START_ apply to it.
	last_ = w;
	stack_.push_back(w);
}

void gui_builder::leaf(gui_widget* w)
{
	// A leaf without an open container is deleted here, and the builder's state is left unchanged.
	if (!top()) {
		std::fprintf(stderr, "gui_builder: a leaf needs an open container\n");
		delete w;
		return;
	}
	if (!w->get_parent())
		w->set_parent(top());
	// Leaves are not pushed, so following ADD_ calls go into the same container.
	last_ = w;
}

void gui_builder::finish()
{
	// Without a controller, or with nothing built, no root is installed.
	if (controller_ && root_)
		controller_->set_this_as_my_root_widget(root_);
}

void gui_builder::pack(gui_packer::side_t s)
{
	// Only a packer on top takes a side; any other container ignores the call.
	if (auto* p = dynamic_cast<gui_packer*>(top()))
		p->set_cur_pack_position(s);
}

void gui_builder::START_row(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name)
{
	// Rows and columns use fill_normal; START_h_div and START_v_div below use proportional fill
	// instead.
	push(new gui_row_col(top(), gui_horizontal, gui_row_col::fill_normal, h, v, name));
}

void gui_builder::START_col(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name)
{
	push(new gui_row_col(top(), gui_vertical, gui_row_col::fill_normal, h, v, name));
}

void gui_builder::START_h_div(gui_row_col_align_v_t v, const std::string& name)
{
	auto* rc = new gui_row_col(top(), gui_horizontal, gui_row_col::fill_proportional, align_h_fill, v, name);
	// Every child added afterwards gets weight 1.0 under proportional fill.
	rc->set_weight_for_new_children(1.0f);
	push(rc);
}

void gui_builder::START_v_div(gui_row_col_align_h_t h, const std::string& name)
{
	auto* rc = new gui_row_col(top(), gui_vertical, gui_row_col::fill_proportional, h, align_v_fill, name);
	rc->set_weight_for_new_children(1.0f);
	push(rc);
}

void gui_builder::START_frame(gui_row_col_align_h_t h, gui_row_col_align_v_t v, const std::string& name)
{
	// Shorthand for a frame with zero padding and spacing.
	START_frame(h, v, 0, 0, 0, 0, 0, name);
}

void gui_builder::START_frame(gui_row_col_align_h_t h, gui_row_col_align_v_t v, int l, int b, int r, int t, int spacing,
                              const std::string& name)
{
	auto* rc = new gui_row_col(top(), gui_horizontal, gui_row_col::fill_normal, h, v, name);
	// Paddings and spacing pass through sc() like every pixel size here.
	rc->set_padding(sc(l), sc(b), sc(r), sc(t), sc(spacing));
	// A fill-aligned frame gives its children weight 1.0, like a division.
	if (h == align_h_fill)
		rc->set_weight_for_new_children(1.0f);
	push(rc);
}

void gui_builder::START_packer(const std::string& image, bkgnd_mode_t mode, const std::string& name)
{
	push(new gui_packer(img(image), mode, top(), name));
}

// A packer with no background image and plain mode.
void gui_builder::START_packer(const std::string& name) { START_packer(std::string(), bkgnd_plain, name); }

void gui_builder::START_squisher(int id) { push(new gui_squisher(id, top(), controller_, false)); }

void gui_builder::START_switcher(int id) { push(new gui_switcher(id, controller_, top(), false, false)); }

void gui_builder::START_scroll_controller(int has_h, int has_v, bool zoom, const std::string& background)
{
	// The local sc hides the builder's sc() inside this body.
	auto* sc = new gui_scroll_controller(has_h, has_v, zoom, img(background), top(), theme_);
	// The scroll controller itself is never pushed. When it comes first it is recorded as root
	// here, and because push sets only an empty root, the root stays the controller rather than
	// its content area.
	if (!root_)
		root_ = sc;
	// Children go into the content area, which also becomes last_.
	push(sc->get_content_area());
}

void gui_builder::PROP_scroll_set_keyboard_scrolling(const std::string& focus_image)
{
	// Acts only when last_ is a gui_scroller that has an owner; otherwise nothing happens.
	auto* s = dynamic_cast<gui_scroller*>(last_);
	if (s && s->owner())
		s->owner()->set_keyboard_scrolling(img(focus_image));
}

void gui_builder::START_focus_barrier()
{
	// Without a theme the barrier gets an empty focus image.
	push(new gui_focus_subgroup(-1, top(), theme_ ? theme_->get_focus_res(scale_) : std::string(), false));
}

void gui_builder::START_mouse_catcher(gui_mouse_catcher_provider* provider)
{
	push(new gui_mouse_catcher(provider, top()));
}

void gui_builder::BEGIN_custom_container(gui_widget* w) { push(w); }

// The id overloads take their text from the controller; the binding overloads use id -1.
void gui_builder::ADD_text(int id, gui_font_style style) { leaf(new gui_text(id, top(), controller_, style, false)); }

void gui_builder::ADD_text(abstract_2_way_binding_provider* binding, gui_font_style style)
{
	leaf(new gui_text(-1, top(), binding, style, true));
}

void gui_builder::ADD_text_static(const std::string& text, gui_font_style style)
{
	// Each static text gets its own new gui_simple_text_provider.
	leaf(new gui_text(-1, top(), new gui_simple_text_provider(text), style, true));
}

void gui_builder::ADD_action_button(const std::string& image, int id, const std::string& label, gui_font_style style,
                                    bool hover_look, bool stretch, gui_aspect_control_t aspect, bool whole_clickable)
{
	auto* b = new gui_action_button(id, top(), img(image), theme_ ? theme_->get_focus_res(scale_) : std::string(),
	                                k_button_cells, stretch, style, aspect, whole_clickable, hover_look, controller_);
	// The label is set before leaf(), so a button rejected there is deleted label and all.
	b->set_all_label(label);
	leaf(b);
}

void gui_builder::ADD_action_button_dynamic_text(const std::string& image, int id, gui_font_style style,
                                                 bool hover_look, bool stretch, gui_aspect_control_t aspect,
                                                 bool whole_clickable)
{
	leaf(new gui_action_button_dynamic_text(
	    id, top(), img(image), theme_ ? theme_->get_focus_res(scale_) : std::string(), k_button_cells, stretch, style,
	    aspect, whole_clickable, hover_look, controller_, controller_));
}

void gui_builder::edit_text(int id, gui_text_provider* provider, bool owns, gui_font_type font,
                            gui_edit_scroll_mode mode, int width, bool live_update, int margin, bool spacious)
{
	// live_update is passed as 1 or 0, width and margin go through sc(), and spacious picks the
	// taller box image.
	auto* e = new gui_edit_text(id, provider, font_from_enum(font), top(), live_update ? 1 : 0, mode, sc(width), owns,
	                            sc(margin), img(spacious ? "fill_box_text_spacious.png" : "fill_box_text.png"));
	if (theme_)
		e->set_focus_res(theme_->get_focus_res(scale_));
	leaf(e);
}

void gui_builder::ADD_edit_text(int id, gui_font_type font, gui_edit_scroll_mode mode, int width, bool live_update,
                                int margin, bool spacious)
{
	// This overload passes owns as false for the controller; the binding overload passes true.
	edit_text(id, controller_, false, font, mode, width, live_update, margin, spacious);
}

void gui_builder::ADD_edit_text(abstract_2_way_binding_provider* binding, gui_font_type font, gui_edit_scroll_mode mode,
                                int width, bool live_update, int margin, bool spacious)
{
	edit_text(-1, binding, true, font, mode, width, live_update, margin, spacious);
}

void gui_builder::toggle_look(gui_basic_button* b, const std::string& label)
{
	// Replaces the button's image stack with the six-cell toggle layout and phase table above,
	// with the label offset of 4 passed through sc().
	b->reset_image_stack(k_toggle_cells, k_toggle_phase_cells, sc(k_toggle_label_offset));
	b->set_all_label(label);
	leaf(b);
}

// The label is part of the control: a click on it toggles too.
void gui_builder::ADD_toggle_button_std_text(const std::string& label, int id, gui_font_style style)
{
	toggle_look(new gui_toggle_button(id, top(), img("dg_checkbox.png"), img("focus_res_checkbox.png"), k_toggle_cells,
	                                  false, style, aspect_fit, true, true, controller_),
	            label);
}

void gui_builder::ADD_toggle_button_std_text(const std::string& label, abstract_2_way_binding_provider* binding,
                                             gui_font_style style)
{
	toggle_look(new gui_toggle_button(-1, top(), img("dg_checkbox.png"), img("focus_res_checkbox.png"), k_toggle_cells,
	                                  false, style, aspect_fit, true, true, binding, true),
	            label);
}

void gui_builder::ADD_radio_button_std_text(const std::string& label, int group, int id, gui_font_style style,
                                            const std::string& focus_res)
{
	gui_font_style_info info;
	font_style_from_enum(style, &info);
	OGL_font* f = info.get_main_font();
	// A style with no main font counts as small. Example: a minimum aligned height of 18 picks
	// dg_radiobutton_large.png, while 16 keeps dg_radiobutton.png.
	const bool large = f && f->get_minimum_height_for_aligned_text() > 16;
	toggle_look(new gui_radio_button(id, top(), img(large ? "dg_radiobutton_large.png" : "dg_radiobutton.png"),
	                                 img(focus_res), k_toggle_cells, false, style, aspect_fit, true, true, controller_,
	                                 group),
	            label);
}

void gui_builder::ADD_image_static(const std::string& image, pos_t h, pos_t v, float opacity,
                                   gui_aspect_control_t aspect, bool clip)
{
	// The image comes from a new gui_simple_image_provider over the scaled path.
	auto* w = new gui_image(new gui_simple_image_provider(img(image)), top(), h, v, aspect, true, clip);
	w->set_opacity(opacity);
	leaf(w);
}

// Each spacer has size in one direction only; ADD_spacer has none in either.
void gui_builder::ADD_spacer_h(int width) { leaf(new gui_spacer(sc(width), 0, top())); }
void gui_builder::ADD_spacer_v(int height) { leaf(new gui_spacer(0, sc(height), top())); }
void gui_builder::ADD_spacer() { leaf(new gui_spacer(0, 0, top())); }

void gui_builder::ADD_placard_image_h(const std::string& image)
{
	// A placard with id -1 whose image stretches horizontally.
	leaf(new gui_placard(-1, nullptr, img(image), bkgnd_stretch_h, top(), nullptr));
}

void gui_builder::ADD_slider(int id, const std::string& thumb, const std::string& bg, const std::string& bg_hover,
                             const std::string& fill, const std::string& fill_hover, bool swipe_aware, int length)
{
	// gui_slider receives its images in this order: thumb, background, hovered background, fill,
	// hovered fill.
	const std::string images[5] = {img(thumb), img(bg), img(bg_hover), img(fill), img(fill_hover)};
	auto* s = new gui_slider(id, controller_, top(), images, swipe_aware, sc(length), 0.4f, false);
	if (theme_)
		s->set_focus_res(theme_->get_focus_res(scale_));
	leaf(s);
}

void gui_builder::ADD_slider(abstract_2_way_binding_provider* binding, const std::string& thumb, const std::string& bg,
                             const std::string& bg_hover, const std::string& fill, const std::string& fill_hover,
                             bool swipe_aware, int length)
{
	const std::string images[5] = {img(thumb), img(bg), img(bg_hover), img(fill), img(fill_hover)};
	// Same as the id overload except for id -1, the binding as source and the last flag set to
	// true.
	auto* s = new gui_slider(-1, binding, top(), images, swipe_aware, sc(length), 0.4f, true);
	if (theme_)
		s->set_focus_res(theme_->get_focus_res(scale_));
	leaf(s);
}

void gui_builder::ADD_wc_placeholder(int id) { leaf(new gui_wc_placeholder(id, top())); }
void gui_builder::ADD_custom_widget(gui_widget* w) { leaf(w); }

void gui_builder::ADD_dropdown_v11(int id)
{
	// All five images pass through img(); the two font styles are cast from plain numbers.
	auto* d = new gui_dropdown(id, img("dropdown.png"), img("dropdown_expanded.png"), img("dropdown_expanded_bottom.png"),
	                           controller_, top(), static_cast<gui_font_style>(39), false,
	                           img("button_rad_v11_dropdown.png"), static_cast<gui_font_style>(41));
	if (theme_)
		d->set_focus_res(theme_->get_focus_res(scale_));
	leaf(d);
}

void gui_builder::PROP_set_id(int id)
{
	// These setters act on last_ and do nothing before any widget was created.
	if (last_)
		last_->set_id(id);
}
void gui_builder::PROP_set_help_tip(const std::string& tip)
{
	if (last_)
		last_->set_help_tip(tip);
}
void gui_builder::PROP_set_focus_res(const std::string& image)
{
	if (last_)
		last_->set_focus_res(img(image));
}
void gui_builder::PROP_edit_text_set_fg_color_inactive(int color)
{
	// The edit-text setters do nothing when last_edit_text() finds no edit field.
	if (gui_edit_text* e = last_edit_text())
		e->set_inactive_text_color(color);
}
void gui_builder::PROP_edit_text_set_fg_color_active(int color)
{
	if (gui_edit_text* e = last_edit_text())
		e->set_active_text_color(color);
}
void gui_builder::PROP_edit_text_set_fg_color_highlight(int color)
{
	if (gui_edit_text* e = last_edit_text())
		e->set_text_highlight_foreground_color(color);
}
void gui_builder::PROP_edit_text_set_highlight_color(int color)
{
	if (gui_edit_text* e = last_edit_text())
		e->set_text_highlight_background_color(color);
}
void gui_builder::PROP_edit_text_set_cursor_color(int color)
{
	if (gui_edit_text* e = last_edit_text())
		e->set_cursor_color(color);
}

void gui_builder::PROP_text_set_just(just_t j)
{
	// Applies only when last_ is a gui_text; with a button or image last, the call has no effect.
	if (auto* t = dynamic_cast<gui_text*>(last_))
		t->set_just(j);
}
void gui_builder::PROP_text_set_wrapping(bool wrap)
{
	if (auto* t = dynamic_cast<gui_text*>(last_))
		t->set_wrapping(wrap);
}
void gui_builder::PROP_button_set_phase_label(int phase, const std::string& label, int value)
{
	// Any gui_basic_button qualifies, including the toggles and radio buttons built through
	// toggle_look.
	if (auto* b = dynamic_cast<gui_basic_button*>(last_))
		b->set_phase_label(phase, label, value);
}
void gui_builder::PROP_button_set_phase_style(int phase, gui_font_style style)
{
	if (auto* b = dynamic_cast<gui_basic_button*>(last_))
		b->set_phase_style(phase, style);
}
void gui_builder::PROP_button_set_width_minima(int left, int right)
{
	// Both minima go through sc().
	if (auto* b = dynamic_cast<gui_basic_button*>(last_))
		b->set_width_minima(sc(left), sc(right));
}
void gui_builder::PROP_row_col_set_padding(int l, int b, int r, int t)
{
	// The row/column and packer setters act on the open container top(), not on last_, so they
	// work between a START_ call and its children.
	if (auto* rc = dynamic_cast<gui_row_col*>(top()))
		rc->set_padding(sc(l), sc(b), sc(r), sc(t));
}
void gui_builder::PROP_row_col_set_padding(int l, int b, int r, int t, int spacing)
{
	if (auto* rc = dynamic_cast<gui_row_col*>(top()))
		rc->set_padding(sc(l), sc(b), sc(r), sc(t), sc(spacing));
}
void gui_builder::PROP_row_col_set_fill_ratio(float ratio)
{
	// Sets the weight for children added from now on.
	if (auto* rc = dynamic_cast<gui_row_col*>(top()))
		rc->set_weight_for_new_children(ratio);
}
void gui_builder::PROP_packer_set_padding(int h, int v)
{
	if (auto* p = dynamic_cast<gui_packer*>(top()))
		p->set_margins(sc(h), sc(v));
}
void gui_builder::PROP_add_decorator_solid_bkgnd(int color, float alpha)
{
	// The decorator is built around last_ and attached to it.
	if (last_)
		last_->add_decorator(new gui_decorator_solid_bkgnd(last_, color, alpha));
}
void gui_builder::PROP_add_decorator_rounded_solid_bkgnd(int radius, int color, float alpha)
{
	// The corner radius goes through sc(); color and alpha are passed unchanged.
	if (last_)
		last_->add_decorator(new gui_decorator_rounded_solid_bkgnd(last_, sc(radius), color, alpha));
}
void gui_builder::PROP_add_decorator_focus_ring(const std::string& image)
{
	// The ring image comes from the argument through img(), not from the theme.
	if (last_)
		last_->add_decorator(new gui_decorator_focus_ring(last_, img(image)));
}
