#pragma once
// Decorators draw before and after the widget they decorate (backgrounds, focus rings).
#include <string>

class OGL_draw_context;
class gui_widget;

class gui_decorator {
public:
	explicit gui_decorator(gui_widget* w) : widget_(w) {}
	virtual void draw_before(OGL_draw_context* ctx, float alpha, const int* bounds, const int* visible) {}
	virtual void draw_after(OGL_draw_context* ctx, float alpha, const int* bounds, const int* visible) {}
	virtual ~gui_decorator() = default;
	gui_widget* widget() const { return widget_; }

protected:
	gui_widget* widget_;
};

// Supplies a background's colour and alpha at draw time instead of fixed values.
class gui_decorator_color_source {
public:
	virtual ~gui_decorator_color_source() = default;
	virtual void get_color(int* color, float* alpha) = 0;
};

class gui_decorator_solid_bkgnd : public gui_decorator {
public:
	gui_decorator_solid_bkgnd(gui_widget* w, int color, float alpha, gui_decorator_color_source* src = nullptr)
	    : gui_decorator(w), color_(color), alpha_(alpha), source_(src)
	{
	}
	void draw_before(OGL_draw_context* ctx, float alpha, const int* bounds, const int* visible) override;

private:
	int color_;
	float alpha_;
	gui_decorator_color_source* source_;
};

class gui_decorator_rounded_solid_bkgnd : public gui_decorator {
public:
	gui_decorator_rounded_solid_bkgnd(gui_widget* w, int radius, int color, float alpha,
	                                  gui_decorator_color_source* src = nullptr)
	    : gui_decorator(w), radius_(radius), color_(color), alpha_(alpha), source_(src)
	{
	}
	void draw_before(OGL_draw_context* ctx, float alpha, const int* bounds, const int* visible) override;
	// The radius drawn for a visible rectangle: 0 when negative, at most half the larger side.
	static int clamp_radius(int radius, const int* visible);

private:
	int radius_, color_;
	float alpha_;
	gui_decorator_color_source* source_;
};

// The ring of a widget that has no ring art of its own, drawn while it holds focus. Only the
// focus holder wears a ring: a default button shows itself by its look, not by a second ring.
class gui_decorator_focus_ring : public gui_decorator {
public:
	gui_decorator_focus_ring(gui_widget* w, const std::string& res) : gui_decorator(w), res_(res) {}
	void draw_after(OGL_draw_context* ctx, float alpha, const int* bounds, const int* visible) override;

private:
	std::string res_;
};

// Plots an interface image when its file exists, else fills the box with colour (no alert for
// art that has not been made yet). Returns whether the image was drawn.
bool gui_plot_image_or_fill(OGL_draw_context* ctx, const std::string& name, const float* box, float alpha,
                            int fallback_color, int column = 0, int row = 0, int columns = 1, int rows = 1,
                            int h_pos = 3, int v_pos = 3);
// Whether an interface image exists (checked once per name, without the missing-file alert).
bool gui_image_available(const std::string& name);
// A solid rectangle in a colour of the table.
void gui_fill_rect(OGL_draw_context* ctx, const float* box, int color, float alpha);
