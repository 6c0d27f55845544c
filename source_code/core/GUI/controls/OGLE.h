#pragma once
// OGLE, the text-editing engine under an edit field: caret, selection, line breaking, caret
// reveal and drawing of a UTF-8 text that its owner holds. The engine reaches the text, the
// font, the screen and the scrolling only through the callbacks below, which the owner
// implements; it keeps nothing but positions and line starts.
//
// Positions are byte offsets into the text and always sit on the first byte of a UTF-8
// sequence. Geometry is in window units: the logical bounds are the box the whole text is laid
// out in (it moves when the owner scrolls), the visible bounds the part of it that shows.
#include <string>
#include <vector>

// Engine key codes; any other code is a character to insert.
enum OGLE_key : int {
	OGLE_key_line_start = 1,
	OGLE_key_line_end = 4,
	OGLE_key_backspace = 8,
	OGLE_key_left = 28,
	OGLE_key_right = 29,
	OGLE_key_up = 30,
	OGLE_key_down = 31,
	OGLE_key_delete = 127
};

class OGLE {
public:
	virtual ~OGLE() = default;

	// ---- callbacks
	virtual void GetVisibleBounds(int out[4]) = 0;
	virtual void GetLogicalBounds(int out[4]) = 0;
	// The laid-out text's height changed.
	virtual void SetLogicalHeight(int height) = 0;
	// Scroll so that this rectangle (the caret's) shows.
	virtual void ScrollTo(const int rect[4]) = 0;
	virtual const std::string& GetText() = 0;
	virtual void ReplaceText(int start, int end, const std::string& text) = 0;
	virtual int GetLineHeight() = 0;
	virtual float MeasureString(const char* begin, const char* end) = 0;
	// The end of the longest run from begin that fits in width.
	virtual const char* FitStringFwd(const char* begin, const char* end, float width) = 0;
	// One run of a line whose box is bottom..top, starting at x; selected runs in the highlight.
	virtual void DrawString(const char* begin, const char* end, float x, int bottom, int top, bool selected) = 0;
	// The highlight behind a selected run, or the caret (a one-unit bar) when caret is set.
	virtual void DrawSelection(const int rect[4], bool caret) = 0;
	// Whether a wrapped line may end just before p (text is the start of the whole text).
	virtual bool WordBreak(const char* text, const char* p) = 0;
	// The length in bytes of the sequence at p (at least 1 while p < end).
	virtual int MBCS_Next(const char* p, const char* end) = 0;
	virtual int MBCS_NextPos(int pos) = 0;
	virtual int MBCS_PrevPos(int pos) = 0;

	// ---- operations
	void Draw(bool focused);
	// An engine key code (see OGLE_key); shift extends the selection for caret moves.
	void Key(int code, bool shift);
	// Inserts a character's bytes in place of the selection.
	void Key_MBCS(int length, const char* bytes, bool shift);
	// Places the caret at a point, extending the selection from its anchor when extend is set.
	void Click(float x, float y, bool extend);
	void Drag(float x, float y);
	// Replaces start..end with text; the caret goes after the new text.
	void DoReplaceText(int start, int end, const std::string& text);
	// The selection as start <= end (equal when there is only a caret).
	void GetSelection(int* start, int* end) const;
	// Anchor at start, caret at end; both clamped into the text and onto sequence starts.
	void SetSelection(int start, int end);
	// Breaks the lines again (after the text, the width or the font changed).
	void Repaginate();
	// Moves the caret to the start of the next word (forward) or of this or the previous one,
	// extending the selection when extend is set.
	void MoveByWord(bool forward, bool extend);
	// Moves the caret to the start or the end of the whole text.
	void MoveToEnd(bool forward, bool extend);

	int caret() const { return caret_; }
	int line_count() const { return static_cast<int>(lines_.size()); }
	// The byte offset where line i starts.
	int line_start(int i) const { return lines_[i]; }

private:
	int clamp_pos(int pos);
	int line_of(int pos) const;
	// Where line i's characters end (before its newline).
	int line_end(int i);
	float x_of(int pos);
	int pos_at(float x, float y);
	void caret_rect(int out[4]);
	void move_caret(int pos, bool extend);
	void reveal_caret();
	void delete_selection_or(int from, int to);

	int anchor_ = 0, caret_ = 0;
	std::vector<int> lines_{0};
	int laid_out_height_ = -1;
	// The x the caret keeps through a run of up and down moves; negative when none.
	float goal_x_ = -1;
};
