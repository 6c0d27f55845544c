#pragma once
// Shared shapes of the theme: one corner radius and one stroke width for every control.
#include <vector>

#include "canvas.h"

constexpr float k_radius = 4;  // buttons, fields, drop-downs
constexpr float k_stroke = 1;  // borders

// A rounded face with an optional border of width k_stroke inside its edge.
void face(canvas& c, float x0, float y0, float x1, float y1, float r, rgb fill, float fill_alpha, const rgb* border,
          float border_alpha = 1);
// A polyline of capsules (stroke width w).
void polyline(canvas& c, const std::vector<float>& xy, float w, rgb col, float alpha = 1);
float sd_polyline(float x, float y, const std::vector<float>& xy, float w);
// A filled triangle.
void triangle(canvas& c, float ax, float ay, float bx, float by, float cx, float cy, rgb col, float alpha = 1);
// An arc of radius rr around (cx, cy) from angle a0 to a1 (degrees, y down: 90 points down,
// a0 < a1), stroke width w, round ends.
float sd_arc(float x, float y, float cx, float cy, float rr, float a0, float a1, float w);
