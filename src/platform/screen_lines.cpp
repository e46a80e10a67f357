// Lines, rectangles and open polylines in the current colour, line style and write mode.
#include "platform/raster.h"
#include "platform/screen.h"

void screen_line(int x1, int y1, int x2, int y2) {
    // The 16-bit pattern starts over at the first end point with its most significant bit.
    const uint16_t pattern = screen.line_pattern;
    unsigned i = 0;
    for_each_line_pixel(x1, y1, x2, y2, [&](int x, int y) {
        if (pattern & (0x8000u >> (i & 15u))) screen_plot(x, y);
        ++i;
    });
}

void screen_rectangle(int left, int top, int right, int bottom) {
    // Every outline pixel is drawn once, so an XOR rectangle drawn twice leaves no trace.
    screen_line(left, top, right, top);
    if (bottom == top) return;
    screen_line(left, bottom, right, bottom);
    const int step = bottom > top ? 1 : -1;
    if (bottom - top == step) return;
    screen_line(left, top + step, left, bottom - step);
    if (right != left) screen_line(right, top + step, right, bottom - step);
}

void screen_draw_poly(int n, const int16_t* points) {
    for (int i = 0; i + 1 < n; ++i) {
        screen_line(points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3]);
    }
}
