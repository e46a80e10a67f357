// Fast drawing of the renderer's faces: the same pixels as screen_fill_poly and
// screen_draw_poly, from masks for faces of up to 8 x 8 pixels and whole spans above.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lanes/lanes.h"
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

// The same for a face of n = 3 or 4 corners, packed as for screen_tiny_face, all on
// the screen, in copy mode, that screen_tiny_face has not drawn: the render's loops,
// which have made those tests, go on here with the corners they hold.
void screen_fill_packed_face(__m128i corners, int n);
void screen_outline_packed_face(__m128i corners, int n);

// Exactly screen_line(x1, y1, x2, y2).
void screen_line_fast(int x1, int y1, int x2, int y2);

// Exactly screen_bar(left, top, right, bottom), with 16-byte stores.
void screen_bar_fast(int left, int top, int right, int bottom);

namespace face_raster_detail {

// Masks of the directed edges between two pixels of a 4 x 4 window, bit 4 r + c for
// row r and column c, indexed by first corner x | y << 2 | second corner << 4
// (face_raster.cpp explains how they are made and used).
struct TinyTables {
    uint16_t line[2][256];  // the pixels screen_line plots: [0] solid, [1] dotted
    uint16_t right[256];    // pixel centres strictly right of the edge's crossing of their row
    uint16_t on[256];       // pixel centres exactly on it
};

extern const TinyTables tiny_tables;

// Byte j of the result is 0xFF where bit j of mask is set.
inline __m128i byte_mask(unsigned mask) {
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(mask));
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 0, 0));  // bytes 0-7 the low byte, 8-15 the high one
    const __m128i bits = _mm_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
    return _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
}

inline __m128i load_row(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

inline void store_row(uint8_t* p, __m128i v) {
    const uint32_t u = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &u, sizeof u);
}

}  // namespace face_raster_detail

// Returns the smallest (or largest) of each 16-bit half over the four 32-bit lanes, in
// every lane: for corners packed as x | y << 16, their box's (xmin, ymin) and (xmax, ymax).
inline __m128i lanes_min_epi16(__m128i v) {
    v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

inline __m128i lanes_max_epi16(__m128i v) {
    v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
}

// Returns the x (or the y) of the point x | y << 16 in the first lane.
inline int lane_x(__m128i v) { return static_cast<int16_t>(_mm_extract_epi16(v, 0)); }
inline int lane_y(__m128i v) { return static_cast<int16_t>(_mm_extract_epi16(v, 1)); }

// The line masks screen_tiny_face draws the current line style with: 0 solid, 1 the
// dotted pattern of hidden edges, -1 when it cannot (write mode XOR, other patterns).
// A line in its window has at most four pixels, so only the pattern's top four bits
// count.
inline int screen_tiny_line_style() {
    if (screen.write_mode != WRITE_COPY) return -1;
    const unsigned top = screen.line_pattern >> 12;
    return top == 0xF ? 0 : top == 0x7 ? 1 : -1;
}

// The fast path for the most common face, inline for the render loops. corners holds
// the four corners as 16-bit x0 y0 x1 y1 x2 y2 x3 y3, all on the screen; a triangle
// repeats its first corner as the fourth, which draws the same pixels: the extra edge
// is one pixel already on the outline (and index 0 of a pattern, drawn exactly when
// the first edge draws it) and crosses no row. style comes from screen_tiny_line_style
// (not -1), ink (in every byte) and paint are the current colour and fill colour.
// When the corners lie within 4 x 4 pixels, draws the face as screen_fill_face (Fill)
// or screen_outline_face would and returns true; otherwise draws nothing and returns
// false. The window is moved up and left at the screen's edges so that its four rows
// of four bytes lie on the screen; pixels outside the face are written back unchanged.
// Unlike the other drawing calls it leaves the screen's change count alone, which in
// the render's loop over the faces would cost a dependent store a face: the render,
// its only caller, reads the count after its drawing.
template <bool Fill>
[[gnu::always_inline]] inline bool screen_tiny_face(__m128i corners, int style, __m128i ink, uint8_t paint) {
    using namespace face_raster_detail;
    // The box: every 32-bit lane ends up holding (xmin, ymin) and (xmax, ymax).
    const __m128i low = lanes_min_epi16(corners), high = lanes_max_epi16(corners);
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_sub_epi16(high, low), _mm_set1_epi16(3))) != 0) return false;
    const __m128i origin = _mm_min_epi16(low, _mm_set1_epi32((SCREEN_HEIGHT - 4) << 16 | (SCREEN_WIDTH - 4)));
    // Corner i's window pixel x + 4 y, then edge i's table index: corner i | corner i+1 << 4.
    const __m128i c = _mm_madd_epi16(_mm_sub_epi16(corners, origin), _mm_set1_epi32(4 << 16 | 1));
    const __m128i index = _mm_or_si128(c, _mm_slli_epi32(_mm_shuffle_epi32(c, _MM_SHUFFLE(0, 3, 2, 1)), 4));
    const unsigned i0 = _mm_extract_epi16(index, 0), i1 = _mm_extract_epi16(index, 2);
    const unsigned i2 = _mm_extract_epi16(index, 4), i3 = _mm_extract_epi16(index, 6);
    const uint16_t* lines = tiny_tables.line[style];
    const unsigned line = lines[i0] | lines[i1] | lines[i2] | lines[i3];
    uint8_t* row = &screen.pixels[_mm_extract_epi16(origin, 1)][_mm_extract_epi16(origin, 0)];
    __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(load_row(row), load_row(row + SCREEN_WIDTH)),
                                   _mm_unpacklo_epi32(load_row(row + 2 * SCREEN_WIDTH), load_row(row + 3 * SCREEN_WIDTH)));
    const __m128i ml = byte_mask(line);
    if constexpr (Fill) {
        const TinyTables& t = tiny_tables;
        const unsigned inside = (t.right[i0] ^ t.right[i1] ^ t.right[i2] ^ t.right[i3]) | t.on[i0] | t.on[i1] | t.on[i2] | t.on[i3];
        const __m128i mi = _mm_andnot_si128(ml, byte_mask(inside));
        v = _mm_or_si128(_mm_andnot_si128(mi, v), _mm_and_si128(mi, _mm_set1_epi8(static_cast<char>(paint))));
    }
    v = _mm_or_si128(_mm_andnot_si128(ml, v), _mm_and_si128(ml, ink));
    store_row(row, v);
    store_row(row + SCREEN_WIDTH, _mm_srli_si128(v, 4));
    store_row(row + 2 * SCREEN_WIDTH, _mm_srli_si128(v, 8));
    store_row(row + 3 * SCREEN_WIDTH, _mm_srli_si128(v, 12));
    return true;
}

// Packs the corners of f for screen_tiny_face.
inline __m128i packed_corners(const FaceCorners& f) {
    const auto point = [&](int i) { return static_cast<int>(static_cast<uint16_t>(f.x[i]) | static_cast<uint32_t>(f.y[i]) << 16); };
    return _mm_set_epi32(point(f.n == 4 ? 3 : 0), point(2), point(1), point(0));
}

// Unpacks the face of n = 3 or 4 corners packed so; a triangle's fourth corner is dropped.
inline FaceCorners unpacked_corners(__m128i corners, int n) {
    alignas(16) int16_t v[8] = {};  // (stored whole just below; the analyser cannot see it)
    _mm_store_si128(reinterpret_cast<__m128i*>(v), corners);
    return FaceCorners{n == 3 ? 3 : 4, {v[0], v[2], v[4], v[6]}, {v[1], v[3], v[5], v[7]}};
}
