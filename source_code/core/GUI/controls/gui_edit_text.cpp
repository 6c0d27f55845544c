/*
 * Binds the inherited edit engine to a text provider. When not editing, the text in text_ is
 * reloaded from the provider. Editing begins in notice_focus, the first time a key, click or draw
 * finds the widget focused, and it ends in will_lose_focus. There a non-live field writes its text
 * back, unless Escape discarded it. A live field writes after every change and adopts whatever the
 * provider reads back. The engine callbacks at the end measure, draw and scroll with the font, or
 * with a fixed-width fallback when there is no font.
 */
#include "core/GUI/controls/gui_edit_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GUI/control/gui_providers.h"
#include "core/GUI/tree/gui_decorator.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/font/OGL_font.h"
#include "core/OGL/font/OGL_utf8.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/input/WIN_clipboard.h"
#include "core/platform/input/WIN_keys.h"
#include "core/platform/wmgr/wmgr_window.h"

namespace {
// Every key but Tab, which stays with focus navigation.
const int k_key_filter_mask = 2047 & ~gui_key_filter_bit(9, 9, 0);
// Without a font (tests of the engine alone), every character is this wide.
const float k_plain_advance = 8;
// The line height that GetLineHeight returns when there is no font.
const int k_plain_line_height = 18;

// A line break in pasted text would split a one-line field's value.
std::string one_line(std::string s)
{
	// Every CR and LF byte becomes a space. These are single ASCII bytes, so UTF-8 sequences and
	// the byte length stay intact.
	for (char& c : s)
		if (c == '\n' || c == '\r')
			c = ' ';
	return s;
}
}  // namespace

gui_edit_text::gui_edit_text(int id, gui_text_provider* provider, OGL_font* font, gui_widget* parent, int live_update,
                             gui_edit_scroll_mode mode, int min_text_width, bool owns_provider, int inner_margin,
                             const std::string& background)
    : gui_widget(id, parent, gui_widget_no_flags), provider_(provider), font_(font), live_(live_update != 0),
      mode_(mode), min_text_width_(min_text_width), owns_(owns_provider), margin_(inner_margin), background_(background)
{
	// Tab is filtered out, so focus navigation still receives it.
	set_key_filter_mask(k_key_filter_mask);
	// The subscription lets ReceiveMessage reload the text when the provider changes.
	if (provider_)
		provider_->text_subscribe(id, this, 0, 0);
	// If the provider's text is empty, it equals text_ and Repaginate is skipped.
	reload_from_provider();
}

gui_edit_text::~gui_edit_text()
{
	if (owns_)
		delete provider_;
}

const std::string& gui_edit_text::text()
{
	// While editing, the text in progress is returned, not the provider's.
	if (!editing_)
		reload_from_provider();
	return text_;
}

// A field without a provider never takes focus.
bool gui_edit_text::can_take_focus() { return provider_ && provider_->can_edit(id_); }

void gui_edit_text::reload_from_provider()
{
	std::string t;
	if (provider_)
		provider_->get_text(id_, t);
	// Skips repaginating when the text is unchanged.
	if (t == text_)
		return;
	text_ = t;
	Repaginate();
}

void gui_edit_text::notice_focus(bool select_all)
{
	// This runs once per focus: editing_ stays set until will_lose_focus.
	if (editing_ || !has_focus())
		return;
	editing_ = true;
	reload_from_provider();
	// The snapshot that Escape restores to a live provider.
	text_at_start_ = text_;
	Repaginate();
	// Whichever caller notices focus first decides the selection. Draw passes true, so focus
	// gained by Tab selects everything, while click_down and keys pass false and leave the caret
	// at the end.
	SetSelection(select_all ? 0 : static_cast<int>(text_.size()), static_cast<int>(text_.size()));
}

void gui_edit_text::will_lose_focus()
{
	if (!editing_)
		return;
	editing_ = false;
	// Live fields have already written each change, and a field left by Escape must not write.
	if (provider_ && !live_ && !discard_on_focus_loss_)
		provider_->set_text(id_, text_);
	// Cleared so that the next edit commits normally.
	discard_on_focus_loss_ = false;
	scroll_x_ = 0;
	// Shows the provider's stored value, which may differ from what was typed.
	reload_from_provider();
	SetSelection(0, 0);
}

void gui_edit_text::commit_live()
{
	if (!provider_)
		return;
	provider_->set_text(id_, text_);
	std::string back;
	provider_->get_text(id_, back);
	// If the provider normalised the value, the read-back replaces text_ and the same selection
	// offsets are set again.
	if (back == text_)
		return;
	int s, e;
	GetSelection(&s, &e);
	text_ = back;
	Repaginate();
	SetSelection(s, e);
}

