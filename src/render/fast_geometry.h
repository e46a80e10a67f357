// Projection, the back-face test and the depth key in double precision, each with a
// guard that hands the rare doubtful value to the extended-precision definition, so
// the results are those of project_body, face_visible and face_depth exactly.
#pragma once

#include <cstdint>

#include "render/render.h"
#include "scene/body_store.h"

// How often a guard sent a value to the extended-precision definition, for tests.
struct GuardCounts {
    uint64_t projections;  // vertices
    uint64_t visibility;   // faces
    uint64_t depths;       // faces
};

extern GuardCounts guard_counts;

// The same screen points as project_body(body).
void project_body_fast(Body& body);

// visible[k] = face_visible(body, faces[k]) for every face of the body.
void faces_visible_fast(const Body& body, uint8_t* visible);

// Appends {face_depth, k, body_index} for every face k of body that face_visible finds
// visible, in array order, and returns how many: the entries of the depth list.
int32_t append_visible_faces(const Body& body, int16_t body_index, SortEntry* entries);
