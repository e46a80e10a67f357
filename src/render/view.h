// The viewing parameters and the two projections of world points onto the screen.
#pragma once

#include <cstdint>

#include "scene/body_store.h"
#include "scene/transform.h"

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
    uint8_t resort;      // non-zero: rebuild the depth list at the next sorted render (see scene_changed)
    uint8_t projection;  // 0 perspective, 1 parallel
    float cos_angle;
    float sin_angle;
    float angle;         // rotation step in radians
    float scale;
    Vertex observer;
    Vertex axis;         // the user-drawn rotation axis
};

inline constexpr double perspective_factor = 500.0;
inline constexpr double parallel_factor = 70.0;

// A screen coordinate for points that have no place on the screen: in the observer's
// plane, or not a number. It lies outside every work area.
inline constexpr int16_t OFF_SCREEN = INT16_MIN;

// Every field but axis back to its default.
void view_defaults();

ScreenPoint screen_centre();
ScreenPoint project_perspective(const Vertex& v);
ScreenPoint project_parallel(const Vertex& v);
void project_body(Body& body);

// The view's rotation step and drawn axis, for the turns of the scene.
RotationStep rotation_step();

// Truncates toward zero into the 16-bit range, saturating; NaN becomes OFF_SCREEN.
int16_t to_screen_coordinate(long double value);
