/*
 * Thin OpenGL helpers for code that never calls OpenGL itself: clearing colour and depth, turning
 * depth off, reading pixels back, and one textured quad drawn through the draw context.
 */
#include "core/OGL/gl/OGL_clear.h"

#include "core/OGL/gl/OGL_gl.h"

void OGL_clear_color_and_depth(float r, float g, float b, float a)
{
	// glClear honours the depth mask and the scissor box, so writes go on and scissoring off
	// first, letting the clear reach the whole buffer.
	glEnable(GL_DEPTH_TEST);
	glDepthMask(GL_TRUE);
	glDisable(GL_SCISSOR_TEST);
	glClearColor(r, g, b, a);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OGL_depth_off()
{
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_FALSE);
}

void OGL_read_pixels(int width, int height, unsigned char* out)
{
	// Rows are packed with no padding, so out must hold width * height * 4 bytes.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

#include "core/OGL/draw/OGL_draw_context.h"

void OGL_draw_texture_quad(OGL_draw_context* ctx, TEX_obj* tex, const float* r, const float* uv, float alpha)
{
	ctx->set_texture(tex);
	ctx->set_color(1.0f, 1.0f, 1.0f, alpha);
	float* v = nullptr;
	ctx->get_chunk(GL_TRIANGLE_STRIP, 4, &v);
	// Strip order left-bottom, left-top, right-bottom, right-top covers the rectangle with two
	// triangles.
	const float pts[4][4] = {
	    {r[0], r[1], uv[0], uv[1]}, {r[0], r[3], uv[0], uv[3]}, {r[2], r[1], uv[2], uv[1]}, {r[2], r[3], uv[2], uv[3]}};
	for (int i = 0; i < 4; ++i)
		for (int k = 0; k < 4; ++k)
			v[i * 4 + k] = pts[i][k];
}
