// Nearest-first ordering of segments, through a grid of their ends.
#include "svg/plot_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Chains loose segments into pen paths: a grid of their ends is asked for the unused end closest
// to the pen, that segment is marked used, and the pen moves to its other end. A segment stays
// available until it is marked, so each query needs its mark before the next one. The travel
// functions measure the pen-up distance of an order without changing it.
constexpr double CELL = 8.0;
constexpr double JOIN = 1e-6;  // ends this close are one point

class EndGrid {
public:
    EndGrid(const std::vector<PlotSegment>& segs) : segs_(segs) {
        // Starting from 0 to 1 gives an empty list one cell instead of none.
        double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
        for (const PlotSegment& s : segs) {
            x0 = std::min({x0, s.x1, s.x2});
            y0 = std::min({y0, s.y1, s.y2});
            x1 = std::max({x1, s.x1, s.x2});
            y1 = std::max({y1, s.y1, s.y2});
        }
        ox_ = x0;
        oy_ = y0;
        // The extra cell takes the far edge: a width of 16 gives 3 columns, and an end at offset
        // 16 falls in column 2.
        cols_ = static_cast<int>((x1 - x0) / CELL) + 1;
        rows_ = static_cast<int>((y1 - y0) / CELL) + 1;
        cells_.resize(static_cast<size_t>(cols_) * rows_);
        for (size_t i = 0; i < segs.size(); ++i) {
            cells_[cell_of(segs[i].x1, segs[i].y1)].push_back(static_cast<int>(2 * i));
            cells_[cell_of(segs[i].x2, segs[i].y2)].push_back(static_cast<int>(2 * i + 1));
        }
        used_.assign(segs.size(), false);
    }

    // The unused end nearest (x, y): 2 i for segment i's first end, 2 i + 1 for its second.
    int nearest(double x, double y) {
        const int cx = col(x), cy = row(y);
        int best = -1;
        double best_d = std::numeric_limits<double>::infinity();
        for (int r = 0; r <= std::max(cols_, rows_); ++r) {
            // Cells in ring r are at least (r - 1) * 8 from the pen, so with a best distance of 10
            // rings 0 to 2 are searched and ring 3, at least 16 away, ends the search.
            if (best >= 0 && (r - 1) * CELL > std::sqrt(best_d)) break;
            for (int gy = cy - r; gy <= cy + r; ++gy) {
                for (int gx = cx - r; gx <= cx + r; ++gx) {
                    if (std::max(std::abs(gx - cx), std::abs(gy - cy)) != r || gx < 0 || gy < 0 || gx >= cols_ || gy >= rows_) continue;
                    std::vector<int>& cell = cells_[static_cast<size_t>(gy) * cols_ + gx];
                    // Used ends are dropped only when a search reaches their cell, so marking a
                    // segment needs no lookup.
                    std::erase_if(cell, [&](int end) { return used_[static_cast<size_t>(end / 2)]; });
                    for (const int end : cell) {
                        const double d = distance2(end, x, y);
                        if (d < best_d) {
                            best_d = d;
                            best = end;
                        }
                    }
                }
            }
        }
        return best;
    }
    void use(int end) { used_[static_cast<size_t>(end / 2)] = true; }

private:
    int col(double x) const { return std::clamp(static_cast<int>((x - ox_) / CELL), 0, cols_ - 1); }
    int row(double y) const { return std::clamp(static_cast<int>((y - oy_) / CELL), 0, rows_ - 1); }
    size_t cell_of(double x, double y) const { return static_cast<size_t>(row(y)) * cols_ + col(x); }
    double distance2(int end, double x, double y) const {
        const PlotSegment& s = segs_[static_cast<size_t>(end / 2)];
        const double ex = end % 2 ? s.x2 : s.x1, ey = end % 2 ? s.y2 : s.y1;
        return (ex - x) * (ex - x) + (ey - y) * (ey - y);
    }

    // Held by reference, so the list must outlive the grid and keep its order, which the end
    // numbers index.
    const std::vector<PlotSegment>& segs_;
    double ox_, oy_;
    int cols_, rows_;
    std::vector<std::vector<int>> cells_;
    std::vector<bool> used_;
};

double hop(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

std::vector<PlotPath> order_paths(const std::vector<PlotSegment>& segments, double x, double y) {
    std::vector<PlotPath> paths;
    EndGrid grid(segments);
    for (size_t n = 0; n < segments.size(); ++n) {
        const int end = grid.nearest(x, y);
        grid.use(end);
        PlotSegment s = segments[static_cast<size_t>(end / 2)];
        if (end % 2) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
        // A change of colour starts a new path even where the ends meet, so a path has one pen.
        const bool joins = !paths.empty() && hop(x, y, s.x1, s.y1) < JOIN && paths.back().back().color == s.color;
        if (!joins) paths.emplace_back();
        paths.back().push_back(s);
        x = s.x2;
        y = s.y2;
    }
    return paths;
}

double travel_of(const std::vector<PlotPath>& paths, double x, double y) {
    double total = 0;
    for (const PlotPath& p : paths) {
        // Only the gaps between paths count; the joins inside a path are taken as zero.
        total += hop(x, y, p.front().x1, p.front().y1);
        x = p.back().x2;
        y = p.back().y2;
    }
    return total;
}

double travel_of(const std::vector<PlotSegment>& segments, double x, double y) {
    double total = 0;
    for (const PlotSegment& s : segments) {
        total += hop(x, y, s.x1, s.y1);
        x = s.x2;
        y = s.y2;
    }
    return total;
}