void gui_edit_text::copy_selection()
{
	int s, e;
	GetSelection(&s, &e);
	if (s != e)
		WIN_clipboard_put_text(text_.substr(s, e - s).c_str());
}

void gui_edit_text::paste()
{
	std::string clip;
	// The callback copies the text into clip. If it is never called, clip stays empty and nothing
	// is pasted.
	WIN_clipboard_get_text([](const char* t, void* ref) { *static_cast<std::string*>(ref) = t; }, &clip);
	if (clip.empty())
		return;
	if (mode_ == edit_scroll_one_line)
		clip = one_line(clip);
	// Inserts the whole clip as one typed run, without shift.
	Key_MBCS(static_cast<int>(clip.size()), clip.data(), false);
}

int gui_edit_text::handle_keyboard_input(int ch, int vkey, int flags)
{
	// Key-ups are consumed without acting.
	if (flags & gui_key_up)
		return 1;
	notice_focus(false);
	if (!editing_)
		return 0;
	const bool shift = (flags & gui_key_shift) != 0;
	// Kept so that a live field commits only when this key changed the text.
	const std::string before = text_;
	if (flags & gui_key_control) {
		switch (vkey) {
		case 'A': SetSelection(0, static_cast<int>(text_.size())); break;
		case 'C': copy_selection(); break;
		case 'X': {
			int s, e;
			GetSelection(&s, &e);
			if (s != e) {
				copy_selection();
				// Cut copies the selection and then replaces it with nothing.
				DoReplaceText(s, e, std::string());
			}
			break;
		}
		case 'V': paste(); break;
		case 37: MoveByWord(false, shift); break;
		case 39: MoveByWord(true, shift); break;
		case 36: MoveToEnd(false, shift); break;
		case 35: MoveToEnd(true, shift); break;
		default: return 0;  // other chords (Ctrl-Q) belong to the window
		}
	} else if (vkey == 27) {
		// Back to the text the provider had when the edit began, which a live field has
		// already overwritten.
		if (live_ && provider_ && text_ != text_at_start_)
			provider_->set_text(id_, text_at_start_);
		// Makes will_lose_focus skip writing the edited text.
		discard_on_focus_loss_ = true;
		give_up_focus();
		return 1;
	} else if (WIN_is_return_vkey(vkey) && mode_ == edit_scroll_one_line) {
		// Only one-line fields end on Return; other modes fall through and insert a newline.
		give_up_focus();  // which commits
		return 1;
	} else {
		switch (vkey) {
		case 8: Key(OGLE_key_backspace, shift); break;
		case 46: Key(OGLE_key_delete, shift); break;
		case 35: Key(OGLE_key_line_end, shift); break;
		case 36: Key(OGLE_key_line_start, shift); break;
		case 37: Key(OGLE_key_left, shift); break;
		case 38: Key(OGLE_key_up, shift); break;
		case 39: Key(OGLE_key_right, shift); break;
		case 40: Key(OGLE_key_down, shift); break;
		default:
			if (WIN_is_return_vkey(vkey)) {
				Key('\n', shift);
			} else if (const char* typed = WIN_typed_text(); *typed) {
				Key_MBCS(static_cast<int>(std::strlen(typed)), typed, shift);
			} else if (ch >= 32 && ch != 127) {
				Key(ch, shift);
			}
		}
	}
	// Caret moves and selection changes don't reach the provider; only changes to the text do.
	if (live_ && text_ != before)
		commit_live();
	return 1;
}

gui_event_result gui_edit_text::click_down(float x, float y, int button, int clicks)
{
	// Only button 0 edits, and only once focus has actually been taken.
	if (button != 0 || !can_take_focus() || !try_take_focus())
		return gui_pass_it_up;
	notice_focus(false);
	// A double click selects everything, and the flag keeps a later drag from changing that
	// selection.
	selecting_all_by_click_ = clicks >= 2;
	if (selecting_all_by_click_)
		SetSelection(0, static_cast<int>(text_.size()));
	else
		Click(x, y, WIN_has_shiftkey() != 0);
	return gui_ate_it;
}

gui_event_result gui_edit_text::click_drag(float x, float y, int)
{
	if (editing_ && !selecting_all_by_click_)
		Drag(x, y);
	return gui_ate_it;
}

// Provider notices are ignored while editing, so typed text isn't overwritten.
void gui_edit_text::ReceiveMessage(long, long)
{
	if (!editing_)
		reload_from_provider();
}

