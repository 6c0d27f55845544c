// The edit field and its engine: caret steps over whole UTF-8 sequences, typing (also characters
// the layout composes), Escape, Return, live updates, the clipboard, clicks, wrapping and sideways
// scrolling, drawing, and the builder call on a bound string. Without a font every character
// is 8 units wide and a line 18 high.
#include <cctype>
#include <string>
#include <vector>

#include "core/GUI/builder/gui_builder.h"
#include "core/GUI/control/gui_bindings.h"
#include "core/GUI/controls/gui_edit_text.h"
#include "core/GUI/layout/gui_scroller.h"
#include "core/GUI/theme/gui_theme.h"
#include "core/GUI/tree/gui_containers.h"
#include "core/OGL/draw/OGL_colors.h"
#include "core/platform/input/WIN_clipboard.h"
#include "core/platform/input/WIN_keys.h"
#include "gui_fixture.h"
#include "render/draw_gl_env.h"

namespace {

// Texts from the table; records what fields write, and may upper-case it as it stores it.
class text_controller : public recording_controller {
public:
	text_controller() : recording_controller("edit") {}
	bool can_edit(int id) override { return id != disabled; }
	bool set_text(int id, const std::string& t) override
	{
		writes.push_back(t);
		std::string kept = t;
		if (upper_case)
			for (char& ch : kept)
				ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
		texts[id] = kept;
		return true;
	}
	std::vector<std::string> writes;
	bool upper_case = false;
};

const int k_id = 7;
const std::string k_multibyte = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                                "b";  // a, é, €, an emoji, b

class gui_edit : public gui_frames {
protected:
	void SetUp() override
	{
		c = new text_controller;
		root = new gui_unary_container(-1, nullptr);
		c->set_this_as_my_root_widget(root);
		run_as_root(c);
	}
	// A field over the root's whole width, focused; its text comes from the table.
	gui_edit_text* make(const std::string& text, bool live, gui_edit_scroll_mode mode = edit_scroll_one_line,
	                    int width = 200, int height = 30)
	{
		c->texts[k_id] = text;
		field = new gui_edit_text(k_id, c, nullptr, root, live ? 1 : 0, mode, 10, false, 0, "");
		frame({0, 0, width, height});
		EXPECT_TRUE(c->try_take_focus());
		EXPECT_TRUE(field->try_take_focus());
		return field;
	}
	static int key(int ch, int vkey, int flags = gui_key_down)
	{
		return gui_commander::dispatch_keyboard_input(ch, vkey, flags);
	}
	// Presses and releases a plain ASCII key.
	static void type(const std::string& s)
	{
		for (char ch : s) {
			const int vkey = WIN_ascii_to_vkey(ch);
			key(ch, vkey);
			key(ch, vkey, gui_key_up);
		}
	}
	std::pair<int, int> selection() const
	{
		int s, e;
		field->GetSelection(&s, &e);
		return {s, e};
	}

