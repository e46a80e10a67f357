// The vector pictures on the benchmark scenes: the plotter's hidden-line removal with its
// ordering, and the screen and scene documents, each with the size of what it writes.
// Timed against the scene's own frame (BM_PlotFrame) in the same run, as the machines
// here differ from one session to the next.
#include <benchmark/benchmark.h>

#include "bench_scenes.h"
#include "render/render.h"
#include "render/render_state.h"
#include "svg/plot_svg.h"
#include "svg/scene_svg.h"
#include "svg/screen_svg.h"

namespace {

// A row of the benchmark table: the name ends the benchmark's name, and build starts a fresh
// program holding that scene.
struct Scene {
    const char* name;
    void (*build)();
};

constexpr Scene SCENES[] = {{"default_sphere", build_default_sphere}, {"one_body", build_one_body},
                            {"largest", build_largest_scene}};

// The mode is set after the build, because each build resets the program state first. The render
// at the end runs before any timing, so the timed loops start from a scene already drawn in that
// mode.
void prepare(const Scene& scene, RenderMode mode) {
    scene.build();
    render_state.view.mode = mode;
    scene_changed();
    render_scene();
}

void plot(benchmark::State& state, const Scene& scene, bool hidden) {
    prepare(scene, RenderMode::WireFrame);
    // Declared outside the loop, the report and size outlive it; the counters show the last pass,
    // and each pass plots the same unchanged scene.
    PlotReport report{};
    size_t bytes = 0;
    for (auto _ : state) bytes = plot_svg(PlotOptions{hidden, false}, report).size();
    state.counters["faces"] = static_cast<double>(report.faces);
    state.counters["segments"] = static_cast<double>(report.visible_segments + report.hidden_segments);
    state.counters["bytes"] = static_cast<double>(bytes);
    // Ordered travel over unordered: 50 against 200 gives 0.25, so lower means less pen movement.
    // With no unordered travel the ratio is given as 0, which avoids dividing by zero.
    state.counters["travel_ratio"] = report.travel_unordered > 0 ? report.travel_ordered / report.travel_unordered : 0;
}

void document(benchmark::State& state, const Scene& scene, bool whole_screen) {
    prepare(scene, RenderMode::Color);
    size_t bytes = 0;
    // Only the size is kept; each pass builds the whole document again.
    for (auto _ : state) bytes = (whole_screen ? screen_svg() : scene_svg()).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}

void frame(benchmark::State& state, const Scene& scene) {
    prepare(scene, RenderMode::WireFrame);
    for (auto _ : state) {
        // Nothing turns here, so each pass asks for a new depth list itself, as a frame after a
        // turn about x would.
        scene_changed();
        render_scene();
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Scene& s : SCENES) {
        const std::string n = s.name;
        // The lambdas run only after this loop has ended. Holding s by reference works because it
        // refers to an element of SCENES, which lasts for the whole program.
        benchmark::RegisterBenchmark(("BM_PlotFrame/" + n).c_str(), [&s](benchmark::State& st) { frame(st, s); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Plot/" + n).c_str(), [&s](benchmark::State& st) { plot(st, s, false); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlotHidden/" + n).c_str(), [&s](benchmark::State& st) { plot(st, s, true); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ScreenSvg/" + n).c_str(), [&s](benchmark::State& st) { document(st, s, true); })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SceneSvg/" + n).c_str(), [&s](benchmark::State& st) { document(st, s, false); })->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
