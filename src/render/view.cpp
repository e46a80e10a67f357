// The viewing parameters, their defaults and the two projections.
#include "render/view.h"

#include <cmath>

#include "render/render_state.h"
#include "ui/ui_state.h"

void view_defaults() {
    ViewParams& v = render_state.view;
    v.mode = RenderMode::WireFrameConvex;
    scene_changed();
    v.projection = 0;
    v.angle = static_cast<float>(3.141592653589793 / 8.0);
    // Sine and cosine come from the angle already rounded to float, and are stored beside it. Code
    // that changes the angle must renew both, because rotation_step() hands out the stored pair
    // and never reads the angle.
    v.sin_angle = static_cast<float>(std::sin(static_cast<double>(v.angle)));
    v.cos_angle = static_cast<float>(std::cos(static_cast<double>(v.angle)));
    v.scale = 1.0f;
    v.observer = Vertex{0.0f, 0.0f, -8.0f};
}

int16_t to_screen_coordinate(long double value) {
    // This test has to come first: a NaN fails both range tests below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(value)) return OFF_SCREEN;
    if (value >= 32767.0L) return INT16_MAX;
    if (value <= -32768.0L) return INT16_MIN;
    return static_cast<int16_t>(value);  // truncation toward zero
}

ScreenPoint screen_centre() {
    const WorkArea& wa = ui_state.work_area;
    // The sum is formed as int and halved toward zero, so edges 0 and 639 give 319.
    return ScreenPoint{static_cast<int16_t>((wa.left + wa.right) / 2),
                       static_cast<int16_t>((wa.top + wa.bottom) / 2)};
}

ScreenPoint project_perspective(const Vertex& v) {
    const ViewParams& view = render_state.view;
    const long double k = static_cast<long double>(view.scale) * perspective_factor;
    // Depth is measured along z from the observer. With scale 1 and the observer at (0, 0, -8), a
    // vertex at (1, 0, 0) has d = 8 and lands 500 / 8 = 62.5 pixels right of the centre, before
    // truncation.
    const long double d = static_cast<long double>(v.z) - view.observer.z;
    // A point in the observer's plane has no image; points behind the observer
    // come out mirrored through the centre, as the formula gives them.
    if (d == 0.0L) return ScreenPoint{OFF_SCREEN, OFF_SCREEN};
    const ScreenPoint c = screen_centre();
    const long double sx = k * (static_cast<long double>(v.x) - view.observer.x) / d + c.x;
    const long double sy = (static_cast<long double>(v.y) - view.observer.y) * k / d + c.y;
    return ScreenPoint{to_screen_coordinate(sx), to_screen_coordinate(sy)};
}

// The vertex's z plays no part, but the observer's x and y still shift the picture. At scale 1,
// one unit sideways is 70 pixels at any depth.
ScreenPoint project_parallel(const Vertex& v) {
    const ViewParams& view = render_state.view;
    const long double k = static_cast<long double>(view.scale) * parallel_factor;
    const ScreenPoint c = screen_centre();
    const long double sx = k * (static_cast<long double>(v.x) - view.observer.x) + c.x;
    const long double sy = (static_cast<long double>(v.y) - view.observer.y) * k + c.y;
    return ScreenPoint{to_screen_coordinate(sx), to_screen_coordinate(sy)};
}

RotationStep rotation_step() {
    const ViewParams& v = render_state.view;
    return RotationStep{v.cos_angle, v.sin_angle, v.axis};
}

void project_body(Body& body) {
    // Read once for the whole body; any non-zero value selects the parallel projection. Only
    // screen_points is written, so projecting again starts from the same vertices.
    const bool perspective = render_state.view.projection == 0;
    for (int32_t i = 0; i < body.vertex_count; ++i) {
        body.screen_points[i] = perspective ? project_perspective(body.vertices[i])
                                            : project_parallel(body.vertices[i]);
    }
}
