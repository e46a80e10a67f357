// The 640 x 480 screen of palette indices and its drawing state: the primitives the
// graphics layer is built on, with the semantics of the old graphics library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/draw_modes.h"

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;


// Everything the screen remembers between calls. Colours are kept as 0..15.
struct ScreenState {
    uint8_t pixels[SCREEN_HEIGHT][SCREEN_WIDTH];
    uint8_t color;        // lines, rectangle and polygon outlines, text
    uint8_t fill_color;   // bars and polygon interiors
    int line_style;       // LINE_SOLID or LINE_USER_PATTERN
    uint16_t line_pattern;
    int write_mode;       // WRITE_COPY or WRITE_XOR
    int font;             // FONT_BITMAP or FONT_STROKED
    // Moves on with every call that may draw (but screen_tiny_face, see there): while
    // it stands still, the pixels do. Code that writes pixels itself calls
    // screen_changed().
    uint32_t changes;
};

extern ScreenState screen;

inline void screen_changed() { ++screen.changes; }

// Back to the state right after entering graphics mode: all black, colour 15,
// solid lines, copy mode, bitmap font.
void screen_reset();

int screen_max_x();
int screen_max_y();
uint8_t screen_get_pixel(int x, int y);  // 0 outside the screen

void screen_clear();
void screen_set_color(int color);
void screen_set_fill_color(int color);
void screen_set_line_style(int style, uint16_t pattern);
void screen_set_write_mode(int mode);
void screen_set_font(int font);

void screen_put_pixel(int x, int y, int color);
void screen_line(int x1, int y1, int x2, int y2);
void screen_rectangle(int left, int top, int right, int bottom);
// Orders a bar's corners and cuts it to the screen; false when nothing of it is left.
bool screen_clip_bar(int& left, int& top, int& right, int& bottom);
void screen_bar(int left, int top, int right, int bottom);
void screen_fill_poly(int n, const int16_t* points);  // points: x0, y0, x1, y1, ...
void screen_draw_poly(int n, const int16_t* points);

int screen_text_width(const char* text);
int screen_text_height(const char* text);
void screen_text(int x, int y, const char* text);

// Saved images: a 4-byte header (width, height as little-endian 16-bit numbers)
// followed by rows of packed pixels, two per byte, high nibble first.
unsigned screen_image_size(int left, int top, int right, int bottom);
// Saves the rectangle into buf, which holds capacity bytes; a rectangle that does
// not fit is cut to the rows that do, so the buffer is never overrun.
void screen_get_image(int left, int top, int right, int bottom, void* buf, size_t capacity);
void screen_put_image(int x, int y, const void* buf, size_t capacity, int operation);

// Helpers for the primitives and the fonts: one pixel in the current colour and
// write mode, clipped to the screen.
void screen_plot(int x, int y);

// What screen_plot leaves in a pixel that held old.
inline uint8_t screen_plotted(uint8_t old) {
    return screen.write_mode == WRITE_XOR ? static_cast<uint8_t>(old ^ screen.color) : screen.color;
}
