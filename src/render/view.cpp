// The viewing parameters and their defaults.
#include "render/view.h"

#include <cmath>

RenderState render_state;

void reset_render_state() { render_state = RenderState{}; }

void view_defaults() {
    ViewParams& v = render_state.view;
    v.mode = RenderMode::WireFrameConvex;
    v.resort = 1;
    v.projection = 0;
    v.angle = static_cast<float>(3.141592653589793 / 8.0);
    v.sin_angle = static_cast<float>(std::sin(static_cast<double>(v.angle)));
    v.cos_angle = static_cast<float>(std::cos(static_cast<double>(v.angle)));
    v.scale = 1.0f;
    v.observer = Vertex{0.0f, 0.0f, -8.0f};
}
