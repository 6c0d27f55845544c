// The render tests' hidden-window GL environment, compiled into this binary too.
#include "render/draw_gl_env.cpp"
