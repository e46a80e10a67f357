// The screen's state, single pixels, bars and the text entry points.
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/font.h"
#include "svg/display_list.h"

// Holds the one screen state that the drawing code shares, with the basic writes into it. The
// setters reduce their arguments to the values the state allows, so drawing uses the stored
// colours and modes unchecked. Calls that may alter pixels first move the change count on, and
// coordinates are tested or cut before they index the pixel array.
ScreenState screen;

namespace {

// Keeps the low four bits, so out-of-range colours wrap: 17 becomes 1 and -1 becomes 15.
uint8_t low_nibble(int color) { return static_cast<uint8_t>(color & 15); }

bool on_screen(int x, int y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

}  // namespace

void screen_reset() {
    // The count moves on instead of returning to zero, so a count remembered from before the reset
    // does not match.
    screen_changed();
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    screen.color = 15;
    screen.fill_color = 15;
    screen.line_style = LINE_SOLID;
    screen.line_pattern = 0xFFFF;
    screen.write_mode = WRITE_COPY;
    screen.font = FONT_BITMAP;
    display_list_reset();
}

int screen_max_x() { return SCREEN_WIDTH - 1; }
int screen_max_y() { return SCREEN_HEIGHT - 1; }

uint8_t screen_get_pixel(int x, int y) { return on_screen(x, y) ? screen.pixels[y][x] : 0; }

void screen_clear() {
    screen_changed();
    display_list_reset();
    std::memset(screen.pixels, 0, sizeof screen.pixels);
}

void screen_set_color(int color) { screen.color = low_nibble(color); }
void screen_set_fill_color(int color) { screen.fill_color = low_nibble(color); }

void screen_set_line_style(int style, uint16_t pattern) {
    // Only the user pattern keeps its bits; every other style draws solid lines.
    screen.line_style = style == LINE_USER_PATTERN ? LINE_USER_PATTERN : LINE_SOLID;
    screen.line_pattern = screen.line_style == LINE_USER_PATTERN ? pattern : 0xFFFF;
}

void screen_set_write_mode(int mode) { screen.write_mode = mode == WRITE_XOR ? WRITE_XOR : WRITE_COPY; }

void screen_set_font(int font) { screen.font = font == FONT_STROKED ? FONT_STROKED : FONT_BITMAP; }

void screen_put_pixel(int x, int y, int color) {
    screen_changed();
    if (on_screen(x, y)) screen.pixels[y][x] = low_nibble(color);
}

void screen_plot(int x, int y) {
    screen_changed();
    if (!on_screen(x, y)) return;
    screen.pixels[y][x] = screen_plotted(screen.pixels[y][x]);
}

// Ordering comes before clamping, so corners may be given either way round. A bar wholly outside
// ends with crossed edges: left 700, right 710 becomes 700 and 639, giving false.
bool screen_clip_bar(int& left, int& top, int& right, int& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, SCREEN_WIDTH - 1);
    bottom = std::min(bottom, SCREEN_HEIGHT - 1);
    return left <= right && top <= bottom;
}

void screen_bar(int left, int top, int right, int bottom) {
    screen_changed();
    if (!screen_clip_bar(left, top, right, bottom)) return;
    // Both edges are inclusive: left 10, right 12 sets 3 bytes per row. The write mode plays no
    // part.
    for (int y = top; y <= bottom; ++y) std::memset(&screen.pixels[y][left], screen.fill_color, right - left + 1);
}

int screen_text_width(const char* text) { return font_text_width(screen.font, text); }
int screen_text_height(const char* text) { return font_text_height(screen.font, text); }

void screen_text(int x, int y, const char* text) {
    screen_changed();
    // Text is drawn in copy mode whatever the write mode; only its strokes are set.
    const int mode = screen.write_mode;
    // The fonts reach the mode through screen_plotted, which reads the shared state, so it is
    // switched here and restored afterwards.
    screen.write_mode = WRITE_COPY;
    font_draw_text(screen.font, x, y, text);
    screen.write_mode = mode;
}
