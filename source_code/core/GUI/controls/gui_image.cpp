#include "core/GUI/controls/gui_image.h"

#include <algorithm>
#include <cmath>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/ui/shell/app_clock.h"

namespace {
int image_w(const std::string& n) { return gui_image_available(n) ? gui_resource_x(n) : 0; }
int image_h(const std::string& n) { return gui_image_available(n) ? gui_resource_y(n) : 0; }
}  // namespace

gui_image::gui_image(gui_simple_image_provider* provider, gui_widget* parent, pos_t h, pos_t v,
                     gui_aspect_control_t aspect, bool owns_provider, bool clip)
    : gui_widget(parent, clip ? gui_widget_clips : gui_widget_no_flags), provider_(provider), h_(h), v_(v),
      aspect_(aspect), owns_(owns_provider)
{
}

gui_image::~gui_image()
{
	if (owns_)
		delete provider_;
}

std::string gui_image::image()
{
	std::string n;
	if (provider_)
		provider_->get_image(id_, n);
	return n;
}

void gui_image::minimum_width(int& w) { w = image_w(image()); }
void gui_image::minimum_height(int, int& h) { h = image_h(image()); }

void gui_image::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	const std::string n = image();
	if (!gui_image_available(n))
		return;
	int x = 0, y = 0, cols = 1, rows = 1;
	provider_->get_subimage(id_, x, y, cols, rows);
	gui_plot_resource(ctx, n, b[0], b[1], b[2], b[3], get_opacity(), x, y, cols, rows, h_, v_, aspect_, 72);
}

gui_placard::gui_placard(int id, gui_text_provider* provider, const std::string& background, bkgnd_mode_t mode,
                         gui_widget* parent, OGL_font* font)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), bkgnd_(background), mode_(mode), font_(font)
{
	if (provider_)
		provider_->text_subscribe(id, this, 0, 0);
}

void gui_placard::minimum_width(int& w)
{
	w = image_w(bkgnd_) * 2 / 3;
	if (provider_ && font_) {
		std::string t;
		provider_->get_text(id_, t);
		w = std::max(w, static_cast<int>(std::ceil(font_->measure_string(t))) + 8);
	}
}

void gui_placard::minimum_height(int, int& h)
{
	// A missing separator image still takes one unit, drawn as a line.
	h = gui_image_available(bkgnd_) ? image_h(bkgnd_) : 1;
	if (provider_ && font_)
		h = std::max(h, static_cast<int>(std::ceil(font_->get_line_height())) + 4);
}

void gui_placard::draw(OGL_draw_context* ctx, const int* b, const int* visible)
{
	const float a = get_opacity();
	if (gui_image_available(bkgnd_)) {
		gui_plot_bkgnd(ctx, bkgnd_, mode_, b[0], b[1], b[2], b[3], a);
	} else {
		const float box[4] = {float(b[0]), float(b[1]), float(b[2]), float(b[1] + 1)};
		gui_fill_rect(ctx, box, 63, a);
	}
	if (provider_ && font_) {
		std::string t;
		provider_->get_text(id_, t);
		ctx->draw_string(1, font_, 72, 72, (b[0] + b[2]) * 0.5f, font_->aligned_y_for_box(b[1], b[3]), t, 0, 0,
		                 just_center, a);
	}
}

gui_switcher::gui_switcher(int id, gui_controls_provider* provider, gui_widget* parent, bool swipeable, bool animated)
    : gui_widget(id, parent, swipeable ? gui_widget_clips | gui_widget_steals_drags : gui_widget_no_flags),
      provider_(provider), animated_(animated)
{
	if (provider_)
		provider_->control_subscribe(id, this, 0, 0);
}

int gui_switcher::current_index()
{
	const int want = provider_ ? static_cast<int>(provider_->get_control_value(id_)) : 0;
	for (int i = 0; i < count_children(); ++i)
		if (get_nth_child(i)->get_id() == want)
			return i;
	return 0;
}

void gui_switcher::ReceiveMessage(long, long)
{
	inval_repack(repack_self);
	const int i = current_index();
	if (gui_widget* c = get_nth_child(i))
		move_my_focus_to(c);
}

void gui_switcher::repack()
{
	const int idx = current_index();
	if (animated_) {
		page_ += (idx - page_) * std::min(1.0, 7 * xtim.frame_time);
		if (std::fabs(page_ - idx) < 0.001f)
			page_ = static_cast<float>(idx);
		else
			inval_repack(repack_self);
	} else {
		page_ = static_cast<float>(idx);
	}
	const int w = bounds()[2] - bounds()[0];
	for (int i = 0; i < count_children(); ++i) {
		const int dx = static_cast<int>(std::lround((i - page_) * w));
		get_nth_child(i)->set_bounds(bounds()[0] + dx, bounds()[1], bounds()[2] + dx, bounds()[3]);
	}
}

void gui_switcher::minimum_width(int& out)
{
	out = 0;
	for (int i = 0; i < count_children(); ++i) {
		int w = 0;
		get_nth_child(i)->get_minimum_width(w);
		out = std::max(out, w);
	}
}

void gui_switcher::minimum_height(int width, int& out)
{
	out = 0;
	for (int i = 0; i < count_children(); ++i) {
		int h = 0;
		get_nth_child(i)->get_minimum_height(width, h);
		out = std::max(out, h);
	}
}

int gui_switcher::get_all_click_eligible_widgets_recursive(float x, float y, int button, int clicks,
                                                           std::vector<gui_widget*>& out)
{
	if (own_opacity() <= 0 || x < bounds()[0] || x > bounds()[2] || y < bounds()[1] || y > bounds()[3])
		return 0;
	int n = 0;
	if (gui_widget* c = get_nth_child(current_index()))
		n = c->get_all_click_eligible_widgets_recursive(x, y, button, clicks, out);
	out.push_back(this);
	return n + 1;
}
