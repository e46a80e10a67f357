// The fast pipeline against the plain one it must equal: the face rasterisers, the
// rotations, the exactness guards at rounding boundaries, the depth order and whole
// renders of many random scenes in every mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/backend.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "raster/face_raster.h"
#include "raster/face_spans.h"
#include "render/depth_sort.h"
#include "render/face.h"
#include "render/fast_geometry.h"
#include "render/fast_project.h"
#include "render/known_background.h"
#include "render/reference_render.h"
#include "render/render.h"
#include "render/render_state.h"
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

void copy_pixels(const Region& r, std::vector<uint8_t>& out) {
    out.clear();
    for (int y = r.y0; y <= r.y1; ++y) out.insert(out.end(), &screen.pixels[y][r.x0], &screen.pixels[y][r.x1] + 1);
}

// Whether plain() and fast() leave the same pixels in r, each drawn over the same
// painted background.
template <class Plain, class Fast>
bool same_pixels(const Region& r, int seed, Plain&& plain, Fast&& fast) {
    static std::vector<uint8_t> by_plain, by_fast;
    paint(r, seed);
    plain();
    copy_pixels(r, by_plain);
    paint(r, seed);
    fast();
    copy_pixels(r, by_fast);
    return by_plain == by_fast;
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

// Runs check once with each build of the span and outline code that the processor can
// run, then goes back to the one in use before.
template <class Check>
void with_each_face_build(Check check) {
    const FaceKernels before = face_kernels_in_use();
    for (FaceKernels k : {FaceKernels::Baseline, FaceKernels::Wide}) {
        if (!face_kernels_available(k)) continue;
        face_kernels_use(k);
        SCOPED_TRACE(k == FaceKernels::Wide ? "wide build" : "baseline build");
        check();
    }
    face_kernels_use(before);
}

// Draws the face with the plain rasteriser and then with the fast one over the same
// background; returns a description of the first difference, or "" when none.
class DrawingComparer {
public:
    std::string compare(const FaceCorners& f, bool fill, const Pen& pen) {
        const Region r = region_around(f);
        if (r.x0 > r.x1 || r.y0 > r.y1) return "";  // wholly off the screen: both take the plain path
        apply(pen);
        const bool same = same_pixels(r, pen.color, [&] { draw_plain(f, fill); }, [&] {
            if (fill) screen_fill_face(f);
            else screen_outline_face(f);
        });
        if (same && screen.color == (pen.color & 15)) return "";
        std::string d = fill ? "fill" : "outline";
        for (int i = 0; i < f.n; ++i) d += " (" + std::to_string(f.x[i]) + "," + std::to_string(f.y[i]) + ")";
        return d + " pattern " + std::to_string(pen.pattern) + " mode " + std::to_string(pen.write_mode);
    }
};

}  // namespace

TEST(FaceRaster, EveryFaceWithinFourByFourPixelsMatchesThePlainRasterisers) {
    screen_reset();
    // Windows in the open, in the bottom right corner (the window cannot start right of
    // column 636) and straddling the right edge (some corners off the screen).
    const int origins[][2] = {{100, 100}, {636, 476}, {637, 200}};
    const Pen pens[] = {{15, 2, 0xFFFF, WRITE_COPY}, {12, 9, 0x7070, WRITE_COPY}};
    DrawingComparer comparer;
    for (int n : {3, 4}) {
        for (int code = 0; code < (1 << (4 * n)); ++code) {
            FaceCorners f{n, {}, {}};
            const int* o = origins[code % 3];
            for (int i = 0; i < n; ++i) {
                f.x[i] = o[0] + ((code >> (4 * i)) & 3);
                f.y[i] = o[1] + ((code >> (4 * i + 2)) & 3);
            }
            for (bool fill : {true, false}) {
                ASSERT_EQ(comparer.compare(f, fill, pens[(code >> 1) % 2]), "");
            }
        }
    }
}

TEST(FaceRaster, TheWideBuildDrawsWhereTheProcessorHasIt) {
    EXPECT_EQ(face_kernels_in_use(), face_kernels_available(FaceKernels::Wide) ? FaceKernels::Wide : FaceKernels::Baseline);
}

TEST(FaceRaster, LargerFacesAnyStyleAndFacesOffTheScreenMatchThePlainRasterisers) {
    with_each_face_build([] {
        screen_reset();
        std::mt19937 rng(7);
        DrawingComparer comparer;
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
            ASSERT_EQ(comparer.compare(f, c % 3 != 0, pen), "");
        }
    });
}

TEST(FaceRaster, FacesAcrossTheWholeScreenMatchThePlainRasterisers) {
    // Corners anywhere on the screen, often on its border rows and columns: rows of
    // every length up to the screen's width, edges of every height up to its height.
    with_each_face_build([] {
        screen_reset();
        std::mt19937 rng(11);
        DrawingComparer comparer;
        const auto coordinate = [&](int size) {
            const unsigned pick = rng() % 8;
            return pick == 0 ? 0 : pick == 1 ? size - 1 : static_cast<int>(rng() % static_cast<unsigned>(size));
        };
        for (int c = 0; c < 300; ++c) {
            FaceCorners f{3 + c % 2, {}, {}};
            for (int i = 0; i < f.n; ++i) {
                f.x[i] = coordinate(SCREEN_WIDTH);
                f.y[i] = coordinate(SCREEN_HEIGHT);
            }
            const Pen pen{static_cast<uint8_t>(rng() % 16), static_cast<uint8_t>(rng() % 16), 0xFFFF, WRITE_COPY};
            ASSERT_EQ(comparer.compare(f, c % 3 != 0, pen), "");
        }
    });
}

