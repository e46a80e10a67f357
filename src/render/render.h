// The render pipeline: the depth-sorted modes and the per-body modes.
#pragma once

#include <cstdint>

#include "scene/body_store.h"

struct SortEntry {
    float depth;         // squared distance from the observer to the face's first corner
    int16_t face_index;
    int16_t body_index;
};

inline constexpr const char* NO_OBJECT_MESSAGE = "No object !";
inline constexpr const char* NO_SORT_SPACE_MESSAGE = "No space for sorting !";

void render_scene();
void render_sorted();
void render_convex(const Body& body);
float face_depth(const Body& body, const Face& face);
// True when a is to be drawn before b: the farther face first.
bool compare_depth(const SortEntry& a, const SortEntry& b);
void clear_work_area();
// The time read-out in the corner of the work area for a render of that many ticks.
void draw_render_time(uint32_t ticks);
