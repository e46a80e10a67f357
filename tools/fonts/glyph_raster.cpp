// The rasterisation of one Hershey glyph for the small font. Everything is computed in
// integers, so that every build on every machine gives the same pixels.
#include "glyph_raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tool_support.h"

namespace {

using hershey::Glyph;
using hershey::Point;
using hershey::Stroke;
using Wide = __int128;

// Rows: capitals span 21 font units from y = -12 to the baseline at 9, rows 0 to 7.
constexpr int ROW_UNITS = 3;
constexpr int CAP_TOP = -12;
// Columns: 4 font units each, a little narrower than the rows, and at most 5 columns
// of ink, so that with the blank column after it the widest advance is 6 pixels:
// thirty of the widest characters then fit the 190-pixel entry field.
constexpr int COLUMN_UNITS = 4;
constexpr int MAX_INK_SPAN = 4;
// The digits are narrower than the round capitals in the design (a 0 is 14 units
// wide, an O 16); one column less keeps a 0 apart from an O.
constexpr int DIGIT_INK_SPAN = 3;
// Marks at least this far apart in the design (a pixel row) are kept apart on pixels.
constexpr int MARK_GAP_UNITS = ROW_UNITS;
// A mark no larger than this in both directions is a dot and becomes one pixel.
constexpr int DOT_UNITS = 2;
// A pixel is ink when a round pen of 0.45 pixels' radius moved along the stroke covers
// half of it, measured on 6 x 6 points of the pixel.
constexpr int SUBSAMPLES = 6;
constexpr int PEN_RADIUS_SQUARED_PER_10000 = 2025;
constexpr int COVERED_SUBSAMPLES = SUBSAMPLES * SUBSAMPLES / 2;
// The stroke's centre line is followed in this many steps per segment.
constexpr int PATH_STEPS = 32;

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

int64_t floor_div(int64_t value, int64_t divisor) {
    const int64_t q = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

// The nearest whole number to value / divisor, halves rounded up.
int round_div(int64_t value, int64_t divisor) { return static_cast<int>(floor_div(2 * value + divisor, 2 * divisor)); }

// Glyph coordinates on the pixel grid, in fixed point: a pixel is `scale` steps wide.
// Column = (x - xmin) * ink_span / span, row = (y - ytop) * row_num / row_den.
struct Grid {
    int xmin = 0;
    int span = 0;      // the ink's width in font units
    int ink_span = 0;  // the ink's width in pixels: columns 0 to ink_span
    int ytop = CAP_TOP;
    int row_num = 1;
    int row_den = ROW_UNITS;
    int64_t scale = 12 * ROW_UNITS;

    int64_t x(int fx) const { return span == 0 ? 0 : int64_t{fx - xmin} * ink_span * 12 * row_den; }
    int64_t y(int fy) const { return int64_t{fy - ytop} * row_num * 12 * std::max(span, 1); }
};

// Rows: the capitals' top is row 0. A glyph that reaches higher (brackets, the bar,
// the slashes) is squeezed from its own top down to where its bottom falls anyway, so
// that no text draws above the y it is drawn at.
void fit_rows(Grid& grid, int ymin, int ymax) {
    if (ymin >= CAP_TOP) return;
    grid.ytop = ymin;
    if (ymax > CAP_TOP) {
        grid.row_num = ymax - CAP_TOP;
        grid.row_den = ROW_UNITS * (ymax - ymin);
    }
}

bool is_dot(const Stroke& stroke) {
    auto [xl, xh] = std::minmax_element(stroke.begin(), stroke.end(), [](Point a, Point b) { return a.x < b.x; });
    auto [yl, yh] = std::minmax_element(stroke.begin(), stroke.end(), [](Point a, Point b) { return a.y < b.y; });
    return xh->x - xl->x <= DOT_UNITS && yh->y - yl->y <= DOT_UNITS;
}

Grid make_grid(int code, const Glyph& glyph) {
    Grid grid;
    const Point first = glyph.strokes.front().front();
    int xmax = first.x, ymin = first.y, ymax = first.y;
    grid.xmin = first.x;
    for (const Stroke& stroke : glyph.strokes) {
        for (const Point& p : stroke) {
            grid.xmin = std::min(grid.xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
    }
    grid.span = xmax - grid.xmin;
    // A glyph no wider than a dot (a comma, an apostrophe) takes one column.
    const int cap = (code >= '0' && code <= '9') ? DIGIT_INK_SPAN : MAX_INK_SPAN;
    grid.ink_span = grid.span <= DOT_UNITS ? 0 : std::min(cap, round_div(grid.span, COLUMN_UNITS));
    fit_rows(grid, ymin, ymax);
    grid.scale = int64_t{12} * std::max(grid.span, 1) * grid.row_den;
    return grid;
}

// A dot is the one pixel at the middle of its extent.
Pixel dot_pixel(const Grid& grid, const Stroke& stroke) {
    int xl = stroke[0].x, xh = xl, yl = stroke[0].y, yh = yl;
    for (const Point& p : stroke) {
        xl = std::min(xl, p.x), xh = std::max(xh, p.x), yl = std::min(yl, p.y), yh = std::max(yh, p.y);
    }
    const int x = round_div(grid.x(xl) + grid.x(xh), 2 * grid.scale);
    return {std::clamp(x, 0, grid.ink_span), round_div(grid.y(yl) + grid.y(yh), 2 * grid.scale)};
}

struct FixedPoint {
    int64_t x;
    int64_t y;
};

std::vector<FixedPoint> fixed_points(const Grid& grid, const Stroke& stroke) {
    std::vector<FixedPoint> points;
    for (const Point& p : stroke) points.push_back({grid.x(p.x), grid.y(p.y)});
    if (points.size() == 1) points.push_back(points[0]);
    return points;
}

// Whether q lies within the pen's radius of the segment a-b.
bool near_segment(const Grid& grid, FixedPoint q, FixedPoint a, FixedPoint b) {
    const Wide limit = Wide{PEN_RADIUS_SQUARED_PER_10000} * grid.scale * grid.scale;
    const Wide dx = b.x - a.x, dy = b.y - a.y, wx = q.x - a.x, wy = q.y - a.y;
    const Wide length2 = dx * dx + dy * dy, dot = wx * dx + wy * dy;
    if (length2 == 0 || dot <= 0) return 10000 * (wx * wx + wy * wy) <= limit;
    if (dot >= length2) {
        const Wide ex = q.x - b.x, ey = q.y - b.y;
        return 10000 * (ex * ex + ey * ey) <= limit;
    }
    return 10000 * ((wx * wx + wy * wy) * length2 - dot * dot) <= limit * length2;
}

bool covered(const Grid& grid, Pixel pixel, const std::vector<FixedPoint>& points) {
    int count = 0;
    for (int i = 0; i < SUBSAMPLES; ++i) {
        for (int j = 0; j < SUBSAMPLES; ++j) {
            // Sample (i, j) sits at pixel - 1/2 + (i + 1/2) / 6, that is (2i - 5) / 12 off the centre.
            const FixedPoint q{pixel.first * grid.scale + (2 * i + 1 - SUBSAMPLES) * (grid.scale / 12),
                               pixel.second * grid.scale + (2 * j + 1 - SUBSAMPLES) * (grid.scale / 12)};
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                if (near_segment(grid, q, points[k], points[k + 1])) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count >= COVERED_SUBSAMPLES;
}

// The pixels the stroke's centre line passes through, in order, without repeats.
std::vector<Pixel> centre_path(const Grid& grid, const std::vector<FixedPoint>& points) {
    std::vector<Pixel> path;
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const FixedPoint a = points[k], b = points[k + 1];
        for (int step = 0; step <= PATH_STEPS; ++step) {
            const Pixel p{round_div(a.x * PATH_STEPS + (b.x - a.x) * step, grid.scale * PATH_STEPS),
                          round_div(a.y * PATH_STEPS + (b.y - a.y) * step, grid.scale * PATH_STEPS)};
            if (path.empty() || path.back() != p) path.push_back(p);
        }
    }
    return path;
}

bool adjacent(Pixel a, Pixel b) { return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second)) <= 1; }

// The number of 8-connected groups that the set's pixels around p form; p is a
// "simple" pixel, one whose removal leaves the set's connections as they are, when
// there is exactly one.
int neighbour_groups(const PixelSet& set, Pixel p) {
    std::vector<Pixel> around;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && set.count({p.first + dx, p.second + dy})) around.push_back({p.first + dx, p.second + dy});
    std::vector<int> group(around.size(), -1);
    int groups = 0;
    for (size_t i = 0; i < around.size(); ++i) {
        if (group[i] >= 0) continue;
        std::vector<size_t> todo{i};
        group[i] = groups;
        while (!todo.empty()) {
            const size_t k = todo.back();
            todo.pop_back();
            for (size_t j = 0; j < around.size(); ++j) {
                if (group[j] < 0 && adjacent(around[k], around[j])) group[j] = groups, todo.push_back(j);
            }
        }
        ++groups;
    }
    return groups;
}

// A stroke's pixels: those the pen covers by half, joined up where the coverage alone
// would break the stroke (thin slants, the tip of a V) by the pixels of its centre
// line; of those, the ones that connect nothing are dropped again.
PixelSet stroke_pixels(const Grid& grid, const Stroke& stroke) {
    if (is_dot(stroke)) return {dot_pixel(grid, stroke)};
    const std::vector<FixedPoint> points = fixed_points(grid, stroke);
    const std::vector<Pixel> path = centre_path(grid, points);
    PixelSet ink, joins;
    for (const Pixel& p : path) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel q{p.first + dx, p.second + dy};
                if (covered(grid, q, points)) ink.insert(q);
            }
        }
    }
    for (const Pixel& p : path) {
        if (!ink.count(p) && p != path.front() && p != path.back()) joins.insert(p);
        ink.insert(p);
    }
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (const Pixel& p : joins) {
            if (ink.count(p) && neighbour_groups(ink, p) == 1) ink.erase(p), dropped = true;
        }
    }
    return ink;
}

