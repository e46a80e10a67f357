// The render subsystem's state and the two events of its depth list.
#include "render/render_state.h"

#include "raster/face_spans.h"

RenderState render_state;

void reset_render_state() {
    render_state = RenderState{};
    face_spans_reset();
}

void scene_changed() { render_state.view.resort = 1; }

void depth_list_rebuilt() {
    render_state.view.resort = 0;
    ++render_state.sort_rebuilds;
}
