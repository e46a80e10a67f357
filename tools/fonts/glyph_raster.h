// Puts a Hershey glyph on the small font's pixel grid, with the rules that keep it
// readable with capitals 8 pixels high.
#pragma once

#include <array>
#include <cstdint>

#include "hershey_glyph.h"
#include "platform/font_data.h"

struct RasterGlyph {
    int advance = 0;
    // Rows from the text's top down; bit 7 is the leftmost column, at the pen position.
    std::array<uint8_t, STROKED_ROWS> rows{};
};

// The glyph of character code on pixels. Fails (see tool_support.h) when it does not
// fit the table or its separate marks cannot be kept apart.
RasterGlyph rasterise_glyph(int code, const hershey::Glyph& glyph);
