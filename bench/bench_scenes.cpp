// The scenes and the Movie Maker frame that the frame timings measure.
#include "bench_scenes.h"

#include "app/main_loop.h"
#include "app/program_state.h"
#include "render/reference_render.h"
#include "render/render.h"
#include "render/render_state.h"
#include "render/view.h"
#include "scene/generators.h"
#include "scene/transform.h"

namespace {

// A sphere of the largest scene: radius 0.35, 72 bands by 74 segments.
Body largest_scene_sphere(const Vertex& centre) { return make_sphere(centre, 0.35f, 72, 74); }

// A fresh program after start-up.
void fresh_program() {
    reset_program_state();
    start_program(WithCursor::No);
}

}  // namespace

void build_largest_scene() {
    fresh_program();
    for (int c = 0; c <= 10; ++c) {
        for (int r = 0; r <= 8; ++r) {
            const Vertex centre{static_cast<float>(-2.5 + 5.0 * c / 10), static_cast<float>(-2.5 + 5.0 * r / 8),
                                static_cast<float>(((7 * c + 3 * r) % 11) / 10.0)};
            body_table_append(largest_scene_sphere(centre));
        }
    }
}

void build_default_sphere() {
    fresh_program();
    body_table_append(make_sphere(Vertex{0, 0, 0}, 2.0f, 15, 16));
}

// Its vertices, faces and screen stay in the cache, so that its frame follows the
// per-face and per-vertex work without the largest scene's memory traffic.
void build_one_body() {
    fresh_program();
    body_table_append(largest_scene_sphere(Vertex{0, 0, 0}));
}

void movie_maker_frame(char axis, bool fast) {
    if (fast) rotate_all(axis, rotation_step());
    else reference_rotate_all(axis, rotation_step());
    if (axis != 'z') scene_changed();
    if (fast) render_scene();
    else reference_render_scene();
}

const FrameRow FRAME_ROWS[FRAME_ROW_COUNT] = {
    {"Color/rotate_x", RenderMode::Color, 'x', build_largest_scene, 16.7},
    {"Color/rotate_z", RenderMode::Color, 'z', build_largest_scene, 10.0},
    {"WireFrame/rotate_x", RenderMode::WireFrame, 'x', build_largest_scene, 16.7},
    {"WireFrame/rotate_z", RenderMode::WireFrame, 'z', build_largest_scene, 0.0},
    {"ColorConvex/rotate_x", RenderMode::ColorConvex, 'x', build_largest_scene, 12.0},
    {"WireFrameConvex/rotate_x", RenderMode::WireFrameConvex, 'x', build_largest_scene, 8.0},
    {"DotLinesConvex/rotate_x", RenderMode::DotLinesConvex, 'x', build_largest_scene, 12.0},
    {"AllLinesVisible/rotate_x", RenderMode::AllLinesVisible, 'x', build_largest_scene, 10.0},
    {"Color/sphere_default", RenderMode::Color, 'x', build_default_sphere, 0.03},
};
