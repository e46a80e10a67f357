// The render pipeline: projection, visibility, the cached depth list and the time
// read-out, with the results of the plain pipeline in reference_render.cpp pixel for
// pixel. The arithmetic runs in double with exactness guards (fast_geometry.cpp), the
// list is ordered by a stable radix sort on its float keys (depth_sort.cpp), and the
// faces are drawn by the fast rasterisers of platform/face_raster.h; the painter's
// order, face after face, is the plain one.
#include "render/render.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "platform/clock.h"
#include "platform/face_raster.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "render/depth_sort.h"
#include "render/face.h"
#include "render/fast_geometry.h"
#include "render/view.h"
#include "ui/dialogs.h"
#include "ui/ui_state.h"

namespace {

// Working room kept from one render to the next, so that a frame allocates nothing
// once the largest scene has been drawn. It holds no state: every render overwrites
// what it reads.
struct Scratch {
    std::vector<SortEntry> sort;
    std::vector<uint8_t> visible;
};

Scratch scratch;

// The corners of a face as draw_face gathers them, packed for screen_tiny_face: a
// triangle repeats its first corner, which changes neither the work-area test nor the
// pixels.
inline __m128i packed_face(const Body& body, const Face& face) {
    int16_t k[4];
    std::memcpy(k, &face.corners, sizeof k);
    uint32_t p[4];
    for (int i = 0; i < 3; ++i) std::memcpy(&p[i], &body.screen_points[k[i]], sizeof p[i]);
    std::memcpy(&p[3], &body.screen_points[face.corner_count == 4 ? k[3] : k[0]], sizeof p[3]);
    return _mm_set_epi32(static_cast<int>(p[3]), static_cast<int>(p[2]), static_cast<int>(p[1]), static_cast<int>(p[0]));
}

// The drawing of faces as draw_face does it, set up once per render: the work area as
// packed bounds, and whether it lies on the screen, which the inline path needs.
struct FaceDrawer {
    __m128i low, high;  // (left, top) and (right, bottom) in every lane
    bool on_screen;
    WorkArea wa;

    FaceDrawer() : wa(ui_state.work_area) {
        low = _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(wa.left) | static_cast<uint32_t>(wa.top) << 16));
        high = _mm_set1_epi32(static_cast<int>(static_cast<uint16_t>(wa.right) | static_cast<uint32_t>(wa.bottom) << 16));
        on_screen = wa.left >= 0 && wa.top >= 0 && wa.right < SCREEN_WIDTH && wa.bottom < SCREEN_HEIGHT;
    }

    // False when draw_face draws nothing: a corner outside the work area, or a corner
    // count no sound body has.
    bool inside(const Face& face, __m128i corners) const {
        if (face.corner_count != 3 && face.corner_count != 4) return false;
        const __m128i out = _mm_or_si128(_mm_cmplt_epi16(corners, low), _mm_cmpgt_epi16(corners, high));
        return _mm_movemask_epi8(out) == 0;
    }

    // draw_face in the style Style, setting the colours gfx_fill_poly and gfx_draw_poly set.
    template <int Style>
    void draw(const Body& body, const Face& face) const {
        const __m128i corners = packed_face(body, face);
        if (!inside(face, corners)) return;
        const ColorScheme& colors = ui_state.colors;
        constexpr bool fill = Style != Outline;
        if constexpr (Style == FillFaceColor) {
            screen_set_color(4);
            screen_set_fill_color(face.color);
        } else if constexpr (Style == FillBackground) {
            screen_set_color(colors.line);
            screen_set_fill_color(colors.background);
        } else {
            screen_set_color(colors.line);
        }
        if (on_screen && screen_tiny_face<fill>(corners)) return;
        FaceCorners c{face.corner_count, {}, {}};
        for (int i = 0; i < c.n; ++i) {
            const ScreenPoint s = body.screen_points[face.corners[i]];
            c.x[i] = s.x;
            c.y[i] = s.y;
        }
        if constexpr (fill) screen_fill_face(c);
        else screen_outline_face(c);
    }
};

// Room for a depth list of total entries. When the held array has that size already
// it is kept: freeing it and taking a block of the same size would change nothing but
// its address, as the budget is the same before and after and the request cannot
// exceed it. Otherwise the old array is freed and a new one taken, as the definition
// says; nullptr when the heap cannot hold it.
SortEntry* depth_list_room(int64_t total) {
    RenderState& rs = render_state;
    const size_t bytes = static_cast<size_t>(total) * sizeof(SortEntry);
    if (rs.sort_entries != nullptr && bytes != 0 && heap_block_size(rs.sort_entries) == bytes) return rs.sort_entries;
    heap_free(rs.sort_entries);
    rs.sort_entries = static_cast<SortEntry*>(heap_alloc(bytes));
    return rs.sort_entries;
}

