// Vector arithmetic on vertices. Intermediate results are carried in extended
// precision and rounded to 32-bit floats once, when they are stored.
#pragma once

#include "scene/body_store.h"

Vertex vec_add(const Vertex& a, const Vertex& b);
Vertex vec_sub(const Vertex& a, const Vertex& b);
Vertex vec_scale(const Vertex& v, float f);
float vec_distance(const Vertex& a, const Vertex& b);
// a.y b.y + a.x b.x + a.z b.z in that order; the caller rounds it when it stores it.
long double vec_dot(const Vertex& a, const Vertex& b);
Vertex vec_cross(const Vertex& a, const Vertex& b);
