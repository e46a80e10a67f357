// The faces of a frame in the order a render draws them.
#include "svg/frame_drawing.h"

#include <algorithm>
#include <vector>

#include "gfx/gfx.h"
#include "render/face.h"
#include "render/reference_render.h"
#include "render/render_state.h"
#include "ui/ui_state.h"

namespace {

struct Recorder {
    std::vector<DrawOp>& ops;
    std::vector<int16_t>* body_of;
    void mark(int16_t body) {
        if (body_of != nullptr) body_of->resize(ops.size(), body);
    }
};

// Far to near, as the sorted modes draw their depth list.
void draw_sorted(Recorder& rec, int style) {
    const BodyTable& table = scene_state.table;
    std::vector<SortEntry> list;
    for (int16_t j = 0; j < table.body_count; ++j) {
        const Body& body = table.bodies[j];
        for (int16_t k = 0; k < body.face_count; ++k) {
            if (face_visible(body, body.faces[k])) list.push_back({face_depth(body, body.faces[k]), k, j});
        }
    }
    std::stable_sort(list.begin(), list.end(), compare_depth);
    for (const SortEntry& e : list) {
        const Body& body = table.bodies[e.body_index];
        draw_face(body, body.faces[e.face_index], style);
        rec.mark(e.body_index);
    }
}

void draw_faces(const Body& body, int visible, int style) {
    for (int16_t k = 0; k < body.face_count; ++k) {
        if (visible < 0 || face_visible(body, body.faces[k]) == visible) draw_face(body, body.faces[k], style);
    }
}

void draw_convex(Recorder& rec, RenderMode mode) {
    const BodyTable& table = scene_state.table;
    for (int16_t j = 0; j < table.body_count; ++j) {
        const Body& body = table.bodies[j];
        if (mode == RenderMode::DotLinesConvex) {
            gfx_set_line_style(LINE_USER_PATTERN, 0x7070, 0, 7);
            draw_faces(body, 0, Outline);
            gfx_set_line_style(LINE_SOLID, 0, 0, 15);
        }
        if (mode == RenderMode::AllLinesVisible) draw_faces(body, -1, Outline);
        else draw_faces(body, 1, mode == RenderMode::ColorConvex ? FillFaceColor : Outline);
        rec.mark(j);
    }
}

}  // namespace

void draw_frame_again(std::vector<DrawOp>& ops, std::vector<int16_t>* body_of) {
    Recorder rec{ops, body_of};
    display_capture(&ops);
    const WorkArea& wa = ui_state.work_area;
    gfx_set_write_mode(WRITE_COPY);
    gfx_set_line_style(LINE_SOLID, 0, 0, 15);
    gfx_bar(wa.left, wa.top, wa.right, wa.bottom, ui_state.colors.background);
    rec.mark(-1);
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) draw_sorted(rec, static_cast<int>(mode));
    else draw_convex(rec, mode);
    display_capture(nullptr);
}
