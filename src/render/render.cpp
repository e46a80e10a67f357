// The render pipeline, in the steps of reference_render_scene: project, list and sort
// the visible faces or test them body by body, clear, draw, and show the time. The
// results are those of the plain pipeline in reference_render.cpp, pixel for pixel.
// The arithmetic runs in double and float with exactness guards (fast_project.cpp,
// fast_geometry.cpp), the depth list is ordered by a stable radix sort on its float
// keys (depth_sort.cpp), and the faces are drawn in runs (face_runs.cpp).
#include "render/render.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "svg/display_list.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "render/depth_sort.h"
#include "render/face_runs.h"
#include "render/fast_geometry.h"
#include "render/fast_project.h"
#include "render/known_background.h"
#include "render/render_state.h"
#include "ui/dialogs.h"
#include "ui/ui_state.h"

namespace {

// Returns room for a depth list of total entries. When the held array has that size
// already it is kept: freeing it and taking a block of the same size would change
// nothing but its address, as the budget is the same before and after and the request
// cannot exceed it. Otherwise the old array is freed and a new one taken, as the
// definition says; nullptr when the heap cannot hold it.
SortEntry* depth_list_room(int64_t total) {
    RenderState& rs = render_state;
    const size_t bytes = static_cast<size_t>(total) * sizeof(SortEntry);
    if (rs.sort_entries != nullptr && bytes != 0 && heap_block_size(rs.sort_entries) == bytes) return rs.sort_entries;
    heap_free(rs.sort_entries);
    rs.sort_entries = static_cast<SortEntry*>(heap_alloc(bytes));
    return rs.sort_entries;
}

void project_every_body() {
    BodyTable& table = scene_state.table;
    for (int16_t j = 0; j < table.body_count; ++j) project_body_fast(table.bodies[j]);
}

// Projects every body and rebuilds the list of visible faces from far to near; false
// when the heap cannot hold the list. Each body is projected just before its faces are
// listed, while its vertices are at hand: the listing reads no screen points, so this
// gives the points and list of projecting every body first.
bool project_and_rebuild_list() {
    BodyTable& table = scene_state.table;
    int64_t total = 0;
    for (int16_t j = 0; j < table.body_count; ++j) total += table.bodies[j].face_count;
    RenderState& rs = render_state;
    rs.sort_count = 0;
    SortEntry* entries = depth_list_room(total);
    if (entries == nullptr) {
        project_every_body();
        return false;
    }
    int32_t count = 0;
    for (int16_t j = 0; j < table.body_count; ++j) {
        project_body_fast(table.bodies[j]);
        count += append_visible_faces(table.bodies[j], j, entries + count);
    }
    sort_far_to_near(entries, count, rs.caches.sort_room);
    rs.sort_count = count;
    depth_list_rebuilt();
    return true;
}

// The sorted modes: the list is rebuilt when the scene has changed and kept otherwise,
// then drawn from far to near. It is drawn from records where the inline face path can
// draw them, written in the list's order body by body: for a rebuilt list once it is
// sorted, for a kept list as each body is projected.
void render_sorted() {
    RenderState& rs = render_state;
    BodyTable& table = scene_state.table;
    const bool rebuild = rs.view.resort != 0;
    if (rebuild && !project_and_rebuild_list()) {
        message_box(300, 200, NO_SORT_SPACE_MESSAGE);
        return;
    }
    std::optional<FaceRecords> records;
    if (face_records_usable()) {
        records.emplace(table, rs.sort_entries, rs.sort_count, rs.sort_rebuilds);
        for (int16_t j = 0; j < table.body_count; ++j) {
            if (!rebuild) project_body_fast(table.bodies[j]);
            records->write(table.bodies[j], j);
        }
    } else if (!rebuild) {
        project_every_body();
    }
    clear_work_area();
    draw_depth_list(rs.view.mode, records ? &*records : nullptr);
}

// The per-body modes for one projected body. face_visible is a function of the
// vertices alone, which no pass changes, so one evaluation per face serves both passes
// of DotLinesConvex.
void render_convex(const Body& body) {
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::AllLinesVisible) {
        draw_every_outline(body);
        return;
    }
    if (mode != RenderMode::DotLinesConvex && mode != RenderMode::WireFrameConvex && mode != RenderMode::ColorConvex) {
        return;
    }
    std::vector<uint8_t>& room = render_state.caches.visible;
    if (room.size() < static_cast<size_t>(body.face_count)) room.resize(body.face_count);
    uint8_t* visible = room.data();
    faces_visible_fast(body, visible);
    if (mode == RenderMode::DotLinesConvex) {
        gfx_set_line_style(LINE_USER_PATTERN, 0x7070, 0, 7);
        draw_faces_of_visibility(body, visible, 0, Outline);
        gfx_set_line_style(LINE_SOLID, 0, 0, 15);
    }
    draw_faces_of_visibility(body, visible, 1, mode == RenderMode::ColorConvex ? FillFaceColor : Outline);
}

}  // namespace

void end_frame_record() {
    const WorkArea& wa = ui_state.work_area;
    display_frame_end(wa.left, wa.top, wa.right, wa.bottom);
}

// Projection writes only the body's own screen points and reads nothing the other
// steps write. So each body is projected just before its own faces are looked at,
// while its vertices are still in the cache: in the per-body modes right before it is
// drawn, in the sorted modes as its faces are listed (the list is drawn only when every
// body is done). The points, list and pictures are those of projecting every body
// first.
void render_scene() {
    BodyTable& table = scene_state.table;
    if (table.body_count == 0) {
        message_box(300, 200, NO_OBJECT_MESSAGE);
        return;
    }
    display_frame_begin();
    const uint32_t t0 = clock_ticks();
    frame_boxes_start();
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        render_sorted();
    } else {
        clear_work_area();
        for (int16_t j = 0; j < table.body_count; ++j) {
            project_body_fast(table.bodies[j]);
            render_convex(table.bodies[j]);
        }
    }
    end_frame_record();
    draw_render_time(clock_ticks() - t0);
    frame_boxes_finish();
}
