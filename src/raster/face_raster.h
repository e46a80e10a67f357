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
void screen_fill_packed_face(i32x4 corners, int n);
void screen_outline_packed_face(i32x4 corners, int n);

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
inline i32x4 byte_mask(unsigned mask) {
    i32x4 v = from_i32(static_cast<int>(mask));
    v = interleave_lo_i8(v, v);
    v = interleave_lo_i16(v, v);
    v = shuffle_i32<0, 0, 1, 1>(v);  // bytes 0-7 the low byte, 8-15 the high one
    const i32x4 bits = splat_i64(static_cast<int64_t>(0x8040201008040201ull));
    return equal_i8(and_bits(v, bits), bits);
}

inline i32x4 load_row(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return from_i32(static_cast<int>(v));
}

inline void store_row(uint8_t* p, i32x4 v) {
    const uint32_t u = static_cast<uint32_t>(lane0_i32(v));
    std::memcpy(p, &u, sizeof u);
}

}  // namespace face_raster_detail

// Returns the smallest (or largest) of each 16-bit half over the four 32-bit lanes, in
// every lane: for corners packed as x | y << 16, their box's (xmin, ymin) and (xmax, ymax).
inline i32x4 min_i16_of_lanes(i32x4 v) {
    v = min_i16(v, shuffle_i32<2, 3, 0, 1>(v));
    return min_i16(v, shuffle_i32<1, 0, 3, 2>(v));
}

inline i32x4 max_i16_of_lanes(i32x4 v) {
    v = max_i16(v, shuffle_i32<2, 3, 0, 1>(v));
    return max_i16(v, shuffle_i32<1, 0, 3, 2>(v));
}

// Returns the x (or the y) of the point x | y << 16 in the first lane.
inline int lane_x(i32x4 v) { return static_cast<int16_t>(lane_u16<0>(v)); }
inline int lane_y(i32x4 v) { return static_cast<int16_t>(lane_u16<1>(v)); }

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
[[gnu::always_inline]] inline bool screen_tiny_face(i32x4 corners, int style, i32x4 ink, uint8_t paint) {
    using namespace face_raster_detail;
    // The box: every 32-bit lane ends up holding (xmin, ymin) and (xmax, ymax).
    const i32x4 low = min_i16_of_lanes(corners), high = max_i16_of_lanes(corners);
    if (mask_of_i8(greater_i16(sub_i16(high, low), splat_i16(3))) != 0) return false;
    const i32x4 origin = min_i16(low, splat_i32((SCREEN_HEIGHT - 4) << 16 | (SCREEN_WIDTH - 4)));
    // Corner i's window pixel x + 4 y, then edge i's table index: corner i | corner i+1 << 4.
    const i32x4 c = dot_pairs_i16(sub_i16(corners, origin), splat_i32(4 << 16 | 1));
    const i32x4 index = or_bits(c, shift_left_i32(shuffle_i32<1, 2, 3, 0>(c), 4));
    const unsigned i0 = lane_u16<0>(index), i1 = lane_u16<2>(index);
    const unsigned i2 = lane_u16<4>(index), i3 = lane_u16<6>(index);
    const uint16_t* lines = tiny_tables.line[style];
    const unsigned line = lines[i0] | lines[i1] | lines[i2] | lines[i3];
    uint8_t* row = &screen.pixels[lane_u16<1>(origin)][lane_u16<0>(origin)];
    i32x4 v = interleave_lo_i64(interleave_lo_i32(load_row(row), load_row(row + SCREEN_WIDTH)),
                                interleave_lo_i32(load_row(row + 2 * SCREEN_WIDTH), load_row(row + 3 * SCREEN_WIDTH)));
    const i32x4 ml = byte_mask(line);
    if constexpr (Fill) {
        const TinyTables& t = tiny_tables;
        const unsigned inside = (t.right[i0] ^ t.right[i1] ^ t.right[i2] ^ t.right[i3]) | t.on[i0] | t.on[i1] | t.on[i2] | t.on[i3];
        const i32x4 mi = mask_off(ml, byte_mask(inside));
        v = or_bits(mask_off(mi, v), and_bits(mi, splat_i8(static_cast<char>(paint))));
    }
    v = or_bits(mask_off(ml, v), and_bits(ml, ink));
    store_row(row, v);
    store_row(row + SCREEN_WIDTH, bytes_down<4>(v));
    store_row(row + 2 * SCREEN_WIDTH, bytes_down<8>(v));
    store_row(row + 3 * SCREEN_WIDTH, bytes_down<12>(v));
    return true;
}

// Packs the corners of f for screen_tiny_face.
inline i32x4 packed_corners(const FaceCorners& f) {
    const auto point = [&](int i) { return static_cast<int>(static_cast<uint16_t>(f.x[i]) | static_cast<uint32_t>(f.y[i]) << 16); };
    const int c0 = point(0), c1 = point(1), c2 = point(2);
    return make_i32(c0, c1, c2, point(f.n == 4 ? 3 : 0));
}

// Unpacks the face of n = 3 or 4 corners packed so; a triangle's fourth corner is dropped.
inline FaceCorners unpacked_corners(i32x4 corners, int n) {
    alignas(16) int16_t v[8] = {};  // (stored whole just below; the analyser cannot see it)
    store128_aligned(v, corners);
    return FaceCorners{n == 3 ? 3 : 4, {v[0], v[2], v[4], v[6]}, {v[1], v[3], v[5], v[7]}};
}
