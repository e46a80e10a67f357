// Fast drawing of the renderer's faces: the same pixels as screen_fill_poly and
// screen_draw_poly, from masks for faces of up to 8 x 8 pixels and whole spans above.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "platform/screen.h"

// The corners of one face on the screen, in drawing order.
struct FaceCorners {
    int n;  // 3 or 4 for a face; any other count is handed to the plain rasterisers
    int x[4];
    int y[4];
};

// Exactly screen_fill_poly(n, points) for these corners: the interior in the fill
// colour, then the closed outline in the current colour, line style and write mode.
void screen_fill_face(const FaceCorners& face);

// Exactly screen_draw_poly through the n corners and back to the first: the closed
// outline in the current colour, line style and write mode.
void screen_outline_face(const FaceCorners& face);

namespace face_raster_detail {

// Masks of one directed edge between two pixels of a 4 x 4 window, bit 4 r + c for
// row r and column c (face_raster.cpp explains how they are made and used).
struct TinyEdge {
    uint16_t line[2];  // the pixels screen_line plots: [0] solid, [1] dotted
    uint16_t right;    // pixel centres strictly right of the edge's crossing of their row
    uint16_t on;       // pixel centres exactly on it
};

struct TinyTables {
    TinyEdge edges[256];  // index: first corner x | y << 2, second corner << 4
    uint32_t bytes[16];   // byte c is 0xFF where bit c of the index is set
};

extern const TinyTables tiny_tables;

}  // namespace face_raster_detail

// The fast path for the most common face, inline for the render loops. corners holds
// the four corners as 16-bit x0 y0 x1 y1 x2 y2 x3 y3, all on the screen; a triangle
// repeats its first corner as the fourth, which draws the same pixels: the extra edge
// is one pixel already on the outline (and index 0 of a pattern, drawn exactly when
// the first edge draws it) and crosses no row. When the corners lie within 4 x 4
// pixels and the screen is in copy mode with a solid or the dotted line style, draws
// the face as screen_fill_face (Fill) or screen_outline_face would and returns true;
// otherwise draws nothing and returns false. The window is moved up and left at the
// screen's edges so that all four of its rows of four bytes lie on the screen; rows
// and columns without pixels of the face are written back unchanged, which spares
// the branches.
template <bool Fill>
inline bool screen_tiny_face(__m128i corners) {
    using namespace face_raster_detail;
    // A line in the window has at most four pixels: only the pattern's top four bits count.
    const unsigned top = screen.line_pattern >> 12;
    if ((top != 0xF && top != 0x7) || screen.write_mode != WRITE_COPY) return false;
    // The box: every 32-bit lane ends up holding (xmin, ymin) and (xmax, ymax).
    __m128i low = _mm_min_epi16(corners, _mm_shuffle_epi32(corners, _MM_SHUFFLE(1, 0, 3, 2)));
    low = _mm_min_epi16(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(2, 3, 0, 1)));
    __m128i high = _mm_max_epi16(corners, _mm_shuffle_epi32(corners, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_epi16(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(2, 3, 0, 1)));
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_sub_epi16(high, low), _mm_set1_epi16(3))) != 0) return false;
    const __m128i origin = _mm_min_epi16(low, _mm_set1_epi32((SCREEN_HEIGHT - 4) << 16 | (SCREEN_WIDTH - 4)));
    // Corner i's window pixel x + 4 y, then edge i's table index: corner i | corner i+1 << 4.
    const __m128i c = _mm_madd_epi16(_mm_sub_epi16(corners, origin), _mm_set1_epi32(4 << 16 | 1));
    const __m128i index = _mm_or_si128(c, _mm_slli_epi32(_mm_shuffle_epi32(c, _MM_SHUFFLE(0, 3, 2, 1)), 4));
    const TinyEdge& e0 = tiny_tables.edges[_mm_extract_epi16(index, 0)];
    const TinyEdge& e1 = tiny_tables.edges[_mm_extract_epi16(index, 2)];
    const TinyEdge& e2 = tiny_tables.edges[_mm_extract_epi16(index, 4)];
    const TinyEdge& e3 = tiny_tables.edges[_mm_extract_epi16(index, 6)];
    const int pattern = top == 0xF ? 0 : 1;
    const unsigned line = e0.line[pattern] | e1.line[pattern] | e2.line[pattern] | e3.line[pattern];
    unsigned inside = 0;
    if constexpr (Fill) inside = ((e0.right ^ e1.right ^ e2.right ^ e3.right) | e0.on | e1.on | e2.on | e3.on) & ~line;
    const uint32_t ink = screen.color * 0x01010101u, paint = screen.fill_color * 0x01010101u;
    uint8_t* row = &screen.pixels[_mm_extract_epi16(origin, 1)][_mm_extract_epi16(origin, 0)];
    for (int r = 0; r < 4; ++r, row += SCREEN_WIDTH) {
        const uint32_t ml = tiny_tables.bytes[(line >> (4 * r)) & 15];
        uint32_t v;
        std::memcpy(&v, row, sizeof v);
        if constexpr (Fill) {
            const uint32_t mi = tiny_tables.bytes[(inside >> (4 * r)) & 15];
            v = (v & ~(ml | mi)) | (ml & ink) | (mi & paint);
        } else {
            v = (v & ~ml) | (ml & ink);
        }
        std::memcpy(row, &v, sizeof v);
    }
    return true;
}

// The corners of f packed for screen_tiny_face.
inline __m128i packed_corners(const FaceCorners& f) {
    const auto point = [&](int i) { return static_cast<int>(static_cast<uint16_t>(f.x[i]) | static_cast<uint32_t>(f.y[i]) << 16); };
    return _mm_set_epi32(point(f.n == 4 ? 3 : 0), point(2), point(1), point(0));
}
