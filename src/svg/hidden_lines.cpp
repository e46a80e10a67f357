// Hidden-line removal: each edge against the later faces near it, found through grids.
#include "svg/hidden_lines.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>

#include "render/face.h"
#include "render/reference_render.h"
#include "render/render_state.h"
#include "ui/ui_state.h"

namespace {

// Faces by the cells of a grid that their boxes touch; a face whose box spans more
// than max_span cells is left to a coarser grid.
struct Grid {
    int left = 0, top = 0, cell = 1, cols = 1, rows = 1;
    std::vector<int32_t> start;  // per cell, its first entry in items; one more at the end
    std::vector<int32_t> items;

    // Gives the inclusive range of cells a box touches. With left 10 and cell 32, x 75 falls in
    // column 65 / 32 = 2. Clamping keeps the indices valid for a box that reaches past the grid.
    void cells_of(const int16_t box[4], int& c0, int& r0, int& c1, int& r1) const {
        c0 = std::clamp((box[0] - left) / cell, 0, cols - 1);
        c1 = std::clamp((box[2] - left) / cell, 0, cols - 1);
        r0 = std::clamp((box[1] - top) / cell, 0, rows - 1);
        r1 = std::clamp((box[3] - top) / cell, 0, rows - 1);
    }
    long span(const int16_t box[4]) const {
        int c0, r0, c1, r1;
        cells_of(box, c0, r0, c1, r1);
        return long{c1 - c0 + 1} * (r1 - r0 + 1);
    }
};

// The + 1 gives the last, partly filled cell its place: a work area from 0 to 639 with cells of 32
// has 639 / 32 + 1 = 20 columns.
Grid make_grid(const WorkArea& wa, int cell) {
    Grid g;
    g.left = wa.left;
    g.top = wa.top;
    g.cell = cell;
    g.cols = std::max(1, (wa.right - wa.left) / cell + 1);
    g.rows = std::max(1, (wa.bottom - wa.top) / cell + 1);
    return g;
}

// Fills the grid with the faces for which take(i) holds, counting first.
template <typename Take>
void fill_grid(Grid& g, const std::vector<PlotFace>& faces, Take take) {
    g.start.assign(static_cast<size_t>(g.cols) * g.rows + 1, 0);
    const auto each_cell = [&](const PlotFace& f, auto&& visit) {
        int c0, r0, c1, r1;
        g.cells_of(f.box, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * g.cols + c);
    };
    // Counts go one place to the right, so that the running sum turns them into first entries:
    // cells holding 2, 0 and 1 faces give start 0, 2, 2, 3, and cell k owns the items from
    // start[k] up to start[k + 1].
    for (size_t i = 0; i < faces.size(); ++i)
        if (take(i)) each_cell(faces[i], [&](size_t k) { ++g.start[k + 1]; });
    std::partial_sum(g.start.begin(), g.start.end(), g.start.begin());
    g.items.resize(static_cast<size_t>(g.start.back()));
    // A copy of the first entries serves as write positions, since start itself must stay intact
    // for the lookups. The second pass must accept the same faces as the first, or the items would
    // overrun their cells.
    std::vector<int32_t> fill(g.start.begin(), g.start.end() - 1);
    for (size_t i = 0; i < faces.size(); ++i)
        if (take(i)) each_cell(faces[i], [&](size_t k) { g.items[static_cast<size_t>(fill[k]++)] = static_cast<int32_t>(i); });
}

// Whole-number arithmetic in 64 bits keeps the sign and the test for zero exact, so parallel and
// collinear cases need no tolerance.
int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

struct Edge {
    int x1, y1, x2, y2;
};

// Whether the point p of the edge lies strictly inside the face (even-odd). The face's
// sides on the edge's own line hold p on the boundary, or pass it by.
bool strictly_inside(const PlotFace& f, const Edge& e, double px, double py) {
    bool inside = false;
    const int64_t rx = e.x2 - e.x1, ry = e.y2 - e.y1;
    for (int i = 0; i < f.n; ++i) {
        const int j = (i + 1) % f.n;
        const int cx = f.x[i], cy = f.y[i], dx = f.x[j], dy = f.y[j];
        // A side on the edge's own line is settled apart from the crossing count, where rounding
        // could put p on either side of it. Skipping it loses no crossing: if it spanned the
        // height of p, p would lie on it and the test above the skip would have returned.
        if (cross(cx - e.x1, cy - e.y1, rx, ry) == 0 && cross(dx - e.x1, dy - e.y1, rx, ry) == 0) {
            const double lo_x = std::min(cx, dx), hi_x = std::max(cx, dx), lo_y = std::min(cy, dy), hi_y = std::max(cy, dy);
            if (px >= lo_x - 1e-9 && px <= hi_x + 1e-9 && py >= lo_y - 1e-9 && py <= hi_y + 1e-9) return false;
            continue;
        }
        // Counts the sides crossed by a ray from p towards +x. The one-sided comparison counts a
        // corner at the height of p once for two sides that pass through it, and leaves out level
        // sides, so dy - cy is not zero below.
        if ((cy > py) != (dy > py)) {
            const double x = cx + (py - cy) * (dx - cx) / static_cast<double>(dy - cy);
            if (px < x) inside = !inside;
        }
    }
    return inside;
}

// The parameter ranges of the edge (0 at its first end, 1 at its second) inside the face.
void covered_by(const PlotFace& f, const Edge& e, std::vector<std::pair<double, double>>& out) {
    // Two ends and at most two cuts per side make 10 entries for a face of four corners;
    // plot_faces lets no larger face through.
    double ts[16];
    int count = 0;
    ts[count++] = 0.0;
    ts[count++] = 1.0;
    const int64_t rx = e.x2 - e.x1, ry = e.y2 - e.y1;
    const double rr = static_cast<double>(rx * rx + ry * ry);
    for (int i = 0; i < f.n; ++i) {
        const int j = (i + 1) % f.n;
        const int64_t acx = f.x[i] - e.x1, acy = f.y[i] - e.y1;
        const int64_t sx = f.x[j] - f.x[i], sy = f.y[j] - f.y[i];
        const int64_t denom = cross(rx, ry, sx, sy);
        if (denom != 0) {
            // Solves edge start + t r = corner + u s. For the edge (0,0)-(10,0) and the side
            // (4,-5)-(4,5), denom is 100, tn 40 and un 50, so t is 0.4 and u lies within the side.
            // Comparing un with denom keeps the range test of u free of division.
            const int64_t tn = cross(acx, acy, sx, sy), un = cross(acx, acy, rx, ry);
            const bool u_in = denom > 0 ? (un >= 0 && un <= denom) : (un <= 0 && un >= denom);
            const double t = static_cast<double>(tn) / static_cast<double>(denom);
            if (u_in && t > 0.0 && t < 1.0) ts[count++] = t;
        } else if (cross(acx, acy, rx, ry) == 0) {
            // The side runs along the edge, so both of its corners are projected onto the edge as
            // cuts.
            for (const double t : {static_cast<double>(acx * rx + acy * ry) / rr,
                                   static_cast<double>((acx + sx) * rx + (acy + sy) * ry) / rr}) {
                if (t > 0.0 && t < 1.0) ts[count++] = t;
            }
        }
    }
    std::sort(ts, ts + count);
    const size_t first = out.size();  // this face's ranges start here
    for (int k = 0; k + 1 < count; ++k) {
        if (ts[k + 1] - ts[k] < 1e-12) continue;
        const double m = 0.5 * (ts[k] + ts[k + 1]);
        if (strictly_inside(f, e, e.x1 + m * rx, e.y1 + m * ry)) {
            // Stretches that follow on within this face become one range. The check against first
            // keeps a range of an earlier face from being extended.
            if (out.size() > first && out.back().second >= ts[k] - 1e-12) out.back().second = ts[k + 1];
            else out.emplace_back(ts[k], ts[k + 1]);
        }
    }
}

bool boxes_meet(const int16_t a[4], const int16_t b[4]) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// A piece of an edge on the line a x + b y = c, from s0 to s1 along (-b, a).
struct Piece {
    int64_t a, b, c;
    double s0, s1;
    int order;
    uint8_t color;
    bool visible;
};

// Reduces the line to one form, whichever way the edge runs, so that edges shared by two faces
// compare equal. (0,0)-(4,2) gives a 2, b -4, then 1, -2 after dividing by 2; the reverse edge
// gives -1, 2 and is flipped to 1, -2. An edge of no length would make g zero.
Piece line_piece(const Edge& e, double t0, double t1, int order, uint8_t color, bool visible) {
    int64_t a = e.y2 - e.y1, b = e.x1 - e.x2;
    const int64_t g = std::gcd(std::abs(a), std::abs(b));
    a /= g;
    b /= g;
    if (a < 0 || (a == 0 && b < 0)) {
        a = -a;
        b = -b;
    }
    const auto along = [&](double t) {
        return -static_cast<double>(b) * (e.x1 + t * (e.x2 - e.x1)) + static_cast<double>(a) * (e.y1 + t * (e.y2 - e.y1));
    };
    // Flipping the signs or the run of the edge can reverse the direction of s, so the ends are
    // put in order again.
    double s0 = along(t0), s1 = along(t1);
    if (s0 > s1) std::swap(s0, s1);
    return {a, b, a * e.x1 + b * e.y1, s0, s1, order, color, visible};
}

// Splits the edges into visible and covered pieces. It keeps a reference to the faces, which must
// outlive it, and its work buffers are reused from edge to edge.
class EdgeSplitter {
public:
    EdgeSplitter(const std::vector<PlotFace>& faces, bool with_hidden) : faces_(faces), with_hidden_(with_hidden) {
        const WorkArea& wa = ui_state.work_area;
        const double area = double(wa.right - wa.left + 1) * (wa.bottom - wa.top + 1);
        // The cell area is about four times the work area per face: 640 x 400 with 1000 faces
        // gives the root of 1024, a cell of 32. The lower bound of one face avoids dividing by
        // zero.
        const int fine_cell = std::clamp(static_cast<int>(std::ceil(std::sqrt(area * 4.0 / std::max<size_t>(faces.size(), 1)))), 2, 64);
        fine_ = make_grid(wa, fine_cell);
        coarse_ = make_grid(wa, 32);
        const auto occluder = [&](size_t i) { return faces[i].order >= 0; };
        // Both fills measure the span in the fine grid, so a face that can hide others goes into
        // exactly one grid. Large faces would otherwise fill very many fine cells.
        fill_grid(fine_, faces, [&](size_t i) { return occluder(i) && fine_.span(faces[i].box) <= 64; });
        fill_grid(coarse_, faces, [&](size_t i) { return occluder(i) && fine_.span(faces[i].box) > 64; });
        stamp_.assign(faces.size(), -1);
    }

