// Frame times of the largest legal scene (99 spheres of 73 rings by 74 segments) and of
// the default sphere, through the fast pipeline (BM_Frame/...) and the plain one kept
// as the reference (BM_Reference/...), with a summary of the two side by side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/screen.h"
#include "raster/face_raster.h"
#include "render/fast_geometry.h"
#include "render/reference_render.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

enum class Pipeline { Fast, Reference };

// One frame of Movie Maker: turn the scene, ask for a new depth list unless the turn
// was about z, draw.
void frame(benchmark::State& state, RenderMode mode, char axis, void (*build_scene)(), Pipeline pipeline) {
    build_scene();
    render_state.view.mode = mode;
    render_scene();
    const GuardCounts before = render_state.guards;
    for (auto _ : state) movie_maker_frame(axis, pipeline == Pipeline::Fast);
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        state.counters["sorted_faces"] = static_cast<double>(render_state.sort_count);
    }
    if (pipeline == Pipeline::Fast) {
        const double frames = static_cast<double>(state.iterations());
        const double retries = static_cast<double>(render_state.guards.projections - before.projections +
                                                   render_state.guards.visibility - before.visibility +
                                                   render_state.guards.depths - before.depths);
        state.counters["exact_retries"] = frames > 0 ? retries / frames : 0.0;
    }
}

// The one body turned about x and drawn (see build_one_body).
void BM_OneBody(benchmark::State& state, RenderMode mode) { frame(state, mode, 'x', build_one_body, Pipeline::Fast); }
BENCHMARK_CAPTURE(BM_OneBody, WireFrameConvex, RenderMode::WireFrameConvex)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneBody, ColorConvex, RenderMode::ColorConvex)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneBody, Color, RenderMode::Color)->Unit(benchmark::kMicrosecond);

// The faces of the default sphere as 64 frames of Movie Maker draw them (the depth
// list's faces with their colours, after each turn about x), drawn again through the
// face rasteriser alone: fill and outline, no projection, list or clear. Its time
// follows the drawing code's own cost, which makes it the steadier measure of a change
// to that code.
struct RecordedFace {
    FaceCorners corners;
    uint8_t paint;
};

std::vector<std::vector<RecordedFace>> record_sphere_faces() {
    build_default_sphere();
    render_state.view.mode = RenderMode::Color;
    render_scene();
    std::vector<std::vector<RecordedFace>> frames(64);
    for (std::vector<RecordedFace>& faces : frames) {
        rotate_all('x', rotation_step());
        scene_changed();
        render_scene();
        const Body* bodies = scene_state.table.bodies;
        for (int32_t i = 0; i < render_state.sort_count; ++i) {
            const SortEntry& e = render_state.sort_entries[i];
            const Body& body = bodies[e.body_index];
            const Face& face = body.faces[e.face_index];
            RecordedFace r{FaceCorners{face.corner_count, {}, {}}, static_cast<uint8_t>(face.color & 15)};
            for (int c = 0; c < face.corner_count; ++c) {
                r.corners.x[c] = body.screen_points[face.corners[c]].x;
                r.corners.y[c] = body.screen_points[face.corners[c]].y;
            }
            faces.push_back(r);
        }
    }
    return frames;
}

// One iteration draws one frame's faces, the frames in turn.
void BM_Faces_sphere_default(benchmark::State& state) {
    const std::vector<std::vector<RecordedFace>> frames = record_sphere_faces();
    screen_set_color(4);  // the outline of Color
    size_t next = 0;
    for (auto _ : state) {
        for (const RecordedFace& f : frames[next]) {
            screen_set_fill_color(f.paint);
            screen_fill_face(f.corners);
        }
        next = next + 1 == frames.size() ? 0 : next + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Faces_sphere_default)->Name("BM_Faces/sphere_default")->Unit(benchmark::kMicrosecond);

void register_rows() {
    for (const FrameRow& row : FRAME_ROWS) {
        for (Pipeline p : {Pipeline::Fast, Pipeline::Reference}) {
            const std::string name = std::string(p == Pipeline::Fast ? "BM_Frame/" : "BM_Reference/") + row.name;
            benchmark::RegisterBenchmark(name.c_str(), [&row, p](benchmark::State& s) {
                frame(s, row.mode, row.axis, row.build_scene, p);
            })->Unit(benchmark::kMillisecond);
        }
    }
}

// The console report, and for each frame the median (or the only) time of both
// pipelines, printed side by side at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (median || medians_.count(name) == 0) times_[name] = run.GetAdjustedRealTime();
            if (median) medians_[name] = true;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %10s %10s %8s %8s\n", "frame (ms)", "fast", "plain", "ratio", "goal");
        for (const FrameRow& row : FRAME_ROWS) {
            const auto fast = times_.find(std::string("BM_Frame/") + row.name);
            const auto plain = times_.find(std::string("BM_Reference/") + row.name);
            if (fast == times_.end()) continue;
            const double f = fast->second;
            std::printf("%-28s %10.3f", row.name, f);
            if (plain != times_.end()) std::printf(" %10.3f %7.1fx", plain->second, plain->second / f);
            else std::printf(" %10s %8s", "-", "-");
            if (row.goal_ms > 0) std::printf(" %8.3g", row.goal_ms);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    register_rows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
