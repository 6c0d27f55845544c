/*
 * Blurs by downsampling: the texture is drawn into a borrowed small framebuffer with its own
 * viewport and orthographic projection, and that framebuffer's colour texture is then stretched
 * back over the rectangle. The draw context is stopped around the offscreen pass so queued
 * geometry goes to the right target. The blend state and viewport are saved before the pass and
 * restored after it.
 */
#include "core/OGL/draw/OGL_blur.h"

#include <algorithm>

#include "core/OGL/draw/OGL_blend.h"
#include "core/OGL/draw/OGL_draw_context.h"
#include "core/OGL/draw/OGL_matrix.h"
#include "core/OGL/gl/OGL_clear.h"
#include "core/OGL/gl/OGL_framebuffer.h"

void OGL_draw_texture_quad_blurred(OGL_draw_context* ctx, TEX_obj* tex, const float* r, const float* uv, float radius,
                                   float alpha)
{
	// One texel per radius units, with a step of at least 1: a 300-unit-wide rect with radius 10
	// gives 30 texels. Each side clamps to 2..128, so radius 1 on a 1000-unit rect still gives
	// 128.
	const float step = std::max(1.0f, radius);
	const int sw = std::clamp(static_cast<int>((r[2] - r[0]) / step), 2, 128);
	const int sh = std::clamp(static_cast<int>((r[3] - r[1]) / step), 2, 128);
	OGL_framebuffer* small = gui_borrow_fbo(sw, sh, fbo_purpose_snapshot);
	if (!small) {
		OGL_draw_texture_quad(ctx, tex, r, uv, alpha);
		return;
	}
	small->set_render_size(sw, sh, fbo_color);
	// Flushes geometry queued for the current target before the small framebuffer is bound.
	ctx->stop_using_ctx();
	int viewport[4];
	OGL_get_viewport(viewport);
	OGL_push_blend_func();
	small->begin_render();
	OGL_clear_color_and_depth(0, 0, 0, 0);
	OGL_depth_off();
	OGL_Viewport(0, 0, sw, sh);
	OGL_MatrixMode(0x1701);  // GL_PROJECTION
	OGL_PushMatrix();
	OGL_LoadIdentity();
	OGL_Ortho(0, sw, 0, sh, -1, 1);
	OGL_MatrixMode(0x1700);  // GL_MODELVIEW
	// The picture is premultiplied: copy it as it is.
	OGL_set_blend_mode(ogl_blend_premultiplied);
	ctx->start_using_ctx();
	// The quad must cover the whole small buffer, so no scissor from the caller may cut it.
	ctx->set_scissors_none();
	const float all[4] = {0, 0, static_cast<float>(sw), static_cast<float>(sh)};
	OGL_draw_texture_quad(ctx, tex, all, uv, 1.0f);
	ctx->stop_using_ctx();
	OGL_MatrixMode(0x1701);
	OGL_PopMatrix();
	OGL_MatrixMode(0x1700);
	small->end_render();
	OGL_pop_blend_func();
	OGL_Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	ctx->start_using_ctx();
	const float whole[4] = {0, 0, 1, 1};
	// The whole small texture (uv 0..1) is stretched over the caller's rect at the caller's alpha.
	OGL_draw_texture_quad(ctx, small->color_texture(), r, whole, alpha);
	// Drawn before the framebuffer can be lent again.
	ctx->stop_using_ctx();
	ctx->start_using_ctx();
	gui_return_fbo(small);
}
