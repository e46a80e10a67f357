// A glyph of a Hershey font as read from its .jhf record: extent and strokes in font units.
#pragma once

#include <vector>

namespace hershey {

// Font units: x to the right and y downwards from the glyph's centre; capitals run
// from y = -12 at the top to y = 9 on the baseline.
struct Point {
    int x;
    int y;
};

// One pen-down run of points.
using Stroke = std::vector<Point>;

struct Glyph {
    int left;
    int right;
    std::vector<Stroke> strokes;
};

}  // namespace hershey
