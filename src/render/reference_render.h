// The plain pipeline: projection, visibility, depth, sorting and drawing as the
// definitions read, one face after the other in extended precision. It is kept as the
// yardstick of the fast pipeline in render.cpp, which must give the same pictures.
#pragma once

#include <cstdint>

#include "scene/body_store.h"
#include "scene/transform.h"

// An entry of the depth list of the sorted modes.
struct SortEntry {
    float depth;         // squared distance from the observer to the face's first corner
    int16_t face_index;
    int16_t body_index;
};

// Returns the depth of the face: the squared distance from the observer to its first
// corner, summed in extended precision and rounded to a float.
float face_depth(const Body& body, const Face& face);
// True when a is to be drawn before b: the farther face first.
bool compare_depth(const SortEntry& a, const SortEntry& b);

// The same contract as render_scene().
void reference_render_scene();
// The number of faces of the scene, visible or not.
int64_t scene_face_count();
// Writes the scene's visible faces into out (room for scene_face_count() entries) from
// far to near, as the sorted modes draw them, and gives their number.
int32_t list_visible_faces(SortEntry* out);
// Draws one body in the current convex mode (Color Convex, WireFrame Convex, DotLines
// Convex, All Lines Visible), as render_scene does.
void render_convex_plain(const Body& body);

// The same contract as rotate_all(code, step), one vertex at a time in extended precision.
void reference_rotate_all(char code, const RotationStep& step);
