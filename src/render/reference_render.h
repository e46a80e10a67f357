// The plain pipeline: projection, visibility, depth, sorting and drawing as the
// definitions read, one face after the other in extended precision. It is kept as the
// yardstick of the fast pipeline in render.cpp, which must give the same pictures.
#pragma once

#include "scene/transform.h"

// The same contract as render_scene().
void reference_render_scene();

// The same contract as rotate_all(code, step), one vertex at a time in extended precision.
void reference_rotate_all(char code, const RotationStep& step);