	text_controller* c = nullptr;
	gui_widget* root = nullptr;
	gui_edit_text* field = nullptr;
	std::string bound;  // a bound variable outlives the controls on it
};

TEST_F(gui_edit, CaretAndDeletionStepOverWholeUtf8Sequences)
{
	make(k_multibyte, false);
	key(0, 36);  // Home
	std::vector<int> rights;
	for (int i = 0; i < 6; ++i) {
		key(29, 39);
		rights.push_back(field->caret());
	}
	EXPECT_EQ(rights, (std::vector<int>{1, 3, 6, 10, 11, 11}));
	std::vector<int> lefts;
	for (int i = 0; i < 6; ++i) {
		key(28, 37);
		lefts.push_back(field->caret());
	}
	EXPECT_EQ(lefts, (std::vector<int>{10, 6, 3, 1, 0, 0}));
	// Shift-Right over the euro sign selects its three bytes; Delete takes them.
	key(0, 39), key(0, 39);
	key(0, 39, gui_key_down | gui_key_shift);
	EXPECT_EQ(selection(), (std::pair<int, int>{3, 6}));
	key(0, 46);
	EXPECT_EQ(field->text(), "a\xC3\xA9\xF0\x9F\x98\x80"
	                         "b");
	// Backspace after the emoji removes all four bytes, Delete the b after it.
	key(0, 39);
	key(8, 8);
	key(0, 46);
	EXPECT_EQ(field->text(), "a\xC3\xA9");
	EXPECT_EQ(field->caret(), 3);
	delete field;

	// A provider's malformed bytes are steps of one byte each, never a wall.
	make("a\x80\x80"
	     "b\xE2\x82",
	     false);
	key(0, 36);
	rights.clear();
	for (int i = 0; i < 6; ++i) {
		key(0, 39);
		rights.push_back(field->caret());
	}
	EXPECT_EQ(rights, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(gui_edit, ControlArrowsStepByWordsAndControlHomeAndEndGoToTheEnds)
{
	make("proxy  cache.example\n3128 \xC3\xA9t\xC3\xA9", false, edit_scroll_wrapped);
	const int ctrl = gui_key_down | gui_key_control;
	key(0, 36, ctrl);
	std::vector<int> words;
	for (int i = 0; i < 5; ++i) {
		key(0, 39, ctrl);
		words.push_back(field->caret());
	}
	EXPECT_EQ(words, (std::vector<int>{7, 21, 26, 31, 31}));
	words.clear();
	for (int i = 0; i < 5; ++i) {
		key(0, 37, ctrl);
		words.push_back(field->caret());
	}
	EXPECT_EQ(words, (std::vector<int>{26, 21, 7, 0, 0}));
	key(0, 35, ctrl | gui_key_shift);
	EXPECT_EQ(selection(), (std::pair<int, int>{0, 31}));
	EXPECT_TRUE(field->has_focus());  // the chords stayed in the field
}

TEST_F(gui_edit, TypingTakesPlainKeysAndCharactersTheLayoutComposes)
{
	make("", true);
	type("ab");
	{
		// A dead key then a vowel: the triple's character is 0 above 127, the typed text has it.
		WIN_typed_text_scope typed("\xC3\xA9");
		key(0, 69);
	}
	{
		// An input method commits two characters with one event of no key.
		WIN_typed_text_scope typed("\xE4\xB8\xAD\xE6\x96\x87");
		key(0, 0);
	}
	key(0, 112);  // F1 types nothing, and is still the field's
	EXPECT_EQ(key(0, 112), 1);
	EXPECT_EQ(field->text(), "ab\xC3\xA9\xE4\xB8\xAD\xE6\x96\x87");
	EXPECT_EQ(c->texts[k_id], field->text());
	// Key-ups were swallowed without typing twice; each key wrote once.
	EXPECT_EQ(c->writes.size(), 4u);
}

TEST_F(gui_edit, EscapeRestoresTheProvidersTextLiveOrNot)
{
	for (bool live : {false, true}) {
		SCOPED_TRACE(live ? "live" : "on focus loss");
		make("proxy:3128", live);
		key(0, 35);
		type("9");
		EXPECT_EQ(c->texts[k_id], live ? "proxy:31289" : "proxy:3128");
		EXPECT_EQ(key(27, 27), 1);
		EXPECT_FALSE(field->has_focus());
		EXPECT_EQ(c->texts[k_id], "proxy:3128");
		EXPECT_EQ(field->text(), "proxy:3128");
		delete field;
	}
}

TEST_F(gui_edit, ReturnCommitsAOneLineEditAndBreaksALineInAWrappedOne)
{
	make("host", false);
	key(0, 35);
	type(".example");
	EXPECT_TRUE(c->writes.empty());
	EXPECT_EQ(key(13, 13), 1);
	EXPECT_EQ(c->writes, std::vector<std::string>{"host.example"});
	EXPECT_FALSE(field->has_focus());
	// Keys no longer reach the field.
	type("x");
	EXPECT_EQ(field->text(), "host.example");
	delete field;

	make("one", false, edit_scroll_wrapped);
	key(0, 35);
	key(13, 13);
	type("two");
	EXPECT_TRUE(field->has_focus());
	EXPECT_EQ(field->text(), "one\ntwo");
	EXPECT_EQ(field->line_count(), 2);
}

TEST_F(gui_edit, LiveUpdateShowsWhatTheProviderKept)
{
	make("", true);
	c->upper_case = true;
	type("ab");
	EXPECT_EQ(c->writes, (std::vector<std::string>{"a", "Ab"}));
	EXPECT_EQ(field->text(), "AB");
	EXPECT_EQ(field->caret(), 2);
	// A change behind an unfocused field shows on the next look.
	key(13, 13);
	c->texts[k_id] = "elsewhere";
	frame({0, 0, 200, 30});
	EXPECT_EQ(field->text(), "elsewhere");
}

TEST_F(gui_edit, ClipboardCutCopyAndPasteAndAnEmptyClipboardChangesNothing)
{
	if (!draw_gl_env::get())
		GTEST_SKIP() << "no display for the clipboard";
	make("alpha beta", false);
	key(0, 'A', gui_key_down | gui_key_control);
	EXPECT_EQ(selection(), (std::pair<int, int>{0, 10}));
	key(0, 36);
	for (int i = 0; i < 5; ++i)
		key(0, 39, gui_key_down | gui_key_shift);
	key(0, 'X', gui_key_down | gui_key_control);
	EXPECT_EQ(field->text(), " beta");
	key(0, 35);
	key(0, 'V', gui_key_down | gui_key_control);
	EXPECT_EQ(field->text(), " betaalpha");
	// Copy leaves the text alone; another paste inserts it again.
	key(0, 37, gui_key_down | gui_key_shift);
	key(0, 'C', gui_key_down | gui_key_control);
	key(0, 35);
	key(0, 'V', gui_key_down | gui_key_control);
	EXPECT_EQ(field->text(), " betaalphaa");

	WIN_clipboard_put_text("");
	key(0, 37, gui_key_down | gui_key_shift);
	key(0, 'V', gui_key_down | gui_key_control);
	EXPECT_EQ(field->text(), " betaalphaa");
	EXPECT_EQ(selection(), (std::pair<int, int>{10, 11}));

	// Line breaks in pasted text would split a one-line value.
	WIN_clipboard_put_text("a\nb");
	key(0, 'V', gui_key_down | gui_key_control);
	EXPECT_EQ(field->text(), " betaalphaa b");
	// Chords the field has no use for stay with the window (Control-Q quits).
	EXPECT_EQ(key('q', 'Q', gui_key_down | gui_key_control), 0);
	EXPECT_EQ(field->text(), " betaalphaa b");
}

TEST_F(gui_edit, PressesPlaceTheCaretDragsSelectAndADoubleClickSelectsAll)
{
	make("abcdefgh", false);
	field->give_up_focus();
	ASSERT_FALSE(field->has_focus());
	// The text starts at the left edge; boundaries every 8 units, the nearest one wins.
	EXPECT_EQ(field->click_down(19, 15, 0, 1), gui_ate_it);
	EXPECT_TRUE(field->has_focus());
	EXPECT_EQ(selection(), (std::pair<int, int>{2, 2}));
	field->click_drag(45, 15, 0);
	EXPECT_EQ(selection(), (std::pair<int, int>{2, 6}));
	field->click_drag(500, 15, 0);
	EXPECT_EQ(selection(), (std::pair<int, int>{2, 8}));
	field->click_down(30, 15, 0, 2);
	EXPECT_EQ(selection(), (std::pair<int, int>{0, 8}));
	field->click_drag(0, 15, 0);  // the double click's selection stays
	EXPECT_EQ(selection(), (std::pair<int, int>{0, 8}));
	// Other buttons are not the field's.
	EXPECT_EQ(field->click_down(30, 15, 1, 1), gui_pass_it_up);
}

TEST_F(gui_edit, FieldTheProviderKeepsFromEditingTakesNoFocusOrKeys)
{
	c->disabled = k_id;
	c->texts[k_id] = "fixed";
	field = new gui_edit_text(k_id, c, nullptr, root, 1, edit_scroll_one_line, 10, false, 0, "");
	frame({0, 0, 200, 30});
	ASSERT_TRUE(c->try_take_focus());
	EXPECT_FALSE(field->try_take_focus());
	EXPECT_EQ(field->click_down(10, 15, 0, 1), gui_pass_it_up);
	type("x");
	EXPECT_EQ(field->text(), "fixed");
	EXPECT_TRUE(c->writes.empty());
}

TEST_F(gui_edit, WrappedFieldBreaksAfterSpacesGrowsAndKeepsItsColumnUpAndDown)
{
	// 10 characters a line (80 units, the 6 of the minimum width aside).
	make("", false, edit_scroll_wrapped, 80, 30);
	type("aaaa bbbb cccccccccccccc");
	ASSERT_EQ(field->line_count(), 3);
	EXPECT_EQ(field->line_start(1), 10);  // "aaaa bbbb " fits whole
	EXPECT_EQ(field->line_start(2), 20);  // a word longer than a line is cut
	int h = 0;
	field->get_minimum_height(80, h);
	EXPECT_EQ(h, 3 * 18 + 6);
	// Up from column 2 of the last line: column 2 of each line above, then the text's start.
	key(0, 36);
	key(0, 39), key(0, 39);
	EXPECT_EQ(field->caret(), 22);
	key(0, 38);
	EXPECT_EQ(field->caret(), 12);
	key(0, 38);
	EXPECT_EQ(field->caret(), 2);
	key(0, 38);
	EXPECT_EQ(field->caret(), 0);
	// Down goes back to the column the run of moves began in.
	key(0, 40, gui_key_down | gui_key_shift);
	EXPECT_EQ(selection(), (std::pair<int, int>{0, 12}));
}

TEST_F(gui_edit, OneLineFieldScrollsSidewaysToKeepTheCaretInView)
{
	make("", false, edit_scroll_one_line, 80, 30);
	type("0123456789012345");  // 128 units in an 80-unit field
	int lb[4];
	field->GetLogicalBounds(lb);
	EXPECT_EQ(lb[0], 80 - 128 - 1);  // the caret's one-unit bar at the right edge
	key(0, 36);
	field->GetLogicalBounds(lb);
	EXPECT_EQ(lb[0], 0);
}

TEST_F(gui_edit, BuilderFieldOnABoundStringWritesItLive)
{
	bound = "cache.example";
	gui_builder b(c, nullptr, 1.0f);
	b.START_col(align_h_fill, align_top, "col");
	b.ADD_edit_text(bind_string(&bound, false), font_std, edit_scroll_one_line, 120, true, 3, false);
	auto* e = dynamic_cast<gui_edit_text*>(b.last());
	b.PROP_edit_text_set_cursor_color(53);
	b.END_col();
	b.finish();
	ASSERT_NE(e, nullptr);
	frame({0, 0, 300, 100});
	int w = 0;
	e->get_minimum_width(w);
	EXPECT_EQ(w, 126);
	ASSERT_TRUE(c->try_take_focus());
	ASSERT_TRUE(e->try_take_focus());
	key(0, 35);
	type(":8");
	EXPECT_EQ(bound, "cache.example:8");
}

TEST_F(gui_edit, FieldInAScrollerFillsItAndTheScrollerFollowsTheCaret)
{
	c->texts[k_id] = "";
	gui_builder b(c, &g_pln_theme, 1.0f);
	b.START_v_scroll_controller();
	b.ADD_edit_text(k_id, font_std, edit_scroll_in_scroller, 100, false, 0, false);
	auto* e = dynamic_cast<gui_edit_text*>(b.last());
	b.END_scroll_controller();
	b.finish();
	ASSERT_NE(e, nullptr);
	auto* scroller = dynamic_cast<gui_scroller*>(e->get_parent());
	ASSERT_NE(scroller, nullptr);
	frame({0, 0, 200, 100});
	EXPECT_GE(rect(e)[3] - rect(e)[1], 100);  // at least as high as the scroller
	ASSERT_TRUE(c->try_take_focus());
	ASSERT_TRUE(e->try_take_focus());
	// Where the caret's line is, in window units, against the scroller's view.
	const auto caret_line_in_view = [&] {
		int lb[4];
		e->GetLogicalBounds(lb);
		const int lh = e->GetLineHeight();
		int line = 0;
		while (line + 1 < e->line_count() && e->line_start(line + 1) <= e->caret())
			++line;
		const int top = lb[3] - line * lh;
		return top <= scroller->bounds()[3] && top - lh >= scroller->bounds()[1];
	};
	for (int i = 0; i < 20; ++i) {
		type("x");
		key(13, 13);
		frame({0, 0, 200, 100});
		ASSERT_TRUE(caret_line_in_view()) << "line " << i + 1;
	}
	EXPECT_EQ(e->line_count(), 21);
	EXPECT_GT(scroller->get_range(1), 0);
	EXPECT_LT(scroller->get_value(1), scroller->get_range(1));  // scrolled down
	for (int i = 0; i < 20; ++i) {
		key(0, 38);
		frame({0, 0, 200, 100});
		ASSERT_TRUE(caret_line_in_view()) << "up " << i + 1;
	}
	EXPECT_EQ(scroller->get_value(1), scroller->get_range(1));  // back at the top
}

// Drawn with a focus and a selection: the highlight behind the selected run, the caret without one.
class gui_edit_draw : public draw_gl_test {};

TEST_F(gui_edit_draw, SelectionAndCaretAreDrawnInTheirColours)
{
	text_controller c;
	c.texts[k_id] = "wwww";
	gui_edit_text field(k_id, &c, nullptr, nullptr, 0, edit_scroll_one_line, 10, false, 0, "");
	field.set_bounds(0, 0, 200, 30);
	field.set_text_highlight_background_color(color_red);
	field.set_cursor_color(color_white);
	gui_commander::set_root(&field);
	ASSERT_TRUE(field.try_take_focus());
	field.SetSelection(1, 3);  // 8 .. 24 units
	const auto pixel = [&](const std::vector<unsigned char>& px, int x, int y) {
		const unsigned char* p = &px[(y * draw_gl_env::size + x) * 4];
		return std::vector<int>{p[0], p[1], p[2]};
	};
	const int all[4] = {0, 0, draw_gl_env::size, draw_gl_env::size};
	auto px = render([&](OGL_draw_context& ctx) { field.draw(&ctx, field.bounds(), all); });
	float red[3];
	OGL_get_color(color_red, red);
	EXPECT_EQ(pixel(px, 16, 15),
	          (std::vector<int>{int(red[0] * 255 + 0.5f), int(red[1] * 255 + 0.5f), int(red[2] * 255 + 0.5f)}));
	EXPECT_EQ(pixel(px, 40, 15), (std::vector<int>{0, 0, 0}));

	field.SetSelection(2, 2);
	px = render([&](OGL_draw_context& ctx) { field.draw(&ctx, field.bounds(), all); });
	EXPECT_EQ(pixel(px, 16, 15), (std::vector<int>{255, 255, 255}));
	EXPECT_EQ(pixel(px, 12, 15), (std::vector<int>{0, 0, 0}));
	gui_commander::set_root(nullptr);
}

}  // namespace
