// The viewing parameters: render mode, projection, rotation step, scale, observer.
#pragma once

#include <cstdint>

#include "scene/body_store.h"

enum class RenderMode : uint8_t {
    Color = 0,
    WireFrame = 1,
    ColorConvex = 2,
    WireFrameConvex = 3,
    DotLinesConvex = 4,
    AllLinesVisible = 5,
};

struct ViewParams {
    RenderMode mode;
    uint8_t resort;      // non-zero: rebuild the depth list at the next sorted render
    uint8_t projection;  // 0 perspective, 1 parallel
    float cos_angle;
    float sin_angle;
    float angle;         // rotation step in radians
    float scale;
    Vertex observer;
    Vertex axis;         // the user-drawn rotation axis
};

struct RenderState {
    ViewParams view;
};

extern RenderState render_state;

void reset_render_state();
// Every field but axis back to its default.
void view_defaults();
