// The scenes and the Movie Maker frame that the frame timings measure, shared by the
// native benchmarks and the page's ?bench mode.
#pragma once

#include "render/view.h"

// The largest legal scene: an 11 x 9 grid of spheres of 72 bands by 74 segments.
void build_largest_scene();
// One sphere as the Object menu makes it by default: radius 2 at the origin.
void build_default_sphere();
// One sphere of the largest scene's, at the origin.
void build_one_body();

// One frame of Movie Maker: turn the scene, ask for a new depth list unless the turn
// was about z, draw; through the fast pipeline or the plain one kept as the reference.
void movie_maker_frame(char axis, bool fast);

struct FrameRow {
    const char* name;  // BM_Frame/NAME and BM_Reference/NAME
    RenderMode mode;
    char axis;
    void (*build_scene)();
    double goal_ms;
};

inline constexpr int FRAME_ROW_COUNT = 9;
extern const FrameRow FRAME_ROWS[FRAME_ROW_COUNT];