int orientation(Point a, Point b, Point c) {
    const int cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (cross > 0) - (cross < 0);
}

bool on_segment(Point a, Point b, Point p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

bool segments_meet(Point a, Point b, Point c, Point d) {
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && on_segment(a, b, c)) || (o2 == 0 && on_segment(a, b, d)) || (o3 == 0 && on_segment(c, d, a)) ||
           (o4 == 0 && on_segment(c, d, b));
}

bool strokes_meet(const Stroke& s, const Stroke& t) {
    for (size_t i = 0; i < s.size(); ++i) {
        for (size_t j = 0; j < t.size(); ++j) {
            const Point a = s[i], b = s[std::min(i + 1, s.size() - 1)];
            const Point c = t[j], d = t[std::min(j + 1, t.size() - 1)];
            if (segments_meet(a, b, c, d)) return true;
        }
    }
    return false;
}

// The glyph's marks: its strokes grouped where they meet in the design, so that the
// dot of an i is one mark and its stem another.
std::vector<std::vector<size_t>> design_marks(const Glyph& glyph) {
    const size_t n = glyph.strokes.size();
    std::vector<size_t> mark(n);
    for (size_t i = 0; i < n; ++i) mark[i] = i;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (!strokes_meet(glyph.strokes[i], glyph.strokes[j])) continue;
            const size_t from = mark[j], to = mark[i];
            for (size_t& m : mark) m = m == from ? to : m;
        }
    }
    std::vector<std::vector<size_t>> marks;
    for (size_t i = 0; i < n; ++i) {
        if (mark[i] != i) continue;
        marks.emplace_back();
        for (size_t j = 0; j < n; ++j)
            if (mark[j] == i) marks.back().push_back(j);
    }
    return marks;
}