namespace {

// ---- Random scenes through both pipelines --------------------------------------------

// A keyboard that answers every wait with a key and counts the waits, and a clock that
// stands still, so that both pipelines show the same time.
int waits = 0;
void nothing() {}
void answer_wait() {
    ++waits;
    kbd_push(' ');
}
uint32_t held_clock() { return 7; }
const Backend held_backend = {nothing, nothing, answer_wait, nothing, held_clock};

float pick(std::mt19937& rng, std::initializer_list<float> values) {
    return values.begin()[rng() % values.size()];
}

float uniform(std::mt19937& rng, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(rng);
}

// A body of random vertices and random faces: non-convex, self-crossing, degenerate
// faces, and coordinates that are huge, tiny, not numbers or infinite.
Body random_mesh(std::mt19937& rng, Vertex centre, float size) {
    const int32_t vertices = 4 + static_cast<int32_t>(rng() % 40), faces = 1 + static_cast<int32_t>(rng() % 60);
    Body body{};
    if (body_alloc(body, vertices, faces) != BODY_ALLOC_OK) return body;
    body_set_counts(body, vertices, faces);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t i = 0; i < vertices; ++i) {
        Vertex& v = body.vertices[i];
        v = Vertex{centre.x + uniform(rng, -size, size), centre.y + uniform(rng, -size, size),
                   centre.z + uniform(rng, -size, size)};
        switch (rng() % 40) {
            case 0: v.x = pick(rng, {inf, -inf, nan, 1e30f, -3e38f, 1e-40f}); break;
            case 1: v.z = pick(rng, {nan, inf, 1e25f, -8.0f}); break;
            case 2: v.y = v.x; break;
            default: break;
        }
    }
    for (int32_t k = 0; k < faces; ++k) {
        Face& f = body.faces[k];
        f.corner_count = static_cast<int8_t>(3 + rng() % 2);
        for (int i = 0; i < 4; ++i) f.corners[i] = static_cast<int16_t>(rng() % vertices);
        if (rng() % 8 == 0) f.corners[1] = f.corners[0];  // repeated corners
        f.color = static_cast<uint8_t>(rng() % 16);
    }
    return body;
}

Body random_body(std::mt19937& rng, float spread) {
    const Vertex c{uniform(rng, -spread, spread), uniform(rng, -spread, spread), uniform(rng, -spread, spread)};
    const float r = uniform(rng, 0.1f, 2.5f);
    const auto count = [&](int low, int high) { return static_cast<int16_t>(low + static_cast<int>(rng() % (high - low + 1))); };
    switch (rng() % 6) {
        case 0: return make_sphere(c, r, count(1, 24), count(1, 24));
        case 1: return make_torus(c, r, r * 0.4f, count(1, 16), count(1, 20));
        case 2: return make_cylinder(c, r, r, count(1, 30));
        case 3: return make_cube(c, r);
        case 4: return make_tetrahedron(c, r);
        default: return random_mesh(rng, c, r);
    }
}

// Everything a render leaves behind that the two pipelines must agree on.
struct Outcome {
    std::vector<uint8_t> pixels;
    uint8_t color, fill_color;
    int line_style, write_mode, font;
    uint16_t line_pattern;
    int32_t sort_count;
    uint8_t resort;
    uint32_t sort_rebuilds;
    std::vector<SortEntry> entries;
    std::vector<ScreenPoint> points;
    int waits;
    size_t heap_free;
};

Outcome outcome() {
    Outcome o;
    o.pixels.assign(&screen.pixels[0][0], &screen.pixels[0][0] + sizeof screen.pixels);
    o.color = screen.color;
    o.fill_color = screen.fill_color;
    o.line_style = screen.line_style;
    o.write_mode = screen.write_mode;
    o.font = screen.font;
    o.line_pattern = screen.line_pattern;
    o.sort_count = render_state.sort_count;
    o.resort = render_state.view.resort;
    o.sort_rebuilds = render_state.sort_rebuilds;
    if (render_state.sort_entries != nullptr) {
        o.entries.assign(render_state.sort_entries, render_state.sort_entries + render_state.sort_count);
    }
    for (int16_t j = 0; j < scene_state.table.body_count; ++j) {
        const Body& b = scene_state.table.bodies[j];
        o.points.insert(o.points.end(), b.screen_points, b.screen_points + b.vertex_count);
    }
    o.waits = waits;
    o.heap_free = heap_free_bytes();
    return o;
}

