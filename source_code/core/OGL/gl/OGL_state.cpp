/*
 * Keeps a software copy of OpenGL state for each thread. A thread uses its own default record
 * until OGL_state_set_current installs another one. Texture bindings recorded in the current
 * record can be cleared by name or all at once, so the record never claims a binding the driver no
 * longer has.
 */
#include "core/OGL/gl/OGL_state.h"

#include "core/OGL/gl/OGL_gl.h"
#include "core/OGL/draw/OGL_matrix.h"

// A new stack holds one identity matrix, so top() is valid and depth() is 1 before any push.
OGL_matrix_stack::OGL_matrix_stack(int depth) : m(16), max_depth(depth) { OGL_matrix_identity(m.data()); }

namespace {
thread_local OGL_state_record t_default;
thread_local OGL_state_record* t_current = nullptr;
}  // namespace

// A null current pointer falls back to the thread's default record, so this never returns null.
OGL_state_record* OGL_state_current() { return t_current ? t_current : &t_default; }
void OGL_state_set_current(OGL_state_record* rec) { t_current = rec; }

void OGL_state_forget_texture(unsigned name)
{
	OGL_state_record* r = OGL_state_current();
	for (auto& target : r->bound)
		for (unsigned& b : target)
			if (b == name)
				b = 0;
}

void OGL_state_forget_bindings()
{
	OGL_state_record* r = OGL_state_current();
	for (auto& target : r->bound)
		for (unsigned& b : target)
			b = 0;
}

int OGL_target_index(unsigned target)
{
	switch (target) {
	case GL_TEXTURE_3D: return 1;
	case GL_TEXTURE_CUBE_MAP: return 2;
	case GL_TEXTURE_2D_ARRAY: return 3;
	default: return 0;
	}
}