bool sets_touch(const PixelSet& a, const PixelSet& b) {
    for (const Pixel& p : a)
        for (const Pixel& q : b)
            if (adjacent(p, q)) return true;
    return false;
}

// Whether p is at least MARK_GAP_UNITS from the segment a-b (squared distances in font units).
bool far_from_segment(Point p, Point a, Point b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const int64_t length2 = dx * dx + dy * dy, dot = wx * dx + wy * dy;
    const int64_t gap2 = int64_t{MARK_GAP_UNITS} * MARK_GAP_UNITS;
    if (length2 == 0 || dot <= 0) return wx * wx + wy * wy >= gap2;
    if (dot >= length2) return (p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y) >= gap2;
    return (wx * wx + wy * wy) * length2 - dot * dot >= gap2 * length2;
}

// Whether two strokes that do not meet are a pixel row or more apart in the design:
// then they are marks a reader tells apart, like the dot of an i and its stem, and
// not the crossbar of an A that stops just short of the legs.
bool strokes_far_apart(const Stroke& s, const Stroke& t) {
    const auto each_point_far = [](const Stroke& from, const Stroke& to) {
        for (const Point& p : from)
            for (size_t j = 0; j < to.size(); ++j)
                if (!far_from_segment(p, to[j], to[std::min(j + 1, to.size() - 1)])) return false;
        return true;
    };
    return each_point_far(s, t) && each_point_far(t, s);
}

