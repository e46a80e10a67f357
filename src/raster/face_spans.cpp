// Exact spans and lines for faces on the screen in copy mode, written as whole runs.
//
// Lines. screen_line steps from (x1, y1) with the error err = (j + 1) a - (i + 1) b after
// i steps along x and j along y (a = |dx|, b = |dy|), stepping x when 2 err >= -b and y
// when 2 err <= a. When a >= b that steps x every time, and the pixel after i steps
// lies on row j = floor((2 i b + a) / (2 a)): the y step into row j + 1 happens exactly
// when 2 (i + 1) b >= (2 j + 1) a. Row j therefore holds the steps
// ceil((2 j - 1) a / (2 b)) .. ceil((2 j + 1) a / (2 b)) - 1, one run. When b > a every
// step moves y and the pixel of row j lies in column floor((2 j a + b) / (2 b)). A
// single solid line that is nearly level is drawn from these runs; the other solid
// lines pixel by pixel from the two formulas for a pixel's row or column, four pixels
// at a time; the edges of a solid outline side by side, stepping from pixel to pixel
// as the formulas say; patterned ones, whose pixels count along the line, with the
// plain stepping.
//
// Spans. The crossings of screen_fill_poly, kept as exact fractions, with their ceil and
// floor found by a multiplication that is exact for numbers of the screen's size.
#include "raster/face_spans.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "lanes/lanes.h"
#include "platform/raster.h"
#include "platform/screen.h"

namespace {

// floor(num / den) for 0 <= num < 2^20 and 1 <= den < 2^11, as (num m) >> 40 with
// m = floor(2^40 / den) + 1. The product overshoots num / den by less than
// num / 2^40 < 2^-20, and a fraction of denominator den below the next integer is at
// least 1 / den > 2^-11 away from it, so the floor is exact. On the screen every
// numerator below stays under 640 * 960 + 960 < 2^20 and every denominator under 1280.
struct Reciprocals {
    uint64_t m[1 << 11];
    Reciprocals() : m{} {
        for (uint64_t d = 1; d < (1 << 11); ++d) m[d] = (uint64_t{1} << 40) / d + 1;
    }
};

const Reciprocals reciprocals;

int floor_div(int num, int den) {
    return static_cast<int>((static_cast<uint64_t>(num) * reciprocals.m[den]) >> 40);
}

// Sixteen 0xFF bytes, then sixteen zero bytes: reading 16 of them from 16 - count on
// gives a mask of count leading bytes.
alignas(32) constexpr uint8_t LEADING_BYTES[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The baseline build, and the wider one for processors that have the instructions.
namespace baseline {
constexpr bool WIDE = false;
#include "raster/face_spans_kernels.inc"
}  // namespace baseline

#if KV_LANES_X86
// Only the vector encodings and the bit instructions: no fused multiply-add, whose
// single rounding the exactness arguments do not allow (nor does -ffp-contract=off).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif
namespace wide {
constexpr bool WIDE = true;
#include "raster/face_spans_kernels.inc"
}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

struct Kernels {
    void (*fill)(i32x4 corners, int n, int ymin, int ymax);
    void (*outline)(i32x4 corners, int n);
};

constexpr Kernels baseline_kernels{baseline::fill_face_spans, baseline::outline_face_lines};

#if KV_LANES_X86
constexpr Kernels wide_kernels{wide::fill_face_spans, wide::outline_face_lines};

bool wide_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0;
}
#else
// Other processors build the baseline kernels alone, with their own vector unit.
constexpr Kernels wide_kernels = baseline_kernels;

bool wide_available() { return false; }
#endif

// Between the rows of a bar nearly as wide as the screen lie only a few bytes that it
// leaves alone; then the bar is set as one block, which the string store of memset
// writes faster than row by row, and those bytes are put back as they were.
constexpr int MAX_BAR_GAP = 32;

// What the span code keeps: the build asked for, the kernels in use, and the room in
// which screen_bar_fast keeps the gaps between a bar's rows (written before it is read
// in every call).
struct FaceSpansState {
    FaceKernels asked = FaceKernels::Wide;
    const Kernels* kernels = &baseline_kernels;
    uint8_t bar_gaps[SCREEN_HEIGHT][MAX_BAR_GAP] = {};
};

FaceSpansState spans;

const Kernels* kernels_for(FaceKernels k) { return k == FaceKernels::Wide && wide_available() ? &wide_kernels : &baseline_kernels; }

// The baseline kernels serve until the program's start-up has asked the processor.
[[maybe_unused]] const bool kernels_chosen = (spans.kernels = kernels_for(spans.asked), true);

}  // namespace

bool face_kernels_available(FaceKernels k) { return k == FaceKernels::Baseline || wide_available(); }

void face_kernels_use(FaceKernels k) {
    spans.asked = k;
    spans.kernels = kernels_for(k);
}

FaceKernels face_kernels_in_use() { return spans.kernels == &wide_kernels ? FaceKernels::Wide : FaceKernels::Baseline; }

void face_spans_reset() {
    const FaceKernels asked = spans.asked;
    spans = FaceSpansState{};
    face_kernels_use(asked);
}

// Where the baseline is the only build, it is called directly: a call through a pointer
// would make the browser build's pause-and-resume machinery treat every drawing path as
// one that may wait, and slow them all down.
void fill_face_spans(i32x4 corners, int n, int ymin, int ymax) {
    if constexpr (KV_LANES_X86) spans.kernels->fill(corners, n, ymin, ymax);
    else baseline::fill_face_spans(corners, n, ymin, ymax);
}

void outline_face_lines(i32x4 corners, int n) {
    if constexpr (KV_LANES_X86) spans.kernels->outline(corners, n);
    else baseline::outline_face_lines(corners, n);
}

float up_reciprocal(int d) { return lane0_f32(baseline::up_reciprocal_lanes(splat_i32(d))); }

void screen_line_fast(int x1, int y1, int x2, int y2) {
    screen_changed();
    const bool on = static_cast<unsigned>(x1) < SCREEN_WIDTH && static_cast<unsigned>(y1) < SCREEN_HEIGHT &&
                    static_cast<unsigned>(x2) < SCREEN_WIDTH && static_cast<unsigned>(y2) < SCREEN_HEIGHT;
    if (on && screen.write_mode == WRITE_COPY) baseline::line_on_screen(x1, y1, x2, y2);
    else screen_line(x1, y1, x2, y2);
}

void screen_bar_fast(int left, int top, int right, int bottom) {
    screen_changed();
    if (!screen_clip_bar(left, top, right, bottom)) return;
    const int width = right - left + 1, gap = SCREEN_WIDTH - width;
    if (gap > MAX_BAR_GAP || top == bottom) {
        for (int y = top; y <= bottom; ++y) baseline::fill_bytes(&screen.pixels[y][left], width, screen.fill_color);
        return;
    }
    // The gap after row y runs from right + 1 on to left - 1 of row y + 1.
    uint8_t (&kept)[SCREEN_HEIGHT][MAX_BAR_GAP] = spans.bar_gaps;
    uint8_t* const pixels = &screen.pixels[0][0];
    const auto gap_after = [&](int y) { return pixels + y * SCREEN_WIDTH + right + 1; };
    for (int y = top; y < bottom; ++y) std::memcpy(kept[y], gap_after(y), static_cast<size_t>(gap));
    std::memset(pixels + top * SCREEN_WIDTH + left, screen.fill_color, static_cast<size_t>((bottom - top) * SCREEN_WIDTH + width));
    for (int y = top; y < bottom; ++y) std::memcpy(gap_after(y), kept[y], static_cast<size_t>(gap));
}
