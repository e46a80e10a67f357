// The scene kept as the user works, against the Movie Maker frame of the largest legal
// scene. The window keeps the scene only at keyboard waits, never at the poll between
// two frames, which gains a look at the end signals and nothing else:
//   BM_Keeper/frame_off         the frame alone
//   BM_Keeper/frame_on          the frame and what the window's poll adds with the keeper
//   BM_Keeper/frame_every_wait  the frame and the keeper's look, as if each frame were a
//                               keyboard wait: a write at most every few seconds, spread
//                               over the frames between
//   BM_Keeper/write_largest     one write of the largest scene, as a keyboard wait pays it
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/scene_keeper.h"
#include "bench_scenes.h"
#include "io/kept_scene.h"
#include "platform/end_signals.h"

namespace {

// The kept files go into a folder of the bench's own, removed at the end of each row.
class KeptFolder {
public:
    KeptFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-kept-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~KeptFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void BM_Keeper_frame(benchmark::State& state, bool keeper_on) {
    build_largest_scene();
    for (auto _ : state) {
        movie_maker_frame('x', true);
        if (keeper_on) benchmark::DoNotOptimize(end_signal_received());
    }
}
BENCHMARK_CAPTURE(BM_Keeper_frame, off, false)->Name("BM_Keeper/frame_off")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keeper_frame, on, true)->Name("BM_Keeper/frame_on")->Unit(benchmark::kMillisecond);

void BM_Keeper_frame_every_wait(benchmark::State& state) {
    build_largest_scene();
    const KeptFolder folder;
    SceneKeeper keeper(folder.path(), std::time(nullptr), ::getpid());
    for (auto _ : state) {
        movie_maker_frame('x', true);
        keeper.at_wait(SceneKeeper::Clock::now());
    }
}
BENCHMARK(BM_Keeper_frame_every_wait)->Name("BM_Keeper/frame_every_wait")->Unit(benchmark::kMillisecond);

void BM_Keeper_write_largest(benchmark::State& state) {
    build_largest_scene();
    const KeptFolder folder;
    SceneKeeper keeper(folder.path(), std::time(nullptr), ::getpid());
    for (auto _ : state) {
        // Forgotten, the scene is written again in full.
        kept_scene_state.kept = ScenePrint{};
        if (keeper.keep_now() != SceneKeeper::Kept::Scene) state.SkipWithError("the scene was not kept");
    }
}
BENCHMARK(BM_Keeper_write_largest)->Name("BM_Keeper/write_largest")->Unit(benchmark::kMillisecond);

}  // namespace