// The first difference between two outcomes, or "".
std::string difference(const Outcome& a, const Outcome& b) {
    if (a.pixels != b.pixels) {
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            if (a.pixels[i] != b.pixels[i]) {
                return "pixel (" + std::to_string(i % SCREEN_WIDTH) + "," + std::to_string(i / SCREEN_WIDTH) + ") " +
                       std::to_string(a.pixels[i]) + " != " + std::to_string(b.pixels[i]);
            }
        }
    }
    if (a.color != b.color || a.fill_color != b.fill_color || a.line_style != b.line_style ||
        a.write_mode != b.write_mode || a.font != b.font || a.line_pattern != b.line_pattern) {
        return "drawing state";
    }
    if (a.sort_count != b.sort_count || a.resort != b.resort || a.sort_rebuilds != b.sort_rebuilds) return "depth list state";
    for (size_t i = 0; i < a.entries.size() && i < b.entries.size(); ++i) {
        const SortEntry &x = a.entries[i], &y = b.entries[i];
        if (std::memcmp(&x.depth, &y.depth, sizeof x.depth) != 0 || x.face_index != y.face_index || x.body_index != y.body_index) {
            return "depth list entry " + std::to_string(i);
        }
    }
    for (size_t i = 0; i < a.points.size(); ++i) {
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return "screen point " + std::to_string(i);
    }
    if (a.waits != b.waits) return "message boxes";
    if (a.heap_free != b.heap_free) return "heap";
    return "";
}

// Renders with both pipelines from the same screen and flags; returns the first
// difference, or "".
std::string render_both() {
    const ScreenState before = screen;
    const uint8_t resort = render_state.view.resort;
    const uint32_t rebuilds = render_state.sort_rebuilds;
    const int waits_before = waits;
    render_scene();
    const Outcome fast = outcome();
    screen = before;
    render_state.view.resort = resort;
    render_state.sort_rebuilds = rebuilds;
    waits = waits_before;
    reference_render_scene();
    return difference(fast, outcome());
}

class FastPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        backend_install(&held_backend);
        waits = 0;
        start_program(WithCursor::No);
    }
    void TearDown() override { backend_install(nullptr); }
};

}  // namespace

TEST_F(FastPipeline, RandomScenesInEveryModeGiveThePlainPictures) {
    with_each_face_build([this] {
        std::mt19937 rng(2024);
        const WorkArea areas[] = {{4, 635, 36, 458}, {4, 635, 4, 475}, {0, 639, 0, 479}, {-30, 700, -12, 500}, {200, 300, 100, 180}};
        for (int scene = 0; scene < 48; ++scene) {
            SetUp();
            const int bodies = 1 + static_cast<int>(rng() % 7);
            for (int b = 0; b < bodies; ++b) body_table_append(random_body(rng, 3.0f));
            ViewParams& view = render_state.view;
            view.projection = static_cast<uint8_t>(rng() % 2);
            view.scale = pick(rng, {1.0f, 1.0f, 2.5f, 0.3f, -1.5f, 1e-30f, 1e30f, 40.0f, 1e-3f});
            switch (rng() % 5) {
                case 0: view.observer = Vertex{0, 0, -8}; break;
                case 1: view.observer = scene_state.table.bodies[0].vertices[0]; break;  // on a body
                case 2: view.observer = Vertex{uniform(rng, -1, 1), uniform(rng, -1, 1), 9.0f}; break;  // behind
                case 3: view.observer = Vertex{0, 0, uniform(rng, -2, 2)}; break;  // among the bodies
                default: view.observer = Vertex{uniform(rng, -4, 4), uniform(rng, -4, 4), -uniform(rng, 3, 30)}; break;
            }
            view.axis = Vertex{uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, -1, 1)};
            ui_state.work_area = areas[rng() % 5];
            fill_screen_pattern();
            for (int frame = 0; frame < 8; ++frame) {
                view.mode = static_cast<RenderMode>(rng() % 6);
                if (rng() % 3 != 0) scene_changed();
                if (frame % 3 == 2) rotate_all("xyzr"[rng() % 4], rotation_step());
                const std::string diff = render_both();
                ASSERT_EQ(diff, "") << "scene " << scene << " frame " << frame << " mode " << static_cast<int>(view.mode);
            }
        }
    });
}

namespace {

// A clock that jumps about, so that each frame shows another time, of another width,
// some of them wider than a small work area.
uint32_t ticking = 1;
uint32_t ticking_clock() { return ticking = ticking * 2654435761u + 12345u; }
const Backend ticking_backend = {nothing, nothing, answer_wait, nothing, ticking_clock};

// Renders twice from the same screen and flags: once as the program does, clearing only
// what the last render drew where it can, and once with the screen marked as changed, so
// that the clear sets all of the work area. Returns the first difference, or "".
std::string render_with_and_without_last_picture() {
    const ScreenState before = screen;
    const uint8_t resort = render_state.view.resort;
    const uint32_t rebuilds = render_state.sort_rebuilds, clock = ticking;
    const int waits_before = waits;
    render_scene();
    const Outcome kept = outcome();
    screen = before;
    screen_changed();
    render_state.view.resort = resort;
    render_state.sort_rebuilds = rebuilds;
    ticking = clock;
    waits = waits_before;
    render_scene();
    return difference(kept, outcome());
}

}  // namespace