// ---- sizes

void gui_edit_text::minimum_width(int& w) { w = min_text_width_ + 6; }

void gui_edit_text::minimum_height(int, int& h)
{
	// The background holds two cells stacked, so half its height is one cell. Example: a 48-tall
	// image gives 24, and a one-line field with an 18 line height gets max(24, 24) = 24.
	const int cell = background_.empty() || !gui_image_available(background_) ? 0 : gui_resource_y(background_) / 2;
	const int text_h = logical_height_ + 6;
	switch (mode_) {
	case edit_scroll_one_line: h = std::max(cell, GetLineHeight() + 6); break;
	case edit_scroll_wrapped: h = std::max(cell, text_h); break;
	case edit_scroll_in_scroller: {
		const gui_widget* p = get_parent();
		// Inside a scroller, the field is at least as tall as the parent, so it fills the view.
		h = std::max(text_h, p ? p->bounds()[3] - p->bounds()[1] : 0);
		break;
	}
	}
}

void gui_edit_text::repack()
{
	const int w = bounds()[2] - bounds()[0];
	// Reflows only when the width changes.
	if (w != paged_width_) {
		paged_width_ = w;
		Repaginate();
	}
}

void gui_edit_text::text_box(int out[4])
{
	get_bounds(out);
	// The margin shrinks the box on all four sides.
	out[0] += margin_, out[1] += margin_, out[2] -= margin_, out[3] -= margin_;
}

// ---- drawing

void gui_edit_text::draw(OGL_draw_context* ctx, const int* b, const int* visible)
{
	notice_focus(true);  // focus that came by Tab selects the whole text
	if (!editing_)
		reload_from_provider();
	const float a = get_opacity();
	if (!background_.empty()) {
		const float box[4] = {float(b[0]), float(b[1]), float(b[2]), float(b[3])};
		// Row 0 (the lower cell) is the field as drawn, with or without focus; the ring shows focus.
		gui_plot_image_or_fill(ctx, background_, box, a, 72, 0, 0, 1, 2);
	}
	// The ring is drawn only while editing.
	if (editing_ && has_focus_res() && gui_image_available(get_focus_res())) {
		int desktop[4];
		wmgr_get_global_desktop_no_popouts(desktop);
		gui_plot_focus_ring(ctx, b, desktop, get_focus_res());
	}
	int clip[4];
	text_box(clip);
	if (font_) {
		// Never shorter than a line, so that descenders show in a tight field.
		const int need = static_cast<int>(std::ceil(font_->get_minimum_height_for_aligned_text()));
		const int mid = (clip[1] + clip[3]) / 2;
		// Example: a clip 20 tall with a mid of 50 and a need of 24 becomes 38 to 62.
		if (clip[3] - clip[1] < need)
			clip[1] = mid - need / 2, clip[3] = clip[1] + need;
	}
	gui_rect_intersect(clip, visible, clip);
	if (gui_rect_empty(clip))
		return;
	ctx->set_scissors_mv(float(clip[0]), float(clip[1]), float(clip[2] - clip[0]), float(clip[3] - clip[1]));
	// ctx_ is set only during Draw, so DrawString and DrawSelection do nothing outside this call.
	ctx_ = ctx;
	Draw(editing_);
	ctx_ = nullptr;
	// Restores the scissor to the visible area for later drawing.
	ctx->set_scissors_mv(float(visible[0]), float(visible[1]), float(visible[2] - visible[0]),
	                     float(visible[3] - visible[1]));
}

// ---- engine callbacks

void gui_edit_text::GetVisibleBounds(int out[4])
{
	int tb[4], vis[4];
	text_box(tb);
	if (get_visible_bounds(vis))
		gui_rect_intersect(tb, vis, out);
	else
		std::copy(tb, tb + 4, out);
}

void gui_edit_text::GetLogicalBounds(int out[4])
{
	int tb[4];
	text_box(tb);
	// A one-line field is one line centred in the box and shifted left by scroll_x_. Example: a
	// box from 10 to 40 with an 18 line height gives top = (10+40+18)/2 = 34, so the line spans 16
	// to 34. The 9999 width keeps the line from wrapping.
	if (mode_ == edit_scroll_one_line) {
		const int lh = GetLineHeight();
		const int top = (tb[1] + tb[3] + lh) / 2;
		const int left = tb[0] - static_cast<int>(scroll_x_);
		out[0] = left, out[1] = top - lh, out[2] = left + 9999, out[3] = top;
		return;
	}
	// Multi-line text hangs from the box's top edge tb[3] and extends logical_height_ downward.
	out[0] = tb[0], out[1] = tb[3] - logical_height_, out[2] = tb[2], out[3] = tb[3];
}

