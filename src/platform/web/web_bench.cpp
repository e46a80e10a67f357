// The page's ?bench mode: the frame times of the native benchmarks' BM_Frame rows,
// timed in the browser and printed on the page; ?bench=NAME times row NAME alone.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench_scenes.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "render/render.h"
#include "render/render_state.h"

namespace {

constexpr double ROUND_MS = 1000.0;  // each round draws frames for at least this long
constexpr int ROUNDS = 3;
constexpr int MIN_FRAMES = 3;

// The mean time of one frame over one round, in milliseconds.
double time_round(const FrameRow& row) {
    int frames = 0;
    const double start = emscripten_get_now();
    double now = start;
    while (frames < MIN_FRAMES || now - start < ROUND_MS) {
        movie_maker_frame(row.axis, true);
        ++frames;
        now = emscripten_get_now();
    }
    return (now - start) / frames;
}

// The fastest of the rounds' means, as the native comparison takes it. A first round
// is not counted: the browser compiles the code a second time, optimised, only once it
// has run for a while, and on a busy core that can take most of a round.
double time_row(const FrameRow& row) {
    row.build_scene();
    render_state.view.mode = row.mode;
    render_scene();
    time_round(row);
    double best = time_round(row);
    for (int r = 1; r < ROUNDS; ++r) best = std::min(best, time_round(row));
    return best;
}

// The value of ?bench, empty for all rows.
EM_JS(void, bench_query, (char* out, int size), {
    stringToUTF8(new URLSearchParams(location.search).get('bench') || '', out, size);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_bench() {
    // The scenes are drawn on the screen only: no keyboard is read.
    headless_load({});
    backend_install(headless_backend());
    char only[64];
    bench_query(only, sizeof only);
    std::printf("%-28s %12s\n", "BM_Frame (ms)", "browser");
    for (const FrameRow& row : FRAME_ROWS) {
        if (only[0] != '\0' && std::strcmp(only, row.name) != 0) continue;
        std::printf("%-28s %12.3f\n", row.name, time_row(row));
        std::fflush(stdout);
    }
    std::printf("bench done\n");
}
