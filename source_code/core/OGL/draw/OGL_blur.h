#pragma once
// A texture drawn blurred: shrunk into a borrowed framebuffer of at most 128 x 128 texels and
// stretched back with linear filtering, so a radius of r units blurs over about r units.
class OGL_draw_context;
class TEX_obj;

// Like OGL_draw_texture_quad (rect left, bottom, right, top; uv s0, t0, s1, t1), blurred by
// radius units. Without a free framebuffer the texture is drawn sharp.
void OGL_draw_texture_quad_blurred(OGL_draw_context* ctx, TEX_obj* tex, const float* rect, const float* uv,
                                   float radius, float alpha);
