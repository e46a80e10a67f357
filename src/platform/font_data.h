// The glyph tables of the two fonts, generated at build time by tools/fonts.
#pragma once

#include <cstdint>

// ---- Font 0: 8 x 8 bitmaps ----------------------------------------------------------

inline constexpr int BITMAP_GLYPH_SIZE = 8;

// One glyph for each byte code in the DOS character set, rows from the top; the high
// bit of a row is its leftmost pixel. Codes the console font lacks are all zero.
extern const uint8_t font_bitmap_glyphs[256][BITMAP_GLYPH_SIZE];

// ---- Font 2: the simplex Roman Hershey glyphs, put on pixels at build time ---------

// The small font holds the printable ASCII characters 32..126, in order.
inline constexpr int STROKED_FIRST_CHAR = 32;
inline constexpr int STROKED_GLYPH_COUNT = 95;

// Capitals fill rows 0 to 7 from the text's top; descenders reach two rows lower.
inline constexpr int STROKED_CAP_ROWS = 8;
inline constexpr int STROKED_ROWS = 10;

// A glyph's advance in whole pixels and its rows from the text's top down; the high
// bit of a row is its leftmost pixel, at the pen position.
struct StrokedGlyph {
    uint8_t advance;
    uint8_t rows[STROKED_ROWS];
};

extern const StrokedGlyph font_stroked_glyphs[STROKED_GLYPH_COUNT];
