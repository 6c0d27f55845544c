/*
 * Draws a provider-named image, or a centred text over a stretched background, and sizes both from
 * image resource dimensions and font metrics. gui_image asks its provider for the image name and
 * cell on every call, so sizing, drawing and look_key all follow whatever the provider says at
 * that moment; it deletes the provider only when it owns it. gui_placard subscribes to its text
 * provider when constructed and reads the text again each time it measures or draws.
 */
#include "core/GUI/controls/gui_image.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/gl/OGL_resource.h"

namespace {
// An image that isn't available measures 0 in both directions, so the widget collapses instead of
// asking for the resource size of an unknown name.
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

// The name is asked of the provider under this widget's id on every call and is never cached; with
// no provider the string stays default-constructed.
std::string gui_image::image()
{
	std::string n;
	if (provider_)
		provider_->get_image(id_, n);
	return n;
}

void gui_image::minimum_width(int& w) { w = image_w(image()); }
void gui_image::minimum_height(int, int& h) { h = image_h(image()); }

// The image name's hash is mixed with the cell position and grid, each shifted to a different bit
// offset so that, for example, x=1 and y=1 give different keys; OR-ing in 1 keeps every key
// nonzero, so 0 comes back only when there is no provider.
unsigned gui_image::look_key()
{
	if (!provider_)
		return 0;
	int x = 0, y = 0, cols = 1, rows = 1;
	provider_->get_subimage(id_, x, y, cols, rows);
	const size_t h = std::hash<std::string>()(image()) ^ (size_t(x) << 1) ^ (size_t(y) << 9) ^ (size_t(cols) << 17) ^
	                 (size_t(rows) << 25);
	return static_cast<unsigned>(h) | 1u;
}

void gui_image::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	const std::string n = image();
	if (!gui_image_available(n))
		return;
	// These defaults treat the whole image as a single cell unless the provider picks a cell in a
	// grid.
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
	// The background alone asks for two thirds of its image width, e.g. 60 units for a 90-unit
	// image; any text then raises this to its measured width, rounded up, plus 8 units of padding.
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
	// Text needs at least its line height rounded up plus 4, e.g. a 13.2 line height gives 18.
	if (provider_ && font_)
		h = std::max(h, static_cast<int>(std::ceil(font_->get_line_height())) + 4);
}

void gui_placard::draw(OGL_draw_context* ctx, const int* b, const int* visible)
{
	const float a = get_opacity();
	if (gui_image_available(bkgnd_)) {
		gui_plot_bkgnd(ctx, bkgnd_, mode_, b[0], b[1], b[2], b[3], a);
	} else {
		// The fallback is a strip one unit high along the bounds' low y edge, across the full
		// width.
		const float box[4] = {float(b[0]), float(b[1]), float(b[2]), float(b[1] + 1)};
		gui_fill_rect(ctx, box, 63, a);
	}
	if (provider_ && font_) {
		std::string t;
		provider_->get_text(id_, t);
		// The text is centred horizontally on the bounds' midpoint, and the font places it
		// vertically inside b[1]..b[3].
		ctx->draw_string(1, font_, 72, 72, (b[0] + b[2]) * 0.5f, font_->aligned_y_for_box(b[1], b[3]), t, 0, 0,
		                 just_center, a);
	}
}
