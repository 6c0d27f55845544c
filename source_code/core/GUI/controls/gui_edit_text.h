#pragma once
// An editable text field over the OGLE engine. The provider owns the text: an unfocused field
// shows the provider's text; a focused one edits its own copy and writes it back on every key
// (live update) or when it loses focus. Escape discards the edit; Return ends a one-line edit.
// Typing takes characters composed by the keyboard layout (the window's typed text), the
// clipboard goes through the platform layer. Main thread only.
#include <string>

#include "core/GUI/controls/OGLE.h"
#include "core/GUI/tree/gui_widget.h"
#include "core/base/thread/UTL_listener.h"

class OGL_font;
class gui_text_provider;

enum gui_edit_scroll_mode : int {
	edit_scroll_one_line = 0,     // laid out 9999 units wide, scrolled sideways to the caret
	edit_scroll_wrapped = 1,      // lines wrapped inside the field, no scrolling
	edit_scroll_in_scroller = 2,  // lines wrapped; the parent scroller follows the caret
};

class gui_edit_text : public gui_widget, public OGLE, public UTL_listener {
public:
	// inner_margin insets the text from the bounds; background is two cells stacked vertically.
	gui_edit_text(int id, gui_text_provider* provider, OGL_font* font, gui_widget* parent, int live_update,
	              gui_edit_scroll_mode mode, int min_text_width, bool owns_provider, int inner_margin,
	              const std::string& background);
	~gui_edit_text() override;

	void set_cursor_color(int c) { cursor_color_ = c; }
	void set_text_highlight_foreground_color(int c) { highlight_fg_ = c; }
	void set_text_highlight_background_color(int c) { highlight_bg_ = c; }
	void set_active_text_color(int c) { active_color_ = c; }
	void set_inactive_text_color(int c) { inactive_color_ = c; }

	// What the field shows now: its own copy while editing, else the provider's text.
	const std::string& text();
	bool editing() const { return editing_; }

	// gui_commander
	bool can_take_focus() override;
	int handle_keyboard_input(int ch, int vkey, int flags) override;
	void will_lose_focus() override;
	// gui_widget
	gui_event_result click_down(float x, float y, int button, int clicks) override;
	gui_event_result click_drag(float x, float y, int button) override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void repack() override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	// UTL_listener: the provider's text changed.
	void ReceiveMessage(long, long) override;

	// OGLE callbacks
	void GetVisibleBounds(int out[4]) override;
	void GetLogicalBounds(int out[4]) override;
	void SetLogicalHeight(int height) override;
	void ScrollTo(const int rect[4]) override;
	const std::string& GetText() override { return text_; }
	void ReplaceText(int start, int end, const std::string& text) override;
	int GetLineHeight() override;
	float MeasureString(const char* begin, const char* end) override;
	const char* FitStringFwd(const char* begin, const char* end, float width) override;
	void DrawString(const char* begin, const char* end, float x, int bottom, int top, bool selected) override;
	void DrawSelection(const int rect[4], bool caret) override;
	bool WordBreak(const char* text, const char* p) override;
	int MBCS_Next(const char* p, const char* end) override;
	int MBCS_NextPos(int pos) override;
	int MBCS_PrevPos(int pos) override;

private:
	// Starts editing when focus arrived since the last look; select_all for focus by keyboard.
	void notice_focus(bool select_all);
	void reload_from_provider();
	// Live update: write the text, then show what the provider made of it.
	void commit_live();
	void copy_selection();
	void paste();
	// The bounds inset by the margin.
	void text_box(int out[4]);

	gui_text_provider* provider_;
	OGL_font* font_;
	bool live_;
	gui_edit_scroll_mode mode_;
	int min_text_width_;
	bool owns_;
	int margin_;
	std::string background_;

	std::string text_;
	std::string text_at_start_;  // the provider's text when the edit began (Escape goes back to it)
	bool editing_ = false;
	bool discard_on_focus_loss_ = false;
	bool selecting_all_by_click_ = false;
	float scroll_x_ = 0;  // one-line mode: how far the text is shifted left
	int logical_height_ = 18;
	int paged_width_ = -1;
	OGL_draw_context* ctx_ = nullptr;  // set while drawing

	int cursor_color_ = 49;
	int highlight_fg_ = 96;
	int highlight_bg_ = 96;
	int active_color_ = 96;
	int inactive_color_ = 8;
};
