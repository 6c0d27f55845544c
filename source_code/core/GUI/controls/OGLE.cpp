/*
 * Carries out OGLE's editing on byte offsets, using only the owner's callbacks for the text, font
 * metrics, drawing and scrolling. lines_ holds the ascending start offset of each laid-out line,
 * beginning with 0. Repaginate rebuilds it from the text and the logical width, and every
 * geometric query reads it. All edits funnel through DoReplaceText, which replaces the text,
 * re-lays the lines and only then scrolls to the caret, because caret geometry is stale until
 * lines_ matches the new text. Caret moves go through move_caret, which clamps the caret onto a
 * sequence start.
 */
#include "core/GUI/controls/OGLE.h"

#include <algorithm>
#include <cmath>

namespace {
int text_size(OGLE* e) { return static_cast<int>(e->GetText().size()); }

// UTF-8 for a code point (surrogates and values past U+10FFFF become U+FFFD).
std::string encode_utf8(unsigned cp)
{
	// Example: U+00E9 takes the two-byte branch: 0xE9>>6 is 3, giving 0xC3, and 0xE9&0x3F is 0x29,
	// giving 0xA9.
	if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
		cp = 0xFFFD;
	std::string s;
	if (cp < 0x80) {
		s += static_cast<char>(cp);
	} else if (cp < 0x800) {
		s += static_cast<char>(0xC0 | (cp >> 6));
		s += static_cast<char>(0x80 | (cp & 0x3F));
	} else if (cp < 0x10000) {
		s += static_cast<char>(0xE0 | (cp >> 12));
		s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (cp & 0x3F));
	} else {
		s += static_cast<char>(0xF0 | (cp >> 18));
		s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
		s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (cp & 0x3F));
	}
	return s;
}
}  // namespace

// The result always lies in 0..n. For an inside position the walk goes from 0 in MBCS_Next steps.
// Example: for "aé" (3 bytes) and pos 2, the steps go 0→1→3; 3 > 2, so the result is 1. The loop
// ends because each step is at least one byte and pos < n.
int OGLE::clamp_pos(int pos)
{
	const int n = text_size(this);
	if (pos <= 0)
		return 0;
	if (pos >= n)
		return n;
	// The last step boundary at or before pos, stepping as the caret does (a malformed byte is a
	// step of its own, so a stray continuation byte cannot hold the caret back).
	const std::string& t = GetText();
	int at = 0;
	for (;;) {
		const int next = at + MBCS_Next(t.data() + at, t.data() + n);
		if (next > pos)
			return at;
		at = next;
	}
}

int OGLE::line_of(int pos) const
{
	auto it = std::upper_bound(lines_.begin(), lines_.end(), pos);
	return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
}

int OGLE::line_end(int i)
{
	const std::string& t = GetText();
	const int next = i + 1 < line_count() ? lines_[i + 1] : static_cast<int>(t.size());
	if (next > lines_[i] && (t[next - 1] == '\n' || (i + 1 < line_count() && t[next - 1] == ' ')))
		return next - 1;
	return next;
}

float OGLE::x_of(int pos)
{
	int lb[4];
	GetLogicalBounds(lb);
	const std::string& t = GetText();
	const int s = lines_[line_of(pos)];
	return lb[0] + MeasureString(t.data() + s, t.data() + pos);
}

int OGLE::pos_at(float x, float y)
{
	int lb[4];
	GetLogicalBounds(lb);
	const int lh = std::max(1, GetLineHeight());
	const int i = std::clamp(static_cast<int>(std::floor((lb[3] - y) / lh)), 0, line_count() - 1);
	const std::string& t = GetText();
	const int s = lines_[i], e = line_end(i);
	// The boundary nearest to x.
	int best = s;
	float best_d = std::fabs(x - lb[0]);
	// Each step is capped at e, so the scan stays within the line. The strict < keeps the earlier
	// boundary on a tie.
	for (int p = s; p < e;) {
		p = std::min(e, p + MBCS_Next(t.data() + p, t.data() + e));
		const float d = std::fabs(x - (lb[0] + MeasureString(t.data() + s, t.data() + p)));
		if (d < best_d)
			best = p, best_d = d;
	}
	return best;
}

void OGLE::caret_rect(int out[4])
{
	int lb[4];
	GetLogicalBounds(lb);
	const int lh = GetLineHeight();
	const int top = lb[3] - line_of(caret_) * lh;
	const int x = static_cast<int>(std::floor(x_of(caret_)));
	// The caret is a one-unit bar spanning its line's box.
	out[0] = x, out[1] = top - lh, out[2] = x + 1, out[3] = top;
}