TEST_F(FastPipeline, ClearingWhatTheLastFrameDrewGivesTheWholeClear) {
    backend_install(&ticking_backend);
    std::mt19937 rng(77);
    const WorkArea areas[] = {{4, 635, 36, 458}, {0, 639, 0, 479}, {-30, 700, -12, 500}, {200, 300, 100, 180}, {300, 340, 200, 215}, {300, 340, 100, 300}};
    for (int scene = 0; scene < 24; ++scene) {
        SetUp();
        backend_install(&ticking_backend);
        const int bodies = 1 + static_cast<int>(rng() % 5);
        for (int b = 0; b < bodies; ++b) body_table_append(random_body(rng, 3.0f));
        ViewParams& view = render_state.view;
        view.projection = static_cast<uint8_t>(rng() % 2);
        view.observer = rng() % 3 == 0 ? Vertex{0, 0, uniform(rng, -2, 2)} : Vertex{0, 0, -8};
        fill_screen_pattern();
        for (int frame = 0; frame < 12; ++frame) {
            view.mode = static_cast<RenderMode>(rng() % 6);
            if (rng() % 2 != 0) scene_changed();
            rotate_all("xyzr"[rng() % 4], rotation_step());
            // Between frames, now and then, what else changes the work area's pixels.
            const int16_t x = static_cast<int16_t>(rng() % 640), y = static_cast<int16_t>(rng() % 480);
            switch (rng() % 10) {
                case 0: gfx_bar(x, y, static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 9), 14); break;
                case 1: gfx_put_pixel(x, y, 13); break;
                case 2: gfx_line(0, y, 639, static_cast<int16_t>(479 - y), 12); break;
                case 3: ui_state.colors.background = static_cast<int16_t>(rng() % 16); break;
                case 4: ui_state.work_area = areas[rng() % 6]; break;
                case 5: clear_work_area(); break;
                case 6:
                    screen.pixels[y][x] = 11;
                    screen_changed();
                    break;
                default: break;
            }
            const std::string diff = render_with_and_without_last_picture();
            ASSERT_EQ(diff, "") << "scene " << scene << " frame " << frame << " mode " << static_cast<int>(view.mode);
        }
    }
}

TEST_F(FastPipeline, TheBenchmarkSpheresGiveThePlainPictures) {
    // Three spheres as the benchmark's, faces of a pixel or two, next to the default
    // sphere's large faces: every mode, turned about x and about z.
    with_each_face_build([this] {
        SetUp();
        for (int c = 0; c < 3; ++c) {
            body_table_append(make_sphere(Vertex{-2.5f + 1.5f * c, 0.5f * c - 0.5f, 0.1f * c}, 0.35f, 72, 74));
        }
        body_table_append(make_sphere(Vertex{1.0f, 1.0f, 2.0f}, 2.0f, 15, 16));
        for (int m = 0; m < 6; ++m) {
            render_state.view.mode = static_cast<RenderMode>(m);
            for (char axis : {'x', 'z'}) {
                rotate_all(axis, rotation_step());
                if (axis == 'x') scene_changed();
                ASSERT_EQ(render_both(), "") << "mode " << m << " axis " << axis;
            }
        }
    });
}

TEST_F(FastPipeline, AKeptListThatThePlainPipelineRebuiltIsDrawnWithItsOwnFaces) {
    // The fast pipeline marks the faces of a kept list once per list. Here it marks the
    // list of its own rebuild, then the plain pipeline rebuilds the list for a turned
    // scene, and the fast pipeline keeps that list: it must draw the new list's faces.
    with_each_face_build([this] {
        SetUp();
        body_table_append(make_sphere(Vertex{-1.0f, 0.0f, 0.0f}, 1.5f, 12, 14));
        body_table_append(make_sphere(Vertex{1.5f, 0.5f, 1.0f}, 1.0f, 9, 10));
        for (const RenderMode mode : {RenderMode::Color, RenderMode::WireFrame}) {
            render_state.view.mode = mode;
            scene_changed();
            render_scene();
            render_scene();  // a kept list: its faces are marked
            for (int turn = 0; turn < 3; ++turn) {
                rotate_all('x', rotation_step());
                scene_changed();
                reference_render_scene();
                ASSERT_EQ(render_state.view.resort, 0);
                ASSERT_EQ(render_both(), "") << "mode " << static_cast<int>(mode) << " turn " << turn;
            }
        }
    });
}

TEST(FaceKernels, TheBuildAskedForLastsAcrossAReset) {
    // The tests of both builds reset the program between scenes.
    const FaceKernels before = face_kernels_in_use();
    face_kernels_use(FaceKernels::Baseline);
    reset_program_state();
    EXPECT_EQ(face_kernels_in_use(), FaceKernels::Baseline);
    if (face_kernels_available(FaceKernels::Wide)) {
        face_kernels_use(FaceKernels::Wide);
        screen_reset();
        EXPECT_EQ(face_kernels_in_use(), FaceKernels::Wide);
    }
    face_kernels_use(before);
}

TEST_F(FastPipeline, FailuresShowTheSameMessagesAndLeaveTheSameState) {
    // No bodies: "No object !" and nothing drawn.
    fill_screen_pattern();
    ASSERT_EQ(render_both(), "");
    EXPECT_EQ(waits, 1);
    // A heap too small for the depth list: "No space for sorting !", the flag stays set.
    body_table_append(make_sphere(Vertex{0, 0, 0}, 2.0f, 10, 12));
    render_state.view.mode = RenderMode::Color;
    ASSERT_NE(heap_alloc(heap_free_bytes() - 64), nullptr);
    ASSERT_EQ(render_both(), "");
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(render_state.view.resort, 1);
    EXPECT_EQ(render_state.sort_entries, nullptr);
}

