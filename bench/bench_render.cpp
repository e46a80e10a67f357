// Frame times of the largest legal scene: 99 spheres of 73 rings by 74 segments.
#include <benchmark/benchmark.h>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "render/render.h"
#include "render/view.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// The framed screen after start-up, the default view and the 11 x 9 grid of spheres.
void build_largest_scene() {
    reset_program_state();
    gfx_init();
    ui_state.work_area = WorkArea{0, gfx_max_x(), 0, gfx_max_y()};
    init_color_scheme();
    draw_title_bar();
    draw_menu_bar();
    view_defaults();
    for (int c = 0; c <= 10; ++c) {
        for (int r = 0; r <= 8; ++r) {
            const Vertex centre{static_cast<float>(-2.5 + 5.0 * c / 10), static_cast<float>(-2.5 + 5.0 * r / 8),
                                static_cast<float>(((7 * c + 3 * r) % 11) / 10.0)};
            body_table_append(make_sphere(centre, 0.35f, 72, 74));
        }
    }
}

void frame(benchmark::State& state, RenderMode mode, char axis) {
    build_largest_scene();
    render_state.view.mode = mode;
    render_scene();
    for (auto _ : state) {
        rotate_all(axis);
        if (axis != 'z') render_state.view.resort = 1;
        render_scene();
    }
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        state.counters["sorted_faces"] = static_cast<double>(render_state.sort_count);
    }
}

}  // namespace

#define KV_FRAME_BENCH(mode, axis)                                                          \
    BENCHMARK_CAPTURE(frame, mode##_rotate_##axis, RenderMode::mode, #axis[0])               \
        ->Name("BM_Frame/" #mode "/rotate_" #axis)                                          \
        ->Unit(benchmark::kMillisecond)

KV_FRAME_BENCH(Color, x);
KV_FRAME_BENCH(Color, z);
KV_FRAME_BENCH(WireFrame, x);
KV_FRAME_BENCH(WireFrame, z);
KV_FRAME_BENCH(ColorConvex, x);
KV_FRAME_BENCH(WireFrameConvex, x);
KV_FRAME_BENCH(DotLinesConvex, x);
KV_FRAME_BENCH(AllLinesVisible, x);

BENCHMARK_MAIN();