    std::vector<Piece> pieces() {
        for (size_t i = 0; i < faces_.size(); ++i) {
            const PlotFace& f = faces_[i];
            for (int k = 0; k < f.n; ++k) {
                const int j = (k + 1) % f.n;
                const Edge e{f.x[k], f.y[k], f.x[j], f.y[j]};
                // An edge of no length would divide by zero in covered_by and line_piece.
                if (e.x1 == e.x2 && e.y1 == e.y2) continue;
                split(e, f);
            }
        }
        // The result is moved out, so this is meant to be called once per splitter.
        return std::move(pieces_);
    }

private:
    void candidates_in(const Grid& g, const int16_t box[4], int order) {
        int c0, r0, c1, r1;
        g.cells_of(box, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const size_t k = static_cast<size_t>(r) * g.cols + c;
                for (int32_t p = g.start[k]; p < g.start[k + 1]; ++p) {
                    const int32_t i = g.items[static_cast<size_t>(p)];
                    // The stamp holds the number of the last edge that looked at the face, so a
                    // face found in several cells is tested once and nothing is cleared between
                    // edges. The order test leaves out the edge's own face and those drawn before
                    // it, which cannot hide it.
                    if (stamp_[static_cast<size_t>(i)] == edge_count_ || faces_[static_cast<size_t>(i)].order <= order) continue;
                    stamp_[static_cast<size_t>(i)] = edge_count_;
                    if (boxes_meet(box, faces_[static_cast<size_t>(i)].box)) near_.push_back(i);
                }
            }
        }
    }