void gui_edit_text::SetLogicalHeight(int height)
{
	if (height == logical_height_)
		return;
	logical_height_ = height;
	// A wrapped field grows as its text does.
	inval_repack(repack_min_height);
}

void gui_edit_text::ScrollTo(const int r[4])
{
	if (mode_ == edit_scroll_one_line) {
		int tb[4];
		text_box(tb);
		// Scrolls just enough to bring the caret rectangle into view. Example: with a box right
		// edge of 200 and a rectangle right edge of 230, scroll_x_ grows by 30.
		if (r[2] > tb[2])
			scroll_x_ += r[2] - tb[2];
		else if (r[0] < tb[0])
			scroll_x_ -= tb[0] - r[0];
		scroll_x_ = std::max(0.0f, scroll_x_);
		return;
	}
	if (mode_ != edit_scroll_in_scroller)
		return;
	// The parent scroller moves its content; its vertical value grows upward.
	auto* scroller = dynamic_cast<gui_scrollbar_provider*>(get_parent());
	if (!scroller)
		return;
	const int* pb = get_parent()->bounds();
	float v = scroller->get_value(1);
	if (r[3] > pb[3])
		v += r[3] - pb[3];
	else if (r[1] < pb[1])
		v -= pb[1] - r[1];
	v = std::clamp(v, 0.0f, scroller->get_range(1));
	// Sets the value only when the clamped value differs from the current one.
	if (v != scroller->get_value(1))
		scroller->set_value(1, v);
}

// start and end are byte offsets into text_.
void gui_edit_text::ReplaceText(int start, int end, const std::string& t) { text_.replace(start, end - start, t); }

int gui_edit_text::GetLineHeight()
{
	return font_ ? static_cast<int>(std::ceil(font_->get_line_height())) : k_plain_line_height;
}

float gui_edit_text::MeasureString(const char* begin, const char* end)
{
	if (font_)
		return font_->measure_range(begin, end);
	int n = 0;
	// Counts UTF-8 characters and multiplies them by the fixed advance.
	for (const char* p = begin; p < end; ++n)
		OGL_utf8_next(p, end);
	return n * k_plain_advance;
}

const char* gui_edit_text::FitStringFwd(const char* begin, const char* end, float width)
{
	if (font_)
		return font_->fit_forward(begin, end, width, false);
	const char* p = begin;
	// Takes a character while the width after it still fits. Example: a width of 20 fits 2
	// characters, because 8 and 16 fit and 24 does not.
	for (float w = k_plain_advance; p < end && w <= width; w += k_plain_advance)
		OGL_utf8_next(p, end);
	return p;
}

void gui_edit_text::DrawString(const char* begin, const char* end, float x, int bottom, int top, bool selected)
{
	if (!ctx_ || !font_)
		return;
	// A selection colour takes precedence over the editing and idle colours.
	const int color = selected ? highlight_fg_ : editing_ ? active_color_ : inactive_color_;
	const float y = font_->aligned_y_for_box(float(bottom), float(top));
	ctx_->draw_string(1, font_, color, 72, x, y, begin, end, 0, 0, just_left, get_opacity());
}

void gui_edit_text::DrawSelection(const int r[4], bool caret)
{
	if (!ctx_)
		return;
	const float box[4] = {float(r[0]), float(r[1]), float(r[2]), float(r[3])};
	// The caret is filled with the cursor colour, and a selection with the highlight background.
	gui_fill_rect(ctx_, box, caret ? cursor_color_ : highlight_bg_, get_opacity());
}

// A word starts just after a space.
bool gui_edit_text::WordBreak(const char* text, const char* p) { return p > text && p[-1] == ' '; }

int gui_edit_text::MBCS_Next(const char* p, const char* end)
{
	const char* q = p;
	OGL_utf8_next(q, end);
	return static_cast<int>(q - p);
}

int gui_edit_text::MBCS_NextPos(int pos)
{
	// Positions at or past the end stay at the end.
	if (pos >= static_cast<int>(text_.size()))
		return static_cast<int>(text_.size());
	return pos + MBCS_Next(text_.data() + pos, text_.data() + text_.size());
}

int gui_edit_text::MBCS_PrevPos(int pos)
{
	// Positions at or before the start stay at 0.
	if (pos <= 0)
		return 0;
	return static_cast<int>(OGL_utf8_prev(text_.data(), text_.data() + pos) - text_.data());
}
