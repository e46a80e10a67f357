// The fast pipeline against the plain one it must equal: the face rasterisers, the
// rotations, the exactness guards at rounding boundaries, the depth order and whole
// renders of many random scenes in every mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/face_raster.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "render/depth_sort.h"
#include "render/face.h"
#include "render/fast_geometry.h"
#include "render/reference_render.h"
#include "render/render.h"
#include "render/view.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "test_support.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// ---- The face rasterisers ------------------------------------------------------------

struct Region {
    int x0, y0, x1, y1;  // inclusive, on the screen
};

// The face's box with a margin of two pixels, cut to the screen.
Region region_around(const FaceCorners& f) {
    Region r{f.x[0], f.y[0], f.x[0], f.y[0]};
    for (int i = 1; i < f.n; ++i) {
        r.x0 = std::min(r.x0, f.x[i]);
        r.x1 = std::max(r.x1, f.x[i]);
        r.y0 = std::min(r.y0, f.y[i]);
        r.y1 = std::max(r.y1, f.y[i]);
    }
    return Region{std::max(r.x0 - 2, 0), std::max(r.y0 - 2, 0), std::min(r.x1 + 2, SCREEN_WIDTH - 1),
                  std::min(r.y1 + 2, SCREEN_HEIGHT - 1)};
}

void paint(const Region& r, int seed) {
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + seed) & 15);
    }
}

std::vector<uint8_t> pixels_of(const Region& r) {
    std::vector<uint8_t> out;
    for (int y = r.y0; y <= r.y1; ++y) out.insert(out.end(), &screen.pixels[y][r.x0], &screen.pixels[y][r.x1] + 1);
    return out;
}

void draw_plain(const FaceCorners& f, bool fill) {
    int16_t p[10];
    for (int i = 0; i < f.n; ++i) {
        p[2 * i] = static_cast<int16_t>(f.x[i]);
        p[2 * i + 1] = static_cast<int16_t>(f.y[i]);
    }
    p[2 * f.n] = p[0];
    p[2 * f.n + 1] = p[1];
    if (fill) screen_fill_poly(f.n, p);
    else screen_draw_poly(f.n + 1, p);
}

// The drawing state of one comparison.
struct Pen {
    uint8_t color, fill_color;
    uint16_t pattern;  // 0xFFFF draws solid lines
    int write_mode;
};

void apply(const Pen& pen) {
    screen_set_color(pen.color);
    screen_set_fill_color(pen.fill_color);
    screen_set_line_style(pen.pattern == 0xFFFF ? LINE_SOLID : LINE_USER_PATTERN, pen.pattern);
    screen_set_write_mode(pen.write_mode);
}

// Draws the face with the plain rasteriser and then with the fast one over the same
// background; returns a description of the first difference, or "" when none.
std::string compare_drawing(const FaceCorners& f, bool fill, const Pen& pen) {
    const Region r = region_around(f);
    if (r.x0 > r.x1 || r.y0 > r.y1) return "";  // wholly off the screen: both take the plain path
    apply(pen);
    paint(r, pen.color);
    draw_plain(f, fill);
    const std::vector<uint8_t> plain = pixels_of(r);
    paint(r, pen.color);
    if (fill) screen_fill_face(f);
    else screen_outline_face(f);
    const std::vector<uint8_t> fast = pixels_of(r);
    if (plain == fast && screen.color == (pen.color & 15)) return "";
    std::string d = fill ? "fill" : "outline";
    for (int i = 0; i < f.n; ++i) d += " (" + std::to_string(f.x[i]) + "," + std::to_string(f.y[i]) + ")";
    return d + " pattern " + std::to_string(pen.pattern) + " mode " + std::to_string(pen.write_mode);
}

}  // namespace

TEST(FaceRaster, EveryFaceWithinFourByFourPixelsMatchesThePlainRasterisers) {
    screen_reset();
    // Windows in the open, in the bottom right corner (the window cannot start right of
    // column 636) and straddling the right edge (some corners off the screen).
    const int origins[][2] = {{100, 100}, {636, 476}, {637, 200}};
    const Pen pens[] = {{15, 2, 0xFFFF, WRITE_COPY}, {12, 9, 0x7070, WRITE_COPY}};
    int cases = 0;
    for (int n : {3, 4}) {
        for (int code = 0; code < (1 << (4 * n)); ++code) {
            FaceCorners f{n, {}, {}};
            const int* o = origins[code % 3];
            for (int i = 0; i < n; ++i) {
                f.x[i] = o[0] + ((code >> (4 * i)) & 3);
                f.y[i] = o[1] + ((code >> (4 * i + 2)) & 3);
            }
            for (bool fill : {true, false}) {
                const std::string diff = compare_drawing(f, fill, pens[(code >> 1) % 2]);
                ASSERT_EQ(diff, "");
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 2 * (4096 + 65536));
}

TEST(FaceRaster, LargerFacesAnyStyleAndFacesOffTheScreenMatchThePlainRasterisers) {
    screen_reset();
    std::mt19937 rng(7);
    const int sizes[] = {6, 8, 9, 17, 60, 300};
    for (int c = 0; c < 6000; ++c) {
        const int size = sizes[c % 6];
        FaceCorners f{3 + (c / 6) % 2, {}, {}};
        // Near the edges some corners fall off the screen: the plain path must take them.
        const int ox = static_cast<int>(rng() % (SCREEN_WIDTH + 40)) - 20 - size / 2;
        const int oy = static_cast<int>(rng() % (SCREEN_HEIGHT + 40)) - 20 - size / 2;
        for (int i = 0; i < f.n; ++i) {
            f.x[i] = ox + static_cast<int>(rng() % size);
            f.y[i] = oy + static_cast<int>(rng() % size);
        }
        if (c % 11 == 0) f.x[2] = f.x[0];  // repeated and collinear corners
        if (c % 13 == 0) f.y[1] = f.y[0];
        const uint16_t patterns[] = {0xFFFF, 0x7070, static_cast<uint16_t>(rng()), 0x70FF};
        const Pen pen{static_cast<uint8_t>(rng() % 16), static_cast<uint8_t>(rng() % 16), patterns[c % 4],
                      c % 17 == 0 ? WRITE_XOR : WRITE_COPY};
        ASSERT_EQ(compare_drawing(f, c % 3 != 0, pen), "");
    }
}
