/*
 * Declares the text widget; a change of justification, wrapping or provider text marks both
 * minimum sizes for repacking, since each can change them.
 */
#pragma once
// A text read from its provider by id, in a font style, wrapped or on one line.
#include <string>

#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/font/OGL_font_table.h"
#include "core/base/thread/UTL_listener.h"

class gui_text_provider;

class gui_text : public gui_widget, public UTL_listener {
public:
	gui_text(int id, gui_widget* parent, gui_text_provider* provider, gui_font_style style, bool owns_provider);
	~gui_text() override;
	void set_just(just_t j);
	void set_wrapping(bool wrap);
	// Any provider message is taken as a text change.
	void ReceiveMessage(long, long) override { inval_repack(repack_min_width | repack_min_height); }
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	std::string current_text();

private:
	void paddings(float* h, float* v);
	gui_text_provider* provider_;
	gui_font_style_info style_;
	just_t just_ = just_left;
	// Wrapping is on by default, which makes the minimum width the fixed floor rather than the
	// text's width.
	bool wrap_ = true;
	bool owns_;
};
