/*
 * Declares two display widgets that take no input. gui_image sizes and draws itself from whatever
 * image and cell its provider names, can clip to its bounds and can own its provider. gui_placard
 * draws a provider's text over a background and repacks whenever the provider reports a change.
 */
#pragma once
// Display controls without input: an image and a text on a stretched background (placard).
#include <string>

#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/font/OGL_text_types.h"
#include "core/base/thread/UTL_listener.h"

class gui_simple_image_provider;
class gui_text_provider;
class OGL_font;

class gui_image : public gui_widget {
public:
	gui_image(gui_simple_image_provider* provider, gui_widget* parent, pos_t h, pos_t v, gui_aspect_control_t aspect,
	          bool owns_provider, bool clip);
	~gui_image() override;
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;
	// The image and cell the provider names now.
	unsigned look_key() override;

private:
	// Asks the provider on every call; the name is never stored.
	std::string image();
	gui_simple_image_provider* provider_;
	pos_t h_, v_;
	gui_aspect_control_t aspect_;
	// When true, the destructor deletes provider_.
	bool owns_;
};

class gui_placard : public gui_widget, public UTL_listener {
public:
	gui_placard(int id, gui_text_provider* provider, const std::string& background, bkgnd_mode_t mode,
	            gui_widget* parent, OGL_font* font);
	// Any message from the text provider invalidates both minimum sizes, because new text can
	// change the width and the height.
	void ReceiveMessage(long, long) override { inval_repack(repack_min_width | repack_min_height); }
	void minimum_width(int& w) override;
	void minimum_height(int width, int& h) override;
	void draw(OGL_draw_context* ctx, const int* bounds, const int* visible) override;

private:
	gui_text_provider* provider_;
	std::string bkgnd_;
	bkgnd_mode_t mode_;
	OGL_font* font_;
};
