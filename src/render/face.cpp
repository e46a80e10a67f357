// The back-face test and the drawing of one face.
#include "render/face.h"

#include "gfx/gfx.h"
#include "render/render_state.h"
#include "scene/vector.h"
#include "ui/ui_state.h"

// The sign of t comes from the first three corners alone, so a fourth is never looked at, and
// swapping two of the three turns the face round.
int face_visible(const Body& body, const Face& face) {
    const Vertex& a = body.vertices[face.corners[0]];
    const Vertex& b = body.vertices[face.corners[1]];
    const Vertex& c = body.vertices[face.corners[2]];
    const ViewParams& view = render_state.view;
    const Vertex ab = vec_sub(b, a);
    const Vertex ac = vec_sub(c, a);
    float t;
    if (view.projection != 0) {
        // The perspective test with the line of sight fixed to (0, 0, 1).
        t = static_cast<float>(static_cast<long double>(ab.x) * ac.y - static_cast<long double>(ab.y) * ac.x);
    } else {
        const Vertex normal = vec_cross(ab, ac);
        t = static_cast<float>(vec_dot(vec_sub(a, view.observer), normal));
    }
    // An edge-on face gives 0 and counts as turned away, as does a NaN, which fails the
    // comparison.
    return t < 0.0f ? 1 : 0;
}

void draw_face(const Body& body, const Face& face, int style) {
    const WorkArea& wa = ui_state.work_area;
    const ColorScheme& colors = ui_state.colors;
    // Room for five points: a four-cornered outline repeats its first corner in p[8] and p[9].
    int16_t p[2 * 5];
    const int n = face.corner_count;
    if (n < 3 || n > 4) return;  // never in a sound body; the buffer holds four corners
    for (int i = 0; i < n; ++i) {
        const ScreenPoint s = body.screen_points[face.corners[i]];
        // A corner exactly on the border passes. Drawing waits until every corner has, so no face
        // is left half drawn.
        if (s.x < wa.left || s.x > wa.right || s.y < wa.top || s.y > wa.bottom) return;
        p[2 * i] = s.x;
        p[2 * i + 1] = s.y;
    }
    switch (style) {
        case FillFaceColor: gfx_fill_poly(static_cast<int16_t>(n), p, 4, face.color); break;
        case FillBackground: gfx_fill_poly(static_cast<int16_t>(n), p, colors.line, colors.background); break;
        case Outline:
            p[2 * n] = p[0];
            p[2 * n + 1] = p[1];
            gfx_draw_poly(static_cast<int16_t>(n + 1), p, colors.line);
            break;
        default: break;
    }
}
