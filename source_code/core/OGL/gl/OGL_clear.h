#pragma once
// Clearing the bound framebuffer, for callers above the render layer (which never call OpenGL).

// Depth test and depth writes on, then colour and depth cleared to (r, g, b, a), no scissor.
void OGL_clear_color_and_depth(float r, float g, float b, float a);
// Depth test and writes off again (the 2-D state).
void OGL_depth_off();
// Reads the pixels of the bound framebuffer (RGBA, bottom row first).
void OGL_read_pixels(int width, int height, unsigned char* out);

class OGL_draw_context;
class TEX_obj;
// A texture over a rectangle (left, bottom, right, top) through the draw context, tinted white
// with alpha; uv is s0, t0, s1, t1.
void OGL_draw_texture_quad(OGL_draw_context* ctx, TEX_obj* tex, const float* rect, const float* uv, float alpha);