TEST(DepthOrder, RadixSortIsTheStableSortWithCompareDepth) {
    std::mt19937 rng(11);
    const float specials[] = {0.0f, -0.0f, 1.0f, 1.0f, 2.5f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              -3.0f, 1e-42f, 3e38f, 64.0f, 64.00001f};
    std::vector<SortEntry> scratch;
    for (int32_t count : {0, 1, 2, 3, 50, 700, 9000, 40000}) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<SortEntry> entries(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                float d = kind == 0 ? specials[rng() % 13]                          // ties and odd values
                          : kind == 1 ? 60.0f + static_cast<float>(rng() % 4000) / 64  // the range of a real scene
                                      : std::bit_cast<float>(static_cast<uint32_t>(rng()));  // any bits
                entries[i] = SortEntry{d, static_cast<int16_t>(i), static_cast<int16_t>(i >> 15)};
            }
            std::vector<SortEntry> expected = entries;
            std::stable_sort(expected.begin(), expected.end(), compare_depth);
            sort_far_to_near(entries.data(), count, scratch);
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(entries[i].face_index, expected[i].face_index) << "count " << count << " kind " << kind << " at " << i;
                ASSERT_EQ(entries[i].body_index, expected[i].body_index);
            }
        }
    }
    // Depths across a float exponent whose bits above the second-last digit (bit 16 of
    // short lists, 12 of long ones) span just fewer numbers than it has buckets, and
    // just as many, from the smallest to the largest: the last digit sorted on by the
    // one before it, its buckets turned round, or sorted on by itself. Every fifth
    // depth repeats an earlier one.
    struct Window {
        int32_t count;
        uint32_t low, high;
    };
    const Window windows[] = {{700, 0x41FF1234u, 0x41FF1234u + (0xFFu << 16) + 0xFFFFu - 0x1234u},
                              {700, 0x41FF1234u, 0x41FF1234u + (0x100u << 16) - 0x1234u},
                              {40000, 0x41923456u, 0x42922FFFu},
                              {40000, 0x41923456u, 0x42923000u}};
    for (const Window& w : windows) {
        std::vector<SortEntry> entries(static_cast<size_t>(w.count));
        for (int32_t i = 0; i < w.count; ++i) {
            const uint32_t bits = i == 0 ? w.low : i == 1 ? w.high : w.low + static_cast<uint32_t>(rng() % (w.high - w.low + 1));
            const float d = i > 5 && i % 5 == 0 ? entries[rng() % static_cast<uint32_t>(i)].depth : std::bit_cast<float>(bits);
            entries[i] = SortEntry{d, static_cast<int16_t>(i), static_cast<int16_t>(i >> 15)};
        }
        std::vector<SortEntry> expected = entries;
        std::stable_sort(expected.begin(), expected.end(), compare_depth);
        sort_far_to_near(entries.data(), w.count, scratch);
        for (int32_t i = 0; i < w.count; ++i) {
            ASSERT_EQ(entries[i].face_index, expected[i].face_index) << "window " << std::hex << w.high << " at " << i;
            ASSERT_EQ(entries[i].body_index, expected[i].body_index);
        }
    }
}

