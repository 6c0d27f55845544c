/*
 * Draws widget backgrounds and focus rings, and plots interface images with a colour fill when the
 * file is missing. Whether an image exists is looked up once per name and kept in a static map, so
 * later calls for that name do no file lookup. Decorators read their widget's state at draw time:
 * its opacity, its focus, and whether it has ring art of its own.
 */
#include "core/GUI/tree/gui_decorator.h"

#include <algorithm>
#include <map>

#include "core/GUI/tree/gui_widget.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_prims.h"
#include "core/OGL/gl/OGL_resource.h"
#include "core/platform/wmgr/wmgr_window.h"

bool gui_image_available(const std::string& name)
{
	// Never cleared, so a name first found missing stays missing for the life of the process. An
	// empty name is recorded as false.
	static std::map<std::string, bool> known;
	auto it = known.find(name);
	if (it != known.end())
		return it->second;
	std::string path;
	float density = 1;
	const bool ok = !name.empty() && resource_exists(name, wmgr_get_backing_scale(), &path, &density);
	known[name] = ok;
	return ok;
}

void gui_fill_rect(OGL_draw_context* ctx, const float* b, int color, float alpha)
{
	// A rounded box of radius 0 is the rectangle, drawn through the context with the white texture.
	const int r[4] = {int(b[0]), int(b[1]), int(b[2]), int(b[3])};
	OGL_draw_rounded_box(ctx, r, 0, color, alpha);
}

bool gui_plot_image_or_fill(OGL_draw_context* ctx, const std::string& name, const float* box, float alpha,
                            int fallback_color, int column, int row, int columns, int rows, int h_pos, int v_pos)
{
	if (gui_image_available(name)) {
		gui_plot_resource(ctx, name, box[0], box[1], box[2], box[3], alpha, column, row, columns, rows,
		                  static_cast<pos_t>(h_pos), static_cast<pos_t>(v_pos), aspect_free, 72);
		return true;
	}
	// A negative fallback colour draws nothing, and the function still returns false.
	if (fallback_color >= 0)
		gui_fill_rect(ctx, box, fallback_color, alpha);
	return false;
}

void gui_decorator_solid_bkgnd::draw_before(OGL_draw_context* ctx, float alpha, const int* bounds, const int*)
{
	// A colour source, when one is given, replaces the fixed colour and alpha for this frame.
	int color = color_;
	float a = alpha_;
	if (source_)
		source_->get_color(&color, &a);
	const float box[4] = {float(bounds[0]), float(bounds[1]), float(bounds[2]), float(bounds[3])};
	gui_fill_rect(ctx, box, color, a * widget_->get_opacity());
}

// For example, radius 20 on a visible box 30 wide and 10 high gives min(20, max(30, 10) / 2) = 15.
int gui_decorator_rounded_solid_bkgnd::clamp_radius(int radius, const int* v)
{
	if (radius < 0)
		return 0;
	return std::min(radius, std::max(v[2] - v[0], v[3] - v[1]) / 2);
}

void gui_decorator_rounded_solid_bkgnd::draw_before(OGL_draw_context* ctx, float alpha, const int* bounds,
                                                    const int* visible)
{
	int color = color_;
	float a = alpha_;
	if (source_)
		source_->get_color(&color, &a);
	// The radius is clamped against the visible rectangle, not against the full bounds.
	OGL_draw_rounded_box(ctx, bounds, clamp_radius(radius_, visible), color, a * alpha);
}

void gui_decorator_focus_ring::draw_after(OGL_draw_context* ctx, float, const int* bounds, const int*)
{
	// A widget with ring art of its own draws that one.
	if (!widget_->has_focus() || widget_->has_focus_res())
		return;
	if (!gui_image_available(res_))
		return;
	int desktop[4];
	wmgr_get_global_desktop_no_popouts(desktop);
	gui_plot_focus_ring(ctx, bounds, desktop, res_);
}
