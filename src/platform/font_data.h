// The glyph tables of the two fonts, generated at build time by tools/fonts.
#pragma once

#include <cstdint>

// ---- Font 0: 8 x 8 bitmaps ----------------------------------------------------------

inline constexpr int BITMAP_GLYPH_SIZE = 8;

// One glyph for each byte code in the DOS character set, rows from the top; the high
// bit of a row is its leftmost pixel. Codes the console font lacks are all zero.
extern const uint8_t font_bitmap_glyphs[256][BITMAP_GLYPH_SIZE];

// ---- Font 2: simplex Roman strokes ---------------------------------------------------

// The stroked font holds the printable ASCII characters 32..126, in order.
inline constexpr int STROKED_FIRST_CHAR = 32;
inline constexpr int STROKED_GLYPH_COUNT = 95;

// A vertex in font units, x to the right and y downwards from the glyph's centre.
// Capitals run from y = -12 at the top to y = 9 on the baseline.
struct StrokePoint {
    int8_t x;
    int8_t y;
};

// A point with this x lifts the pen: the next point starts a new stroke.
inline constexpr int8_t STROKE_PEN_UP = -128;

// A glyph's horizontal extent and its run of points in font_stroked_points.
struct StrokedGlyph {
    int8_t left;
    int8_t right;
    uint16_t first;
    uint16_t count;
};

extern const StrokedGlyph font_stroked_glyphs[STROKED_GLYPH_COUNT];
extern const StrokePoint font_stroked_points[];
