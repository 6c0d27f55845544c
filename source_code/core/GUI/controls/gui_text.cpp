/*
 * Measures and draws one text widget's string, which is fetched from the provider on every measure
 * and draw rather than stored. Padding for the font's effects, and for the underlay's offset, is
 * added on both sides of each size and drawing origin. minimum_width and minimum_height reserve
 * the same padding that draw offsets by, so the text fits the bounds the layout gives it.
 */
#include "core/GUI/controls/gui_text.h"

#include <cmath>

#include "core/GUI/control/gui_providers.h"
#include "core/OGL/font/OGL_styled_text.h"

gui_text::gui_text(int id, gui_widget* parent, gui_text_provider* provider, gui_font_style style, bool owns_provider)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), owns_(owns_provider)
{
	font_style_from_enum(style, &style_);
	// Registers this widget with the provider under its id; with a null provider the text is
	// always empty.
	if (provider_)
		provider_->text_subscribe(id, this, 0, 0);
}

gui_text::~gui_text()
{
	// The provider is deleted only when the constructor was told this widget owns it.
	if (owns_)
		delete provider_;
}

void gui_text::set_just(just_t j)
{
	// An unchanged value returns early, so the layout is not made to repack for nothing.
	if (j == just_)
		return;
	just_ = j;
	inval_repack(repack_min_width | repack_min_height);
}

void gui_text::set_wrapping(bool wrap)
{
	if (wrap == wrap_)
		return;
	wrap_ = wrap;
	inval_repack(repack_min_width | repack_min_height);
}

std::string gui_text::current_text()
{
	std::string t;
	if (provider_)
		provider_->get_text(id_, t);
	return t;
}

// Each side's padding is the larger of the main font's effect padding and the underlay's padding
// plus its offset, rounded up; e.g. underlay padding 1.2 with dx -2 gives ceil(3.2) = 4.
void gui_text::paddings(float* h, float* v)
{
	*h = *v = 0;
	OGL_font* f = style_.get_main_font();
	if (!f)
		return;
	*h = std::ceil(f->get_fx_padding_h());
	*v = std::ceil(f->get_fx_padding_v());
	if (OGL_font* u = style_.get_underlay_font()) {
		*h = std::max(*h, std::ceil(u->get_fx_padding_h() + std::fabs(style_.underlay_dx)));
		*v = std::max(*v, std::ceil(u->get_fx_padding_v() + std::fabs(style_.underlay_dy)));
	}
}

void gui_text::minimum_width(int& w)
{
	float ph, pv;
	paddings(&ph, &pv);
	OGL_font* f = style_.get_main_font();
	// A wrapping text can take any width, so it asks only a fixed 10 plus padding; the same floor
	// is used when there is no font.
	if (wrap_ || !f) {
		w = 10 + static_cast<int>(2 * ph);
		return;
	}
	const float m = f->measure_string(current_text());
	int mw = static_cast<int>(std::ceil(m));
	// Centred text rounds half its width up and doubles it, so the width is even; e.g. 13.3 gives
	// ceil(6.65) * 2 = 14.
	if (just_ == just_center)
		mw = static_cast<int>(std::ceil(m / 2)) * 2;
	w = mw + static_cast<int>(2 * ph);
}

void gui_text::minimum_height(int width, int& h)
{
	float ph, pv;
	paddings(&ph, &pv);
	OGL_font* f = style_.get_main_font();
	if (!f) {
		h = 0;
		return;
	}
	int lines = 1;
	const std::string t = current_text();
	// The wrap width is the given width less both paddings, and at least one line is counted, even
	// for empty text.
	if (wrap_)
		lines = std::max(1, f->get_line_count(t, static_cast<float>(width - 2 * ph)));
	// One line is sized by ascent plus descent, several by line height times their count.
	if (lines <= 1)
		h = static_cast<int>(std::ceil(f->get_line_ascent() + f->get_line_descent()));
	else
		h = static_cast<int>(std::ceil(f->get_line_height() * lines));
	h += static_cast<int>(2 * pv);
}

void gui_text::draw(OGL_draw_context* ctx, const int* b, const int*)
{
	OGL_font* f = style_.get_main_font();
	if (!f)
		return;
	float ph, pv;
	paddings(&ph, &pv);
	const std::string t = current_text();
	if (t.empty())
		return;
	// Bounds run bottom to top, so the baseline sits one ascent plus the vertical padding below
	// the top edge.
	const float y = b[3] - std::ceil(pv + f->get_line_ascent());
	float x = b[0] + ph;
	if (just_ == just_center)
		x = (b[0] + b[2]) * 0.5f;
	if (just_ == just_right)
		x = b[2] - ph;
	const float a = get_opacity();
	// Wrapped text gets the width inside the padding; the one-line call is given the full width of
	// the bounds.
	if (wrap_)
		gui_draw_styled_text(ctx, &style_, x, y, t.data(), t.data() + t.size(), 0,
		                     static_cast<float>(b[2] - b[0] - 2 * ph), just_, a);
	else
		gui_draw_styled_text_no_wrap(ctx, &style_, x, y, t, 0, static_cast<float>(b[2] - b[0]), just_, a);
}
