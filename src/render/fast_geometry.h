// The back-face test and the depth key in double and float lanes, each with a guard
// that hands the rare doubtful value to the extended-precision definition, so that the
// results are those of face_visible and face_depth exactly.
#pragma once

#include <cstdint>

#include "render/reference_render.h"
#include "scene/body_store.h"

// visible[k] = face_visible(body, faces[k]) for every face of the body.
void faces_visible_fast(const Body& body, uint8_t* visible);

// Appends {face_depth, k, body_index} for every face k of body that face_visible finds
// visible, in array order, and returns how many: the entries of the depth list.
int32_t append_visible_faces(const Body& body, int16_t body_index, SortEntry* entries);