namespace {

// ---- Values at rounding boundaries ---------------------------------------------------

bool same_bits(const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(FastPipeline, RotationsAreBitForBitTheExtendedOnes) {
    // (1.5, 2^-30) turned with c = 1 + 2^-23, s = 2^-30: y c - z s is a float midpoint
    // less 2^-60. Double arithmetic rounds that to the midpoint and then to even;
    // extended precision keeps it and rounds down. The guard must see the midpoint.
    const float c = 1.0f + 0x1p-23f, s = 0x1p-30f;
    const Vertex tie{0.25f, 1.5f, 0x1p-30f};
    const double naive = static_cast<double>(tie.y) * c - static_cast<double>(tie.z) * s;
    const long double extended = static_cast<long double>(tie.y) * c - static_cast<long double>(tie.z) * s;
    ASSERT_NE(static_cast<float>(naive), static_cast<float>(extended));  // the case is a real trap
    // The same trap in a row of the matrix for the zero axis (about z): s x + c y for
    // (-2^-30, 1.5), with the three products summed.
    render_state.view.cos_angle = c;
    render_state.view.sin_angle = s;
    const Matrix3 m = build_axis_matrix(Vertex{0, 0, 0}, render_state.view.cos_angle, render_state.view.sin_angle);
    const Vertex row_tie{-0x1p-30f, 1.5f, 0.0f};
    const double row_naive = (static_cast<double>(m.m[1][0]) * row_tie.x + static_cast<double>(m.m[1][1]) * row_tie.y) + 0.0;
    const long double row_extended = static_cast<long double>(m.m[1][0]) * row_tie.x + static_cast<long double>(m.m[1][1]) * row_tie.y;
    ASSERT_NE(static_cast<float>(row_naive), static_cast<float>(row_extended));
    std::mt19937 rng(5);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vertex> start{tie, row_tie, {0, 0, 0}, {-0.0f, 0, -0.0f}, {1e-45f, -1e-44f, 2e-40f}, {3e38f, -3e38f, 1e38f},
                              {inf, 1, -inf}, {nan, 2, 3}, {1, nan, inf}};
    for (int i = 0; i < 400; ++i) {
        start.push_back(Vertex{uniform(rng, -5, 5), uniform(rng, -5, 5), uniform(rng, -5, 5)});
    }
    Body body{};
    ASSERT_EQ(body_alloc(body, static_cast<int32_t>(start.size()), 1), BODY_ALLOC_OK);
    body_set_counts(body, static_cast<int32_t>(start.size()), 1);
    ASSERT_TRUE(body_table_append(body));
    Body& b = scene_state.table.bodies[0];
    const struct { float c, s; } steps[] = {{c, s}, {render_state.view.cos_angle, render_state.view.sin_angle}, {0.6f, -0.8f}, {1.0f, 0.0f}};
    for (const auto& step : steps) {
        render_state.view.cos_angle = step.c;
        render_state.view.sin_angle = step.s;
        for (const Vertex axis : {Vertex{0, 0, 0}, Vertex{1, 2, 3}, Vertex{0, 1, 0}}) {
            render_state.view.axis = axis;
            for (char code : {'x', 'y', 'z', 'r', 'q'}) {
                std::copy(start.begin(), start.end(), b.vertices);
                reference_rotate_all(code, rotation_step());
                const std::vector<Vertex> expected(b.vertices, b.vertices + b.vertex_count);
                std::copy(start.begin(), start.end(), b.vertices);
                rotate_all(code, rotation_step());
                for (int32_t i = 0; i < b.vertex_count; ++i) {
                    ASSERT_TRUE(same_bits(b.vertices[i], expected[i])) << "code " << code << " vertex " << i;
                }
            }
        }
    }
}

namespace {

// Points where k (x - ox) / d is an integer exactly but the fast paths, which multiply
// by a rounded 1 / d (in float, and then in double), land just below it: truncation
// would lose one. They are looked for among odd d, setting the scale, until one d has
// traps for both; the counts of each kind come back.
std::vector<Vertex> projection_traps(int& double_traps, int& float_traps) {
    ViewParams& view = render_state.view;
    std::vector<Vertex> points;
    for (int d = 3; d < 2000 && (double_traps == 0 || float_traps == 0); d += 2) {
        points.clear();
        double_traps = float_traps = 0;
        view.scale = static_cast<float>(d) / 256.0f;  // k = 500 d / 256
        const double k = static_cast<double>(view.scale) * perspective_factor;
        const int cx = screen_centre().x;
        for (int j = 1; j <= 40; ++j) {
            const Vertex v{64.0f * static_cast<float>(j), 0.37f, static_cast<float>(d) - 8.0f};  // y not near an integer
            const long double exact = static_cast<long double>(k) * v.x / d + cx;
            const double in_double = k * static_cast<double>(v.x) * (1.0 / d) + cx;
            const float in_float = static_cast<float>(k) * v.x * (1.0f / static_cast<float>(d)) + static_cast<float>(cx);
            const bool double_trap = static_cast<int>(in_double) != static_cast<int>(exact);
            const bool float_trap = static_cast<int>(in_float) != static_cast<int>(exact);
            double_traps += double_trap;
            float_traps += float_trap;
            if (double_trap || float_trap) points.push_back(v);
        }
    }
    return points;
}

}  // namespace

TEST_F(FastPipeline, ProjectionsNextToAnIntegerTakeTheExtendedValue) {
    ViewParams& view = render_state.view;
    view.observer = Vertex{0, 0, -8};
    int double_traps = 0, float_traps = 0;
    std::vector<Vertex> points = projection_traps(double_traps, float_traps);
    // The search found points where plain double and plain float truncation are wrong.
    ASSERT_GT(double_traps, 0);
    ASSERT_GT(float_traps, 0);
    // Points exactly on integers and half-way, next to the observer's plane and beyond the 16-bit range.
    for (float x : {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 64.0f, 1e-30f, 1e6f, -1e6f}) points.push_back(Vertex{x, x / 2, 0.0f});
    // Points that project next to the centre (tiny offsets of either sign, some below
    // the rounding of the extended sum), just either side of 0 and of the 16-bit range,
    // and past that range, where the result saturates, in both coordinates.
    for (float x : {1e-9f, -1e-9f, 3e-7f, -3e-7f, 1e-20f, -1e-20f, -5.1199f, -5.1201f, -3.8399f, -3.8401f, 519.1f,
                    519.2f, -529.4f, -529.5f, 600.3f, -600.3f, 2000.1f, -3000.7f}) {
        points.push_back(Vertex{x, 0.37f, 0.0f});
        points.push_back(Vertex{0.37f, x, 0.0f});
    }
    points.push_back(Vertex{1.0f, 1.0f, view.observer.z});
    points.push_back(Vertex{1.0f, 1.0f, std::nextafter(view.observer.z, 0.0f)});
    Body body{};
    ASSERT_EQ(body_alloc(body, static_cast<int32_t>(points.size()), 1), BODY_ALLOC_OK);
    body_set_counts(body, static_cast<int32_t>(points.size()), 1);
    std::copy(points.begin(), points.end(), body.vertices);
    ASSERT_TRUE(body_table_append(body));
    Body& b = scene_state.table.bodies[0];
    for (uint8_t projection : {0, 1}) {
        view.projection = projection;
        const uint64_t retried = render_state.guards.projections;
        project_body_fast(b);
        EXPECT_GT(render_state.guards.projections, retried);
        for (int32_t i = 0; i < b.vertex_count; ++i) {
            const ScreenPoint want = projection == 0 ? project_perspective(b.vertices[i]) : project_parallel(b.vertices[i]);
            EXPECT_EQ(b.screen_points[i].x, want.x) << "vertex " << i << " projection " << int{projection};
            EXPECT_EQ(b.screen_points[i].y, want.y) << "vertex " << i << " projection " << int{projection};
        }
    }
}

namespace {

// Faces whose plane passes within rounding of the observer o (even faces), or whose
// corners nearly line up as seen along z (odd faces), each with three vertices of its own.
Body edge_on_faces(std::mt19937& rng, const Vertex& o, int faces) {
    Body body{};
    if (body_alloc(body, 3 * faces, faces) != BODY_ALLOC_OK) return body;
    body_set_counts(body, 3 * faces, faces);
    for (int k = 0; k < faces; ++k) {
        const Vertex a{uniform(rng, -2, 2), uniform(rng, -2, 2), uniform(rng, -1, 1)};
        const Vertex b{uniform(rng, -2, 2), uniform(rng, -2, 2), uniform(rng, -1, 1)};
        const float l = uniform(rng, -1, 1), m = k % 2 == 0 ? uniform(rng, 0.1f, 1) : 0.0f;
        const Vertex c{a.x + l * (b.x - a.x) + m * (o.x - a.x), a.y + l * (b.y - a.y) + m * (o.y - a.y),
                       k % 2 == 0 ? a.z + l * (b.z - a.z) + m * (o.z - a.z) : uniform(rng, -1, 1)};
        body.vertices[3 * k] = a;
        body.vertices[3 * k + 1] = b;
        body.vertices[3 * k + 2] = c;
        const int16_t first = static_cast<int16_t>(3 * k);
        body.faces[k] = Face{4, {first, static_cast<int16_t>(first + 1), static_cast<int16_t>(first + 2), first}, 1};
    }
    return body;
}

// t of the back-face test in plain float arithmetic, without any guard.
float plain_float_t(const Body& b, const Face& f, const Vertex& o, bool parallel) {
    const Vertex &p = b.vertices[f.corners[0]], &q = b.vertices[f.corners[1]], &r = b.vertices[f.corners[2]];
    const Vertex ab{q.x - p.x, q.y - p.y, q.z - p.z}, ac{r.x - p.x, r.y - p.y, r.z - p.z};
    const Vertex v{p.x - o.x, p.y - o.y, p.z - o.z};
    if (parallel) return ab.x * ac.y - ab.y * ac.x;
    return v.y * (ab.z * ac.x - ab.x * ac.z) + v.x * (ab.y * ac.z - ab.z * ac.y) + v.z * (ab.x * ac.y - ab.y * ac.x);
}

}  // namespace

TEST_F(FastPipeline, FacesSeenEdgeOnTakeTheExtendedTest) {
    // t is nearly zero for these faces and its sign is decided by the last bits.
    std::mt19937 rng(3);
    ViewParams& view = render_state.view;
    view.observer = Vertex{0.3f, -0.2f, -8.0f};
    const Vertex o = view.observer;
    const int faces = 600;
    Body body = edge_on_faces(rng, o, faces);
    ASSERT_TRUE(body_table_append(body));
    const Body& b = scene_state.table.bodies[0];
    std::vector<uint8_t> visible(faces);
    for (uint8_t projection : {0, 1}) {
        view.projection = projection;
        int plain_float_wrong = 0;
        const uint64_t retried = render_state.guards.visibility;
        faces_visible_fast(b, visible.data());
        for (int k = 0; k < faces; ++k) {
            const Face& f = b.faces[k];
            const int want = face_visible(b, f);
            ASSERT_EQ(visible[k], want) << "face " << k << " projection " << int{projection};
            plain_float_wrong += (plain_float_t(b, f, o, projection == 1) < 0.0f) != (want == 1);
        }
        // The depth list takes the same faces.
        std::vector<SortEntry> entries(faces);
        const int32_t listed = append_visible_faces(b, 0, entries.data());
        int32_t at = 0;
        for (int k = 0; k < faces; ++k) {
            if (visible[k] == 0) continue;
            ASSERT_LT(at, listed);
            EXPECT_EQ(entries[at++].face_index, k);
        }
        EXPECT_EQ(at, listed);
        EXPECT_GT(plain_float_wrong, 0) << "projection " << int{projection};  // the faces are real traps
        // In perspective the float and double tests leave the closest ones to the
        // definition; the parallel double difference is exact in sign and needs it only
        // for results below 2^-140.
        if (projection == 0) {
            EXPECT_GT(render_state.guards.visibility, retried);
        }
    }
}

TEST_F(FastPipeline, DepthsNextToAFloatTieTakeTheExtendedSum) {
    // D = (x, 1 + 2^-12, 0): D.y^2 is a float midpoint and D.x^2 tips it up. A double sum
    // loses D.x^2 and rounds the tie to even. With x = 2^-31 every extended format keeps
    // the 2^-62; with x = 2^-50 only one wider than x87's 64 bits keeps the 2^-100 (the
    // quadruple precision of arm64), so the two processors' definitions differ there and
    // the fast path must follow each.
    render_state.view.observer = Vertex{0, 0, -8};
    const bool wide_format = std::numeric_limits<long double>::digits > 64;
    for (const float tip : {0x1p-31f, 0x1p-50f}) {
        SCOPED_TRACE(tip);
        const Vertex a{tip, 1.0f + 0x1p-12f, -8.0f};
        const double x = a.x, y = a.y;
        const long double ex = a.x, ey = a.y;
        const bool trap = static_cast<float>((y * y + x * x) + 0.0) != static_cast<float>((ey * ey + ex * ex) + 0.0L);
        EXPECT_EQ(trap, tip == 0x1p-31f || wide_format);
        // A face towards the observer with that first corner among plain ones, alone (the
        // path of single faces) and fourth of four (the path of four faces at once).
        const Vertex b{a.x + 1, a.y, -7.0f}, c{a.x, a.y + 1, -7.0f};
        const Vertex p{0.5f, 0.25f, 1}, q{0.5f, 1.25f, 1}, r{1.5f, 0.25f, 1};
        Vertex vertices[] = {p, q, r, a, b, c, {}};  // one spare: readable room past the end
        ScreenPoint points[6] = {};
        Face faces[4];
        for (int i = 0; i < 4; ++i) faces[i] = Face{3, {0, 1, 2, 0}, 1};
        faces[3] = Face{3, {3, 4, 5, 3}, 1};
        const uint64_t retried = render_state.guards.depths;
        for (int16_t n : {1, 4}) {
            Body body{6, vertices, n, n == 1 ? &faces[3] : faces, points};
            SortEntry entries[4] = {};
            ASSERT_EQ(append_visible_faces(body, 3, entries), n);
            for (int i = 0; i < n; ++i) {
                const Face& f = body.faces[i];
                ASSERT_EQ(face_visible(body, f), 1);
                EXPECT_EQ(std::bit_cast<uint32_t>(entries[i].depth), std::bit_cast<uint32_t>(face_depth(body, f))) << "face " << i;
                EXPECT_EQ(entries[i].face_index, i);
                EXPECT_EQ(entries[i].body_index, 3);
            }
        }
        EXPECT_EQ(render_state.guards.depths - retried, 2u);  // the tie went to the definition both times
    }
}

TEST(FaceRaster, BarsAreThePlainBars) {
    // The work area's frame, bars that leave gaps of every size around the limit of
    // the one-block path, bars cut by the screen's edges, one row, corners given
    // either way round; the whole screen is compared, so bytes between the rows count.
    const int bars[][4] = {{4, 36, 635, 458}, {0, 0, 639, 479},   {0, 10, 607, 20},  {1, 10, 608, 20},
                           {3, 10, 639, 12},  {0, 470, 639, 479}, {5, 5, 600, 400},  {-20, -5, 700, 900},
                           {635, 458, 4, 36}, {10, 100, 630, 100}, {320, 0, 320, 479}, {700, 10, 800, 20}};
    const Region all{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    for (const auto& b : bars) {
        screen_set_fill_color(12);
        ASSERT_TRUE(same_pixels(all, 5, [&] { screen_bar(b[0], b[1], b[2], b[3]); },
                                [&] { screen_bar_fast(b[0], b[1], b[2], b[3]); }))
            << b[0] << "," << b[1] << " " << b[2] << "," << b[3];
    }
}

TEST(FaceRaster, FloatFloorsAreTheIntegerFloorsForEveryNumberOnTheScreen) {
    // Every denominator the lines (twice a major length) and spans (an edge's height)
    // divide by, and every numerator they can meet. The quotient and remainder are
    // counted up rather than divided, so that the whole range is quick to check.
    long wrong = 0;
    for (int d = 1; d < 2 * SCREEN_WIDTH; ++d) {
        const float r = up_reciprocal(d);
        int quotient = 0, remainder = 0;
        for (int num = 0; num < SCREEN_WIDTH * d; ++num) {
            if (static_cast<int>(static_cast<float>(num) * r) != quotient && wrong++ < 5) {
                ADD_FAILURE() << num << " / " << d;
            }
            if (++remainder == d) {
                remainder = 0;
                ++quotient;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FaceRaster, LinesAreThePlainBresenhamLines) {
    // Every direction and length up to 36 pixels, from a point in the open and from
    // corners of the screen, solid and dotted.
    screen_reset();
    const int starts[][2] = {{320, 240}, {0, 0}, {639, 479}};
    for (const auto& s : starts) {
        for (int dx = -36; dx <= 36; ++dx) {
            for (int dy = -36; dy <= 36; ++dy) {
                const int x2 = std::clamp(s[0] + dx, 0, SCREEN_WIDTH - 1), y2 = std::clamp(s[1] + dy, 0, SCREEN_HEIGHT - 1);
                const Region r{std::min(s[0], x2), std::min(s[1], y2), std::max(s[0], x2), std::max(s[1], y2)};
                for (uint16_t pattern : {uint16_t{0xFFFF}, uint16_t{0x7070}}) {
                    apply(Pen{9, 0, pattern, WRITE_COPY});
                    ASSERT_TRUE(same_pixels(r, 3, [&] { screen_line(s[0], s[1], x2, y2); },
                                            [&] { screen_line_fast(s[0], s[1], x2, y2); }))
                        << "from " << s[0] << "," << s[1] << " to " << x2 << "," << y2 << " pattern " << pattern;
                }
            }
        }
    }
    // Lines across the whole screen, whose lengths reach the largest divisors.
    const Region all{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    std::vector<std::array<int, 4>> long_lines;
    for (int y = 0; y < SCREEN_HEIGHT; y += 7) long_lines.push_back({0, 0, SCREEN_WIDTH - 1, y});
    for (int x = 0; x < SCREEN_WIDTH; x += 7) long_lines.push_back({SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, x, 0});
    for (const auto& l : long_lines) {
        apply(Pen{9, 0, 0xFFFF, WRITE_COPY});
        ASSERT_TRUE(same_pixels(all, 3, [&] { screen_line(l[0], l[1], l[2], l[3]); },
                                [&] { screen_line_fast(l[0], l[1], l[2], l[3]); }))
            << "from " << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
    }
}