bool marks_far_apart(const Glyph& glyph, const std::vector<size_t>& a, const std::vector<size_t>& b) {
    for (size_t i : a)
        for (size_t j : b)
            if (!strokes_far_apart(glyph.strokes[i], glyph.strokes[j])) return false;
    return true;
}

// Removes from `from` the pixels next to `other`; those that hold `from` together go
// only when keep_connected is false.
void trim_next_to(PixelSet& from, const PixelSet& other, bool keep_connected) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const Pixel& p : from) {
            if (!sets_touch({p}, other) || (keep_connected && neighbour_groups(from, p) > 1)) continue;
            from.erase(p);
            trimmed = true;
            break;
        }
    }
}

// Marks well apart in the design stay apart on the screen: where two would touch, the
// larger gives up its pixels next to the smaller as long as it stays in one piece (the
// stem of a ! ends a row earlier), and then the smaller its pixels next to the larger.
void keep_marks_apart(const Glyph& glyph, const std::vector<std::vector<size_t>>& strokes,
                      std::vector<PixelSet>& marks, int code) {
    for (size_t i = 0; i < marks.size(); ++i) {
        for (size_t j = i + 1; j < marks.size(); ++j) {
            if (!sets_touch(marks[i], marks[j]) || !marks_far_apart(glyph, strokes[i], strokes[j])) continue;
            const bool first_larger = marks[i].size() >= marks[j].size();
            PixelSet& larger = first_larger ? marks[i] : marks[j];
            PixelSet& smaller = first_larger ? marks[j] : marks[i];
            trim_next_to(larger, smaller, true);
            if (sets_touch(larger, smaller)) trim_next_to(smaller, larger, false);
            if (smaller.empty() || sets_touch(larger, smaller))
                fail("the separate marks of character " + std::to_string(code) + " cannot be kept apart");
        }
    }
}

}  // namespace

RasterGlyph rasterise_glyph(int code, const Glyph& glyph) {
    RasterGlyph raster;
    if (glyph.strokes.empty()) {
        raster.advance = round_div(glyph.right - glyph.left, COLUMN_UNITS);
        return raster;
    }
    const Grid grid = make_grid(code, glyph);
    const std::vector<std::vector<size_t>> strokes_of_marks = design_marks(glyph);
    std::vector<PixelSet> marks;
    for (const std::vector<size_t>& strokes : strokes_of_marks) {
        marks.emplace_back();
        for (size_t s : strokes) marks.back().merge(stroke_pixels(grid, glyph.strokes[s]));
    }
    keep_marks_apart(glyph, strokes_of_marks, marks, code);
    for (const PixelSet& mark : marks) {
        for (const auto& [x, y] : mark) {
            // Ink right of the glyph's own columns would run into the next character.
            if (x < 0 || x > grid.ink_span || y < 0 || y >= STROKED_ROWS)
                fail("character " + std::to_string(code) + " reaches outside the glyph cell");
            raster.rows[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
        }
    }
    // One blank column after the ink keeps the characters of a text apart.
    raster.advance = grid.ink_span + 2;
    return raster;
}