    void split(const Edge& e, const PlotFace& f) {
        ++edge_count_;
        const int16_t box[4] = {static_cast<int16_t>(std::min(e.x1, e.x2)), static_cast<int16_t>(std::min(e.y1, e.y2)),
                                static_cast<int16_t>(std::max(e.x1, e.x2)), static_cast<int16_t>(std::max(e.y1, e.y2))};
        covered_.clear();
        if (f.order >= 0) {
            near_.clear();
            candidates_in(fine_, box, f.order);
            candidates_in(coarse_, box, f.order);
            for (const int32_t i : near_) covered_by(faces_[static_cast<size_t>(i)], e, covered_);
        } else {
            covered_.emplace_back(0.0, 1.0);  // a face turned away shows no edge of its own
        }
        // Sweeps the ranges by start, with at as the end of what is settled. Ranges 0.2-0.5 and
        // 0.4-0.7 give visible 0-0.2, hidden 0.2-0.5 and 0.5-0.7, then visible 0.7-1; without
        // with_hidden the hidden pieces are left out.
        std::sort(covered_.begin(), covered_.end());
        double at = 0.0;
        for (const auto& [t0, t1] : covered_) {
            if (t0 > at + 1e-12) pieces_.push_back(line_piece(e, at, t0, f.order, f.color, true));
            if (with_hidden_ && t1 > at + 1e-12) pieces_.push_back(line_piece(e, std::max(at, t0), t1, f.order, f.color, false));
            at = std::max(at, t1);
        }
        if (at < 1.0 - 1e-12) pieces_.push_back(line_piece(e, at, 1.0, f.order, f.color, true));
    }

