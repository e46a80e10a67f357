// Measuring and drawing text in the 8 x 8 bitmap font and the small stroked font.
#include "platform/font.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/font_data.h"
#include "platform/raster.h"
#include "platform/screen.h"

namespace {

// The stroked font is drawn at a third of its design size: capitals are 21 units
// from top to baseline, so 7 pixels.
constexpr int STROKE_SCALE = 3;
constexpr int CAP_TOP = -12;
constexpr int CAP_HEIGHT_PIXELS = 7;

size_t text_length(const char* text) { return text ? std::strlen(text) : 0; }

unsigned char byte_at(const char* text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Characters the stroked font lacks (controls and codes past 126) take the room of a
// space and draw nothing.
const StrokedGlyph* stroked_glyph(unsigned char c) {
    if (c < STROKED_FIRST_CHAR || c >= STROKED_FIRST_CHAR + STROKED_GLYPH_COUNT) return nullptr;
    return &font_stroked_glyphs[c - STROKED_FIRST_CHAR];
}

int advance_units(unsigned char c) {
    const StrokedGlyph* glyph = stroked_glyph(c);
    if (!glyph) glyph = stroked_glyph(' ');
    return glyph->right - glyph->left;
}

int stroked_units(const char* text) {
    int units = 0;
    for (size_t i = 0, n = text_length(text); i < n; ++i) units += advance_units(byte_at(text, i));
    return units;
}

// Rounding down, also for the negative values above the capitals.
int floor_div(int value, int divisor) {
    const int q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

// Font unit u covers the pixel column floor(u / 3), so a text whose strokes span units
// 0..units covers floor(units / 3) + 1 columns.
int stroked_width(const char* text) {
    const int units = stroked_units(text);
    return units == 0 ? 0 : floor_div(units, STROKE_SCALE) + 1;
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

void draw_bitmap_text(int x, int y, const char* text) {
    const bool rows_on_screen = y >= 0 && y <= SCREEN_HEIGHT - BITMAP_GLYPH_SIZE;
    for (size_t i = 0, n = text_length(text); i < n; ++i) {
        const uint8_t* rows = font_bitmap_glyphs[byte_at(text, i)];
        const int left = x + static_cast<int>(i) * BITMAP_GLYPH_SIZE;
        if (rows_on_screen && left >= 0 && left <= SCREEN_WIDTH - BITMAP_GLYPH_SIZE) {
            draw_glyph_on_screen(left, y, rows);
            continue;
        }
        for (int row = 0; row < BITMAP_GLYPH_SIZE; ++row)
            for (int col = 0; col < BITMAP_GLYPH_SIZE; ++col)
                if (rows[row] & (0x80 >> col)) screen_plot(left + col, y + row);
    }
}

using Pixel = std::pair<int, int>;  // (y, x), so that sorting goes row by row

// The pixel of a glyph point whose glyph starts origin units right of the text's left.
Pixel stroke_pixel(int x, int y, int origin, StrokePoint p) {
    return {y + floor_div(p.y - CAP_TOP + 1, STROKE_SCALE), x + floor_div(origin + p.x, STROKE_SCALE)};
}

// Calls plot(x, y) for every pixel of the glyph's strokes.
template <typename Plot>
void stroke_glyph(int x, int y, int origin, const StrokedGlyph& glyph, const Plot& plot) {
    bool pen_down = false;
    Pixel last{};
    for (int i = 0; i < glyph.count; ++i) {
        const StrokePoint p = font_stroked_points[glyph.first + i];
        if (p.x == STROKE_PEN_UP) {
            pen_down = false;
            continue;
        }
        const Pixel next = stroke_pixel(x, y, origin - glyph.left, p);
        const Pixel from = pen_down ? last : next;
        for_each_line_pixel(from.second, from.first, next.second, next.first, plot);
        last = next;
        pen_down = true;
    }
}

template <typename Plot>
void stroke_text(int x, int y, const char* text, const Plot& plot) {
    int origin = 0;
    for (size_t i = 0, n = text_length(text); i < n; ++i) {
        const unsigned char c = byte_at(text, i);
        if (const StrokedGlyph* glyph = stroked_glyph(c)) stroke_glyph(x, y, origin, *glyph, plot);
        origin += advance_units(c);
    }
}

// In XOR mode every stroke pixel is plotted once, even where strokes meet or cross, so
// that the text shows whole strokes; in copy mode a second plot changes nothing.
void draw_stroked_text(int x, int y, const char* text) {
    if (screen.write_mode == WRITE_COPY) {
        stroke_text(x, y, text, screen_plot);
        return;
    }
    std::vector<Pixel> pixels;
    stroke_text(x, y, text, [&pixels](int px, int py) { pixels.emplace_back(py, px); });
    if (pixels.empty()) return;
    // A mask over the pixels' bounding box drops the repeats; plotting it row by row
    // keeps the order of sorted (y, x) pairs.
    int top = pixels[0].first, bottom = top, left = pixels[0].second, right = left;
    for (const Pixel& p : pixels) {
        top = std::min(top, p.first);
        bottom = std::max(bottom, p.first);
        left = std::min(left, p.second);
        right = std::max(right, p.second);
    }
    const size_t width = static_cast<size_t>(right - left) + 1;
    std::vector<uint8_t> mask(width * (static_cast<size_t>(bottom - top) + 1), 0);
    for (const Pixel& p : pixels) mask[static_cast<size_t>(p.first - top) * width + static_cast<size_t>(p.second - left)] = 1;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != 0) screen_plot(left + static_cast<int>(i % width), top + static_cast<int>(i / width));
    }
}

}  // namespace

int font_text_width(int font, const char* text) {
    if (font == FONT_STROKED) return stroked_width(text);
    return static_cast<int>(text_length(text)) * BITMAP_GLYPH_SIZE;
}

// Both fonts report one height for any text: the bitmap font its cell, the stroked font
// its capitals, so that callers can centre a text on it.
int font_text_height(int font, const char*) {
    return font == FONT_STROKED ? CAP_HEIGHT_PIXELS : BITMAP_GLYPH_SIZE;
}

void font_draw_text(int font, int x, int y, const char* text) {
    if (font == FONT_STROKED) draw_stroked_text(x, y, text);
    else draw_bitmap_text(x, y, text);
}