void OGLE::reveal_caret()
{
	int r[4];
	caret_rect(r);
	ScrollTo(r);
}

void OGLE::move_caret(int pos, bool extend)
{
	caret_ = clamp_pos(pos);
	// Without extend the anchor follows the caret, which collapses any selection.
	if (!extend)
		anchor_ = caret_;
	reveal_caret();
}

void OGLE::delete_selection_or(int from, int to)
{
	int s, e;
	GetSelection(&s, &e);
	// With no selection the given range is used instead; if it is empty as well, nothing is
	// deleted.
	if (s == e)
		s = std::min(from, to), e = std::max(from, to);
	if (s != e)
		DoReplaceText(s, e, std::string());
}

void OGLE::Key(int code, bool shift)
{
	int s, e;
	GetSelection(&s, &e);
	const bool vertical = code == OGLE_key_up || code == OGLE_key_down;
	// Any key other than up or down ends the run of vertical moves, so the next up or down
	// measures its column afresh.
	if (!vertical)
		goal_x_ = -1;
	switch (code) {
	// With a selection and no shift, left and right collapse to the selection's edge instead of
	// stepping.
	case OGLE_key_left: move_caret(s != e && !shift ? s : MBCS_PrevPos(caret_), shift); return;
	case OGLE_key_right: move_caret(s != e && !shift ? e : MBCS_NextPos(caret_), shift); return;
	case OGLE_key_line_start: move_caret(lines_[line_of(caret_)], shift); return;
	case OGLE_key_line_end: move_caret(line_end(line_of(caret_)), shift); return;
	case OGLE_key_up:
	case OGLE_key_down: {
		const int i = line_of(caret_) + (code == OGLE_key_up ? -1 : 1);
		if (goal_x_ < 0)
			goal_x_ = x_of(caret_);
		// Moving past the first or last line jumps to the start or end of the whole text.
		if (i < 0) {
			move_caret(0, shift);
		} else if (i >= line_count()) {
			move_caret(text_size(this), shift);
		} else {
			int lb[4];
			GetLogicalBounds(lb);
			const int lh = GetLineHeight();
			// The target is the middle of line i, at goal_x_. goal_x_ is kept across moves, so a
			// pass through a short line that lands at its end returns to the old column on a
			// longer line.
			move_caret(pos_at(goal_x_, lb[3] - i * lh - lh / 2.0f), shift);
		}
		return;
	}
	case OGLE_key_backspace: delete_selection_or(MBCS_PrevPos(caret_), caret_); return;
	case OGLE_key_delete: delete_selection_or(caret_, MBCS_NextPos(caret_)); return;
	default: {
		// Any other code is inserted as UTF-8 through Key_MBCS.
		const std::string bytes = encode_utf8(static_cast<unsigned>(code));
		Key_MBCS(static_cast<int>(bytes.size()), bytes.data(), shift);
		return;
	}
	}
}

void OGLE::MoveByWord(bool forward, bool extend)
{
	goal_x_ = -1;
	const std::string& t = GetText();
	const int n = static_cast<int>(t.size());
	// Only single bytes are tested, so bytes of a multi-byte sequence never count as space.
	const auto is_space = [&](int p) { return t[p] == ' ' || t[p] == '\n' || t[p] == '\t'; };
	int p = caret_;
	// Forward skips the rest of the word, then the spaces. Example: in "ab cd" from 0 this goes to
	// 2, then to 3. Backward skips spaces, then the word, so from 5 it lands at 3.
	if (forward) {
		while (p < n && !is_space(p))
			p = MBCS_NextPos(p);
		while (p < n && is_space(p))
			p = MBCS_NextPos(p);
	} else {
		while (p > 0 && is_space(MBCS_PrevPos(p)))
			p = MBCS_PrevPos(p);
		while (p > 0 && !is_space(MBCS_PrevPos(p)))
			p = MBCS_PrevPos(p);
	}
	move_caret(p, extend);
}

void OGLE::MoveToEnd(bool forward, bool extend)
{
	goal_x_ = -1;
	move_caret(forward ? text_size(this) : 0, extend);
}

void OGLE::Key_MBCS(int length, const char* bytes, bool)
{
	goal_x_ = -1;
	int s, e;
	GetSelection(&s, &e);
	// A negative length inserts nothing and only deletes the selection.
	DoReplaceText(s, e, std::string(bytes, static_cast<size_t>(std::max(0, length))));
}