    const std::vector<PlotFace>& faces_;
    bool with_hidden_;
    Grid fine_, coarse_;
    std::vector<int64_t> stamp_;
    int64_t edge_count_ = 0;
    std::vector<int32_t> near_;
    std::vector<std::pair<double, double>> covered_;
    std::vector<Piece> pieces_;
};

// Inverts the coordinates of line_piece by solving a x + b y = c together with -b x + a y = s. For
// a 1, b -2, c 0 and s 10, nn is 5 and the point is (4, 2) again.
PlotSegment segment_on(const Piece& line, double s0, double s1, uint8_t color) {
    const double nn = static_cast<double>(line.a * line.a + line.b * line.b);
    const auto at = [&](double s, double& x, double& y) {
        x = (static_cast<double>(line.c) * line.a - s * line.b) / nn;
        y = (static_cast<double>(line.c) * line.b + s * line.a) / nn;
    };
    PlotSegment seg{0, 0, 0, 0, color};
    at(s0, seg.x1, seg.y1);
    at(s1, seg.x2, seg.y2);
    return seg;
}

// The pieces of one line: each stretch visible when a visible piece covers it, with the
// pen of the latest such piece, else hidden when a hidden piece does; stretches of the
// same kind and pen that touch become one segment.
void join_line(const Piece* first, const Piece* last, HiddenLines& out) {
    struct Event {
        double s;
        bool opens;
        const Piece* piece;
    };
    std::vector<Event> events;
    for (const Piece* p = first; p != last; ++p) {
        if (p->s1 - p->s0 <= 1e-9) continue;
        events.push_back({p->s0, true, p});
        events.push_back({p->s1, false, p});
    }
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.s < y.s; });
    // Holds the order and pen of every visible piece open at this point, sorted so that the last
    // entry is the latest drawn. Equal entries can occur, so closing a piece erases one found
    // entry and not all of its value.
    std::multiset<std::pair<int, uint8_t>> seen;
    int hidden = 0;
    int kind = 0, color = -1;  // of the segment being built: 0 none, 1 visible, 2 hidden
    double from = 0;
    const auto close = [&](double s) {
        if (kind != 0 && s - from > 1e-9) (kind == 1 ? out.visible : out.hidden).push_back(segment_on(*first, from, s, static_cast<uint8_t>(color)));
    };
    for (size_t i = 0; i < events.size();) {
        const double s = events[i].s;
        size_t end = i;
        while (end < events.size() && events[end].s <= s + 1e-9) ++end;
        // The pieces that start here first, so that every piece ends after it starts.
        for (const bool opening : {true, false}) {
            for (size_t k = i; k < end; ++k) {
                if (events[k].opens != opening) continue;
                const Piece& p = *events[k].piece;
                if (!p.visible) hidden += opening ? 1 : -1;
                else if (opening) seen.insert({p.order, p.color});
                else seen.erase(seen.find({p.order, p.color}));
            }
        }
        i = end;
        // The state is read after all events of a position, so pieces 0-5 and 5-10 of one pen show
        // no change at 5 and become one segment. Visible wins over hidden where both cover. Hidden
        // stretches share the pen of the first piece and so do not break at a change of pen.
        const int now_kind = !seen.empty() ? 1 : hidden > 0 ? 2 : 0;
        const int now_color = !seen.empty() ? seen.rbegin()->second : hidden > 0 ? first->color : -1;
        if (now_kind != kind || (now_kind == 1 && now_color != color)) {
            close(s);
            kind = now_kind;
            color = now_color;
            from = s;
        }
    }
}

}  // namespace

