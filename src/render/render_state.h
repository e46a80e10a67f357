// Everything the render subsystem remembers between renders: the viewing parameters,
// the depth list and the fast pipeline's caches, all dropped by reset_render_state().
#pragma once

#include <cstdint>
#include <vector>

#include "render/known_background.h"
#include "render/reference_render.h"
#include "render/view.h"

// How often a guard of the fast pipeline sent a value to the extended-precision
// definition, for tests.
struct GuardCounts {
    uint64_t projections;  // vertices
    uint64_t visibility;   // faces
    uint64_t depths;       // faces
};

// A face of the depth list ready to draw, see FaceRecords in face_runs.h.
struct alignas(16) FaceRecord {
    int32_t lanes[4];
};

// What the fast pipeline keeps from one render to the next.
struct RenderCaches {
    // Working room, so that a frame allocates nothing once the largest scene has been
    // drawn: every render overwrites what it reads.
    std::vector<SortEntry> sort_room;
    std::vector<uint8_t> visible;
    std::vector<FaceRecord> records;  // per entry of the depth list, in its order, see FaceRecords
    std::vector<int32_t> first_face;  // per body, the scene's number of its first face
    // Per face of the scene (numbered body by body), its entry in the depth list, or -1
    // where the list does not hold it: valid while places_generation is the list's
    // sort_rebuilds (-1: no places taken).
    std::vector<int32_t> list_places;
    int64_t places_generation = -1;
    KnownBackground background;  // the work area as the last render left it
    FrameBoxes frame;            // what the render under way has drawn
};

struct RenderState {
    ViewParams view;
    SortEntry* sort_entries;  // the depth list of the sorted modes, from the heap
    int32_t sort_count;       // entries in use: the visible faces at the last rebuild
    uint32_t sort_rebuilds;   // how often the list was rebuilt: the list's generation
    GuardCounts guards;
    RenderCaches caches;
};

extern RenderState render_state;

void reset_render_state();

// Says that the depth order may have changed: vertices or the observer have moved,
// bodies have come or gone, or the projection has changed. The next sorted render
// rebuilds its depth list. Every command that makes such a change calls it; it is the
// only place that sets view.resort.
void scene_changed();
// Records that a sorted render has rebuilt the depth list for the scene as it is: the
// only place that clears view.resort, and that counts the list's rebuilds.
void depth_list_rebuilt();
