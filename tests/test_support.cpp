// Helpers shared by the test suites.
#include "test_support.h"

#include <cstring>

#include "platform/screen.h"

// Turns the screen into values a test can compare, and paints repeatable content on it. Row texts
// and colour counts read through screen_get_pixel, while copying, comparing and filling work on
// the bytes of screen.pixels directly. Rectangle bounds are inclusive.
std::string screen_row(int y, int x0, int x1) {
    static const char digits[] = ".123456789abcdef";
    std::string row;
    for (int x = x0; x <= x1; ++x) row += digits[screen_get_pixel(x, y) & 15];
    return row;
}

std::vector<std::string> screen_rows(int x0, int y0, int x1, int y1) {
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) rows.push_back(screen_row(y, x0, x1));
    return rows;
}

ScreenCopy copy_screen() {
    ScreenCopy c;
    c.pixels.assign(&screen.pixels[0][0], &screen.pixels[0][0] + sizeof screen.pixels);
    return c;
}

int count_changed_pixels(const ScreenCopy& before) {
    int changed = 0;
    const unsigned char* now = &screen.pixels[0][0];
    for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != now[i];
    return changed;
}

void fill_screen_pattern() { fill_screen_pattern(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1); }

void fill_screen_pattern(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // At x = 2, y = 3 this is (14 + 9 + 6 % 5) & 15 = 24 & 15 = 8.
            screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3 + (x * y) % 5) & 15);
        }
    }
    // The loop writes past the drawing calls, so the change is announced here, once.
    screen_changed();
}

int count_color(int x0, int y0, int x1, int y1, int color) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) n += screen_get_pixel(x, y) == color;
    }
    return n;
}