void OGLE::Click(float x, float y, bool extend)
{
	goal_x_ = -1;
	move_caret(pos_at(x, y), extend);
}

// A drag always extends from the anchor the click left, and it keeps goal_x_.
void OGLE::Drag(float x, float y) { move_caret(pos_at(x, y), true); }

void OGLE::DoReplaceText(int start, int end, const std::string& text)
{
	start = clamp_pos(start);
	// end is never before start, so a reversed range replaces nothing and only inserts.
	end = std::max(start, clamp_pos(end));
	ReplaceText(start, end, text);
	// This clamp reads the new text, since ReplaceText has already run. Repaginate then clamps
	// again against the rebuilt lines.
	anchor_ = caret_ = clamp_pos(start + static_cast<int>(text.size()));
	Repaginate();
	reveal_caret();
}

void OGLE::GetSelection(int* start, int* end) const
{
	*start = std::min(anchor_, caret_);
	*end = std::max(anchor_, caret_);
}

// This sets positions only; it neither scrolls nor redraws.
void OGLE::SetSelection(int start, int end)
{
	anchor_ = clamp_pos(start);
	caret_ = clamp_pos(end);
	goal_x_ = -1;
}

void OGLE::Repaginate()
{
	const std::string& t = GetText();
	const char* const b = t.data();
	const char* const e = b + t.size();
	int lb[4];
	GetLogicalBounds(lb);
	const float width = static_cast<float>(lb[2] - lb[0]);
	lines_.assign(1, 0);
	for (const char* p = b; p < e;) {
		const char* nl = std::find(p, e, '\n');
		for (const char* q = p; q < nl;) {
			// If fit reaches nl, the rest of the hard line fits and no wrap is needed.
			const char* fit = FitStringFwd(q, nl, width);
			if (fit >= nl)
				break;
			if (fit <= q)
				fit = q + MBCS_Next(q, nl);  // a line holds at least one character
			// Back to the last place a line may end; a word too long for a line is cut.
			const char* brk = fit;
			// This backs off to a position WordBreak accepts. Example: if the run fits up to byte
			// 10 and the last accepted position at or before it is 6, the next line starts at 6.
			// If none is found, the line is cut at fit.
			while (brk > q && !WordBreak(b, brk))
				--brk;
			q = brk > q ? brk : fit;
			if (q >= nl)
				break;
			lines_.push_back(static_cast<int>(q - b));
		}
		if (nl == e)
			break;
		p = nl + 1;
		// The line after a newline starts just past it, so text ending in '\n' gets an empty last
		// line.
		lines_.push_back(static_cast<int>(p - b));
	}
	// The text may have shrunk, so both ends are pulled back into it.
	anchor_ = clamp_pos(anchor_);
	caret_ = clamp_pos(caret_);
	const int h = line_count() * GetLineHeight();
	// laid_out_height_ starts at -1, so the first layout always reports a height; later layouts
	// report only changes.
	if (h != laid_out_height_) {
		laid_out_height_ = h;
		SetLogicalHeight(h);
	}
}

void OGLE::Draw(bool focused)
{
	int vis[4], lb[4];
	GetVisibleBounds(vis);
	GetLogicalBounds(lb);
	const int lh = GetLineHeight();
	int s, e;
	GetSelection(&s, &e);
	const std::string& t = GetText();
	const char* const b = t.data();
	for (int i = 0; i < line_count(); ++i) {
		const int top = lb[3] - i * lh, bottom = top - lh;
		// Lines whose bottom is at or above the visible top are skipped, and the loop stops at the
		// first line wholly below the visible area.
		if (bottom >= vis[3])
			continue;
		if (top <= vis[1])
			break;
		const int ls = lines_[i], le = line_end(i);
		// Up to three runs: before, inside and after the selection.
		const int cut[4] = {ls, std::clamp(s, ls, le), std::clamp(e, ls, le), le};
		float x = static_cast<float>(lb[0]);
		for (int r = 0; r < 3; ++r) {
			if (cut[r + 1] <= cut[r])
				continue;
			const float w = MeasureString(b + cut[r], b + cut[r + 1]);
			const bool selected = r == 1;
			if (selected) {
				const int box[4] = {static_cast<int>(std::floor(x)), bottom, static_cast<int>(std::ceil(x + w)), top};
				DrawSelection(box, false);
			}
			DrawString(b + cut[r], b + cut[r + 1], x, bottom, top, selected);
			x += w;
		}
	}
	// The caret is drawn only when focused and the selection is empty.
	if (focused && s == e) {
		int r[4];
		caret_rect(r);
		DrawSelection(r, true);
	}
}
