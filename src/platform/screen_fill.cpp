// Filled polygons: the interior in the fill colour, then the outline.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/screen.h"

namespace {

constexpr int MAX_FILL_CORNERS = 64;

int64_t floor_div(int64_t num, int64_t den) {
    int64_t q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
    return q;
}

int64_t ceil_div(int64_t num, int64_t den) { return -floor_div(-num, den); }

void fill_span(int y, int64_t x_from, int64_t x_to) {
    x_from = std::max<int64_t>(x_from, 0);
    x_to = std::min<int64_t>(x_to, SCREEN_WIDTH - 1);
    if (x_from > x_to) return;
    std::memset(&screen.pixels[y][x_from], screen.fill_color, static_cast<size_t>(x_to - x_from + 1));
}

// Even-odd fill of the pixels whose centres lie inside the closed polygon. Each edge
// counts for rows from its upper end up to, not including, its lower end; the spans
// run from the first whole pixel right of one crossing to the last left of the next.
void fill_interior(int n, const int16_t* p) {
    int ymin = p[1], ymax = p[1];
    for (int i = 1; i < n; ++i) {
        ymin = std::min<int>(ymin, p[2 * i + 1]);
        ymax = std::max<int>(ymax, p[2 * i + 1]);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, SCREEN_HEIGHT - 1);
    struct Crossing { int64_t num, den; };
    Crossing xs[MAX_FILL_CORNERS];
    for (int y = ymin; y <= ymax; ++y) {
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            int x0 = p[2 * i], y0 = p[2 * i + 1], x1 = p[2 * j], y1 = p[2 * j + 1];
            if (y0 == y1) continue;
            if (y0 > y1) { std::swap(x0, x1); std::swap(y0, y1); }
            if (y < y0 || y >= y1) continue;
            // x = x0 + (y - y0) (x1 - x0) / (y1 - y0), kept as an exact fraction.
            xs[count++] = {int64_t{x0} * (y1 - y0) + int64_t{y - y0} * (x1 - x0), int64_t{y1 - y0}};
        }
        std::sort(xs, xs + count, [](const Crossing& a, const Crossing& b) {
            return a.num * b.den < b.num * a.den;
        });
        for (int k = 0; k + 1 < count; k += 2) {
            fill_span(y, ceil_div(xs[k].num, xs[k].den), floor_div(xs[k + 1].num, xs[k + 1].den));
        }
    }
}

}  // namespace

void screen_fill_poly(int n, const int16_t* points) {
    screen_changed();
    if (n <= 0) return;
    n = std::min(n, MAX_FILL_CORNERS);
    if (n >= 3) fill_interior(n, points);
    int16_t closed[2 * (MAX_FILL_CORNERS + 1)];
    std::memcpy(closed, points, sizeof(int16_t) * 2 * n);
    closed[2 * n] = points[0];
    closed[2 * n + 1] = points[1];
    screen_draw_poly(n + 1, closed);
}
