// The faces of a frame in the order a render draws them.
#include "svg/frame_drawing.h"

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
        // Growing to the length of ops gives this body's number to just the operations added since
        // the last mark; a face that drew nothing adds no entry.
        if (body_of != nullptr) body_of->resize(ops.size(), body);
    }
};

// Far to near, as the sorted modes draw their depth list.
void draw_sorted(Recorder& rec, int style) {
    std::vector<SortEntry> list(static_cast<size_t>(scene_face_count()));
    list.resize(static_cast<size_t>(list_visible_faces(list.data())));
    for (const SortEntry& e : list) {
        const Body& body = scene_state.table.bodies[e.body_index];
        draw_face(body, body.faces[e.face_index], style);
        rec.mark(e.body_index);
    }
}

void draw_convex(Recorder& rec) {
    const BodyTable& table = scene_state.table;
    for (int16_t j = 0; j < table.body_count; ++j) {
        render_convex_plain(table.bodies[j]);
        rec.mark(j);
    }
}

}  // namespace

void draw_frame_again(std::vector<DrawOp>& ops, std::vector<int16_t>* body_of) {
    Recorder rec{ops, body_of};
    // From here until the capture is set back to null, drawing calls append to ops and leave the
    // display list alone, so drawing the frame again does not alter the kept picture.
    display_capture(&ops);
    const WorkArea& wa = ui_state.work_area;
    // The write mode and line style are set first because an operation copies them from the screen
    // state when it is made.
    gfx_set_write_mode(WRITE_COPY);
    gfx_set_line_style(LINE_SOLID, 0, 0, 15);
    gfx_bar(wa.left, wa.top, wa.right, wa.bottom, ui_state.colors.background);
    rec.mark(-1);
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) draw_sorted(rec, static_cast<int>(mode));
    else draw_convex(rec);
    display_capture(nullptr);
}