std::vector<PlotFace> plot_faces(bool face_colors) {
    const BodyTable& table = scene_state.table;
    const WorkArea& wa = ui_state.work_area;
    std::vector<SortEntry> front;
    std::vector<PlotFace> faces;
    const auto corners_in = [&](const Body& body, const Face& face, PlotFace& out) {
        // A face is taken whole or not at all: with another corner count or a corner outside the
        // work area it is neither plotted nor able to hide others.
        if (face.corner_count < 3 || face.corner_count > 4) return false;
        out.n = face.corner_count;
        for (int i = 0; i < out.n; ++i) {
            const ScreenPoint s = body.screen_points[face.corners[i]];
            if (s.x < wa.left || s.x > wa.right || s.y < wa.top || s.y > wa.bottom) return false;
            out.x[i] = s.x;
            out.y[i] = s.y;
        }
        out.box[0] = *std::min_element(out.x, out.x + out.n);
        out.box[2] = *std::max_element(out.x, out.x + out.n);
        out.box[1] = *std::min_element(out.y, out.y + out.n);
        out.box[3] = *std::max_element(out.y, out.y + out.n);
        out.color = face_colors ? face.color : static_cast<uint8_t>(ui_state.colors.line & 15);
        return true;
    };
    for (int16_t j = 0; j < table.body_count; ++j) {
        const Body& body = table.bodies[j];
        for (int16_t k = 0; k < body.face_count; ++k) {
            PlotFace f{};
            if (face_visible(body, body.faces[k]) || !corners_in(body, body.faces[k], f)) continue;
            // Faces turned away get -1: the splitter keeps them out of its grids and treats their
            // edges as wholly hidden.
            f.order = -1;
            faces.push_back(f);
        }
    }
    front.resize(static_cast<size_t>(scene_face_count()));
    front.resize(static_cast<size_t>(list_visible_faces(front.data())));
    int order = 0;
    for (const SortEntry& e : front) {
        const Body& body = table.bodies[e.body_index];
        PlotFace f{};
        if (!corners_in(body, body.faces[e.face_index], f)) continue;
        // Numbers follow the depth list, far to near, so a higher order means drawn later. A
        // rejected face uses up no number.
        f.order = order++;
        faces.push_back(f);
    }
    return faces;
}

HiddenLines remove_hidden_lines(const std::vector<PlotFace>& faces, bool with_hidden) {
    std::vector<Piece> pieces = EdgeSplitter(faces, with_hidden).pieces();
    // Brings the pieces of one line together, whatever face they came from; s0 comes last so that
    // the first piece, whose pen the hidden stretches take, is the one that starts lowest.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) {
        return std::tie(p.a, p.b, p.c, p.s0) < std::tie(q.a, q.b, q.c, q.s0);
    });
    HiddenLines out;
    for (size_t i = 0; i < pieces.size();) {
        size_t j = i;
        while (j < pieces.size() && pieces[j].a == pieces[i].a && pieces[j].b == pieces[i].b && pieces[j].c == pieces[i].c) ++j;
        join_line(&pieces[i], &pieces[j], out);
        i = j;
    }
    return out;
}