// Rebuilds the list of visible faces from far to near; false when the heap cannot
// hold it.
bool rebuild_depth_list() {
    BodyTable& table = scene_state.table;
    int64_t total = 0;
    for (int16_t j = 0; j < table.body_count; ++j) total += table.bodies[j].face_count;
    RenderState& rs = render_state;
    rs.sort_count = 0;
    SortEntry* entries = depth_list_room(total);
    if (entries == nullptr) return false;
    int32_t count = 0;
    for (int16_t j = 0; j < table.body_count; ++j) count += append_visible_faces(table.bodies[j], j, entries + count);
    sort_far_to_near(entries, count, scratch.sort);
    rs.sort_count = count;
    ++rs.sort_rebuilds;
    return true;
}

// The faces of body whose visibility is visible, in array order.
template <int Style>
void draw_faces(const Body& body, const uint8_t* visibility, uint8_t visible) {
    const FaceDrawer drawer;
    for (int16_t k = 0; k < body.face_count; ++k) {
        if (visibility[k] == visible) drawer.draw<Style>(body, body.faces[k]);
    }
}

void draw_all_faces(const Body& body) {
    const FaceDrawer drawer;
    for (int16_t k = 0; k < body.face_count; ++k) drawer.draw<Outline>(body, body.faces[k]);
}

template <int Style>
void draw_depth_list() {
    const RenderState& rs = render_state;
    const FaceDrawer drawer;
    const Body* bodies = scene_state.table.bodies;
    for (int32_t i = 0; i < rs.sort_count; ++i) {
        const SortEntry& e = rs.sort_entries[i];
        const Body& body = bodies[e.body_index];
        drawer.draw<Style>(body, body.faces[e.face_index]);
    }
}

}  // namespace

void clear_work_area() {
    const WorkArea& wa = ui_state.work_area;
    gfx_bar(wa.left, wa.top, wa.right, wa.bottom, ui_state.colors.background);
}

void draw_render_time(uint32_t ticks) {
    const WorkArea& wa = ui_state.work_area;
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(ticks) * 55ul);
    gfx_text_style(GFX_FONT_BITMAP, ui_state.colors.line);
    gfx_text(wa.right - 80, wa.bottom - 30, text);
    gfx_text(wa.right - 35, wa.bottom - 30, "ms");
}

void render_sorted() {
    RenderState& rs = render_state;
    if (rs.view.resort != 0 && !rebuild_depth_list()) {
        message_box(300, 200, NO_SORT_SPACE_MESSAGE);
        return;
    }
    rs.view.resort = 0;
    clear_work_area();
    if (rs.view.mode == RenderMode::Color) draw_depth_list<FillFaceColor>();
    else draw_depth_list<FillBackground>();
}

// face_visible is a function of the vertices alone, which no pass changes, so one
// evaluation per face serves both passes of DotLinesConvex.
void render_convex(const Body& body) {
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::AllLinesVisible) {
        draw_all_faces(body);
        return;
    }
    if (mode != RenderMode::DotLinesConvex && mode != RenderMode::WireFrameConvex && mode != RenderMode::ColorConvex) {
        return;
    }
    if (scratch.visible.size() < static_cast<size_t>(body.face_count)) scratch.visible.resize(body.face_count);
    uint8_t* visible = scratch.visible.data();
    faces_visible_fast(body, visible);
    if (mode == RenderMode::DotLinesConvex) {
        gfx_set_line_style(GFX_USER_LINE, 0x7070, 0, 7);
        draw_faces<Outline>(body, visible, 0);
        gfx_set_line_style(GFX_SOLID_LINE, 0, 0, 15);
    }
    if (mode == RenderMode::ColorConvex) draw_faces<FillFaceColor>(body, visible, 1);
    else draw_faces<Outline>(body, visible, 1);
}

void render_scene() {
    BodyTable& table = scene_state.table;
    if (table.body_count == 0) {
        message_box(300, 200, NO_OBJECT_MESSAGE);
        return;
    }
    const uint32_t t0 = clock_ticks();
    for (int16_t j = 0; j < table.body_count; ++j) project_body_fast(table.bodies[j]);
    const RenderMode mode = render_state.view.mode;
    if (mode == RenderMode::Color || mode == RenderMode::WireFrame) {
        render_sorted();
    } else {
        clear_work_area();
        for (int16_t j = 0; j < table.body_count; ++j) render_convex(table.bodies[j]);
    }
    draw_render_time(clock_ticks() - t0);
}
