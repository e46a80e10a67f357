// The plain pipeline, kept as the yardstick of the fast one: every vertex through
// project_body, every face through face_visible, face_depth and draw_face, the depth
// list through std::stable_sort with compare_depth.
#include "render/reference_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/gfx.h"
#include "svg/display_list.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "render/face.h"
#include "render/known_background.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/transform.h"
#include "scene/vector.h"
#include "ui/dialogs.h"
#include "ui/ui_state.h"

namespace {

// Sets the whole work area to the background, every time.
void clear_plain() {
    const WorkArea& wa = ui_state.work_area;
    // The fill colour has to be set first, since the bar call carries only the corners. Unlike
    // clear_work_area, nothing here depends on what an earlier render drew.
    screen_set_fill_color(ui_state.colors.background);
    screen_bar(wa.left, wa.top, wa.right, wa.bottom);
}

// A face whose depth is not a number is taken as infinitely far, so that the order
// stays a strict weak ordering whatever the coordinates hold.
float sort_key(const SortEntry& e) {
    // Left as it is, a NaN would compare as equal to every depth: 1 and 2 would each tie with NaN
    // while 2 still sorts before 1, which breaks the ordering std::stable_sort requires. As
    // infinity it goes to the front and is drawn first.
    return std::isnan(e.depth) ? std::numeric_limits<float>::infinity() : e.depth;
}

// Rebuilds the list of visible faces from far to near; false when the heap cannot
// hold it.
bool rebuild_depth_list() {
    RenderState& rs = render_state;
    heap_free(rs.sort_entries);
    rs.sort_entries = static_cast<SortEntry*>(heap_alloc(static_cast<size_t>(scene_face_count()) * sizeof(SortEntry)));
    // Zeroed before the allocation is checked, so that a failed rebuild leaves an empty list, not
    // a count for entries already freed.
    rs.sort_count = 0;
    if (rs.sort_entries == nullptr) return false;
    rs.sort_count = list_visible_faces(rs.sort_entries);
    // Reached only on success: after a failed allocation view.resort stays set and the next sorted
    // render tries again.
    depth_list_rebuilt();
    return true;
}

// Draws, in table order, the faces whose visibility equals the flag; comparing with 0 first lets
// any non-zero result count as visible.
void draw_faces(const Body& body, bool visible, int style) {
    for (int16_t k = 0; k < body.face_count; ++k) {
        if ((face_visible(body, body.faces[k]) != 0) == visible) draw_face(body, body.faces[k], style);
    }
}

void render_sorted_plain() {
    RenderState& rs = render_state;
    // The rebuild comes before the clear, so when it fails the message appears over the picture
    // still on the screen.
    if (rs.view.resort != 0 && !rebuild_depth_list()) {
        message_box(300, 200, NO_SORT_SPACE_MESSAGE);
        return;
    }
    clear_plain();
    const int style = static_cast<int>(rs.view.mode);
    // Later faces paint over earlier ones, so the far-to-near order is what hides the distant
    // parts. A kept list holds indices, not pointers, and is right only while bodies and faces
    // keep their places in the table.
    for (int32_t i = 0; i < rs.sort_count; ++i) {
        const SortEntry& e = rs.sort_entries[i];
        const Body& body = scene_state.table.bodies[e.body_index];
        draw_face(body, body.faces[e.face_index], style);
    }
}

}  // namespace

void render_convex_plain(const Body& body) {
    switch (render_state.view.mode) {
        case RenderMode::DotLinesConvex:
            // Hidden faces go first in the patterned style; the solid pass then overdraws the
            // edges they share with visible faces. It also leaves the line style solid.
            gfx_set_line_style(LINE_USER_PATTERN, 0x7070, 0, 7);
            draw_faces(body, false, Outline);
            gfx_set_line_style(LINE_SOLID, 0, 0, 15);
            draw_faces(body, true, Outline);
            break;
        case RenderMode::WireFrameConvex: draw_faces(body, true, Outline); break;
        case RenderMode::ColorConvex: draw_faces(body, true, FillFaceColor); break;
        case RenderMode::AllLinesVisible:
            for (int16_t k = 0; k < body.face_count; ++k) draw_face(body, body.faces[k], Outline);
            break;
        default: break;
    }
}


int64_t scene_face_count() {
    const BodyTable& table = scene_state.table;
    int64_t total = 0;
    for (int16_t j = 0; j < table.body_count; ++j) total += table.bodies[j].face_count;
    return total;
}

int32_t list_visible_faces(SortEntry* out) {
    const BodyTable& table = scene_state.table;
    int32_t count = 0;
    for (int16_t j = 0; j < table.body_count; ++j) {
        const Body& body = table.bodies[j];
        for (int16_t k = 0; k < body.face_count; ++k) {
            if (!face_visible(body, body.faces[k])) continue;
            // Only visible faces advance count, so the entries stay packed and the caller's room
            // for every face is enough.
            out[count++] = SortEntry{face_depth(body, body.faces[k]), k, j};
        }
    }
    // Faces of equal depth keep their list order, so pictures are repeatable.
    std::stable_sort(out, out + count, compare_depth);
    return count;
}

float face_depth(const Body& body, const Face& face) {
    const Vertex d = vec_sub(body.vertices[face.corners[0]], render_state.view.observer);
    // Widened before squaring, so the float rounding comes once, at the end: differences of 3, 4
    // and 12 give 9 + 16 + 144 = 169. No root is needed, as depths are only compared.
    const long double y = d.y, x = d.x, z = d.z;
    return static_cast<float>(y * y + x * x + z * z);
}

// The comparison is strict: equal depths give false both ways, which leaves their order to the
// stable sort.
bool compare_depth(const SortEntry& a, const SortEntry& b) { return sort_key(a) > sort_key(b); }

void reference_render_scene() {
    BodyTable& table = scene_state.table;
    if (table.body_count == 0) {
        message_box(300, 200, NO_OBJECT_MESSAGE);
        return;
    }
    display_frame_begin();
    const uint32_t t0 = clock_ticks();
    // Every body is projected before any drawing, even when the depth list is kept, because the
    // view may have changed the screen points without changing the order.
    for (int16_t j = 0; j < table.body_count; ++j) project_body(table.bodies[j]);
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        render_sorted_plain();
    } else {
        clear_plain();
        for (int16_t j = 0; j < table.body_count; ++j) render_convex_plain(table.bodies[j]);
    }
    // The recording ends before the time is drawn, so the read-out is not part of the recorded
    // frame.
    end_frame_record();
    draw_render_time(clock_ticks() - t0);
}

void reference_rotate_all(char code, const RotationStep& step) {
    BodyTable& table = scene_state.table;
    for (int16_t j = 0; j < table.body_count; ++j) {
        Body& body = table.bodies[j];
        // A code other than x, y, z or r leaves turn null and matches no branch, so the vertices
        // stay as they are.
        void (*turn)(Vertex&, float, float) = code == 'x' ? rotate_vertex_x : code == 'y' ? rotate_vertex_y
                                            : code == 'z' ? rotate_vertex_z : nullptr;
        if (turn != nullptr) {
            for (int32_t i = 0; i < body.vertex_count; ++i) turn(body.vertices[i], step.cos_angle, step.sin_angle);
        } else if (code == 'r') {
            const Matrix3 m = build_axis_matrix(step.axis, step.cos_angle, step.sin_angle);
            for (int32_t i = 0; i < body.vertex_count; ++i) apply_matrix(body.vertices[i], m);
        }
    }
}
