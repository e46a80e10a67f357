// Measuring and drawing text in the 8 x 8 bitmap font and the small stroked font.
#include "platform/font.h"

#include <cstring>

#include "platform/font_data.h"
#include "platform/screen.h"

namespace {

size_t text_length(const char* text) { return text ? std::strlen(text) : 0; }

unsigned char byte_at(const char* text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Characters the small font lacks (controls and codes past 126) take the room of a
// space and draw nothing.
const StrokedGlyph* stroked_glyph(unsigned char c) {
    if (c < STROKED_FIRST_CHAR || c >= STROKED_FIRST_CHAR + STROKED_GLYPH_COUNT) return nullptr;
    return &font_stroked_glyphs[c - STROKED_FIRST_CHAR];
}

int stroked_advance(unsigned char c) {
    const StrokedGlyph* glyph = stroked_glyph(c);
    return (glyph ? glyph : stroked_glyph(' '))->advance;
}

// The sum of the characters' whole-pixel advances, so that the width of a text is the
// width of its first part plus that of the rest, and the last character of a text
// drawn at x stands at x + width(text) - width(last).
int stroked_width(const char* text) {
    int width = 0;
    for (size_t i = 0, n = text_length(text); i < n; ++i) width += stroked_advance(byte_at(text, i));
    return width;
}

// ---- Drawing ----------------------------------------------------------------------

// The pixels screen_plot would set for a glyph whose whole cell lies on the screen,
// without its clipping, one call for the glyph.
void draw_glyph_on_screen(int left, int top, const uint8_t* rows) {
    screen_changed();
    for (int row = 0; row < BITMAP_GLYPH_SIZE; ++row) {
        uint8_t* p = &screen.pixels[top + row][left];
        for (int col = 0; col < BITMAP_GLYPH_SIZE; ++col) {
            if (rows[row] & (0x80 >> col)) p[col] = screen_plotted(p[col]);
        }
    }
}

// The rows of a glyph (eight columns each, the leftmost in the top bit) at (left, top),
// pixel by pixel and clipped to the screen. No two glyphs of a text share a pixel, so
// XOR mode flips each pixel once.
void plot_glyph_rows(int left, int top, const uint8_t* rows, int row_count) {
    for (int row = 0; row < row_count; ++row) {
        const uint8_t bits = rows[row];
        for (int col = 0; bits != 0 && col < 8; ++col)
            if (bits & (0x80 >> col)) screen_plot(left + col, top + row);
    }
}

void draw_bitmap_text(int x, int y, const char* text) {
    const bool rows_on_screen = y >= 0 && y <= SCREEN_HEIGHT - BITMAP_GLYPH_SIZE;
    for (size_t i = 0, n = text_length(text); i < n; ++i) {
        const uint8_t* rows = font_bitmap_glyphs[byte_at(text, i)];
        const int left = x + static_cast<int>(i) * BITMAP_GLYPH_SIZE;
        if (rows_on_screen && left >= 0 && left <= SCREEN_WIDTH - BITMAP_GLYPH_SIZE) {
            draw_glyph_on_screen(left, y, rows);
            continue;
        }
        plot_glyph_rows(left, y, rows, BITMAP_GLYPH_SIZE);
    }
}

void draw_stroked_text(int x, int y, const char* text) {
    int left = x;
    for (size_t i = 0, n = text_length(text); i < n; ++i) {
        const unsigned char c = byte_at(text, i);
        if (const StrokedGlyph* glyph = stroked_glyph(c)) plot_glyph_rows(left, y, glyph->rows, STROKED_ROWS);
        left += stroked_advance(c);
    }
}

}  // namespace

int font_text_width(int font, const char* text) {
    if (font == FONT_STROKED) return stroked_width(text);
    return static_cast<int>(text_length(text)) * BITMAP_GLYPH_SIZE;
}

// Both fonts report one height for any text: the bitmap font its cell, the small font
// the rows its capitals fill, so that callers can centre a text on it.
int font_text_height(int font, const char*) {
    return font == FONT_STROKED ? STROKED_CAP_ROWS : BITMAP_GLYPH_SIZE;
}

void font_draw_text(int font, int x, int y, const char* text) {
    if (font == FONT_STROKED) draw_stroked_text(x, y, text);
    else draw_bitmap_text(x, y, text);
}
