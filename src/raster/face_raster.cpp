// Fast drawing of filled and outlined faces with exactly the pixels of the plain
// rasterisers: screen_fill_poly (even-odd spans, then the outline) and screen_line.
//
// Faces whose corners all lie on the screen, drawn in copy mode, take one of three
// fast paths; everything else goes to the plain rasterisers unchanged.
//
// - Within 4 x 4 or 8 x 8 pixels (nearly every face of a finely divided body): a
//   window of 16- or 64-bit masks, bit w r + c for row r and column c. A table holds,
//   for every edge between two window pixels, the pixels screen_line plots along it
//   and the two masks the fill rule needs; the face's masks are a few ORs and XORs of
//   its edges' entries, and each row of the window is written with one blend. The
//   4 x 4 path is inline in face_raster.h.
// - Larger faces: the same crossings as screen_fill_poly, as exact fractions, written
//   as whole spans, and the outline with the plain Bresenham stepping but no clipping.
//
// Why the masks give screen_fill_poly's pixels: in a row, with the crossings sorted
// c0 <= c1 <= ..., screen_fill_poly fills pixel x when c(2k) <= x <= c(2k+1) for some
// k. That holds exactly when the number of crossings left of x is odd (x lies inside
// a pair) or some crossing meets x (if a crossing equal to x has an even index it
// opens a pair that contains x). The count's parity is the XOR of the edges' "right"
// masks, the meeting the OR of their "on" masks. Pixels outside the face's box are
// never set: there every crossing lies on one side, and each row has an even number
// of them.
#include "raster/face_raster.h"

#include <algorithm>
#include <cstring>

#include "platform/raster.h"
#include "platform/screen.h"
#include "raster/face_spans.h"

namespace {

constexpr int WINDOW = 8;
// The dotted pattern of hidden edges. A line inside a window of w x w pixels has at
// most w pixels, so only the pattern's top w bits decide which of them are drawn.
constexpr uint16_t DOTTED_PATTERN = 0x7070;

// The masks of one directed edge in a window of w x w pixels, bit w r + c for row r
// and column c: the pixels screen_line plots along it, solid and dotted, and the two
// masks of the fill rule. The edge crosses rows y0 <= y < y1 (after ordering its ends
// by y) at the exact fraction x = x0 + (y - y0) (x1 - x0) / (y1 - y0), as in
// screen_fill_poly; horizontal edges cross no row.
template <int W, class Mask>
void build_edge(int x0, int y0, int x1, int y1, Mask* line, Mask& right, Mask& on) {
    // Every pixel of the edge lies in the window; the mask only says so to the analyser.
    const auto bit = [](int x, int y) { return static_cast<Mask>(Mask{1} << ((W * y + x) & (W * W - 1))); };
    unsigned n = 0;
    for_each_line_pixel(x0, y0, x1, y1, [&](int x, int y) {
        line[0] |= bit(x, y);
        if (DOTTED_PATTERN & (0x8000u >> (n & 15u))) line[1] |= bit(x, y);
        ++n;
    });
    if (y0 == y1) return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int den = y1 - y0;
    for (int y = y0; y < y1; ++y) {
        const int num = x0 * den + (y - y0) * (x1 - x0);
        for (int x = 0; x < W; ++x) {
            if (num < x * den) right |= bit(x, y);
            if (num == x * den) on |= bit(x, y);
        }
    }
}

// The masks of one directed edge in the 8 x 8 window.
struct EdgeMasks {
    uint64_t line[2];
    uint64_t right;
    uint64_t on;
};

struct MaskTables {
    EdgeMasks edges[1 << 12];  // index x0 | y0 << 3 | x1 << 6 | y1 << 9
    uint64_t bytes[256];       // byte c is 0xFF where bit c of the index is set

    MaskTables() : edges{}, bytes{} {
        for (int i = 0; i < (1 << 12); ++i) {
            EdgeMasks& e = edges[i];
            build_edge<8>(i & 7, (i >> 3) & 7, (i >> 6) & 7, (i >> 9) & 7, e.line, e.right, e.on);
        }
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 8; ++c) {
                if (b & (1 << c)) bytes[b] |= uint64_t{0xFF} << (8 * c);
            }
        }
    }
};

face_raster_detail::TinyTables build_tiny_tables() {
    face_raster_detail::TinyTables t{};
    for (int i = 0; i < 256; ++i) {
        uint16_t line[2] = {0, 0};
        build_edge<4>(i & 3, (i >> 2) & 3, (i >> 4) & 3, (i >> 6) & 3, line, t.right[i], t.on[i]);
        t.line[0][i] = line[0];
        t.line[1][i] = line[1];
    }
    return t;
}

// Derived once from the rules above; they never change.
const MaskTables tables;

// The outline masks that draw the current line pattern inside the 8 x 8 window: 0
// solid, 1 dotted, -1 when the pattern needs the general path.
int window_pattern() {
    const unsigned high = screen.line_pattern >> 8;
    if (high == 0xFF) return 0;
    if (high == (DOTTED_PATTERN >> 8)) return 1;
    return -1;
}

uint64_t repeated(uint8_t color) { return uint64_t{color} * 0x0101010101010101ull; }

struct Box {
    int xmin, xmax, ymin, ymax;
};

// Returns the box of a face packed as for screen_tiny_face; a triangle's fourth corner
// repeats its first and does not change it.
Box packed_box(i32x4 corners) {
    const i32x4 low = min_i16_of_lanes(corners), high = max_i16_of_lanes(corners);
    return Box{lane_x(low), lane_x(high), lane_y(low), lane_y(high)};
}

// A face the fast paths may draw: 3 or 4 corners, all on the screen, copy mode. Then
// no pixel of the face or its outline needs clipping.
bool fast_drawable(const FaceCorners& f) {
    if (f.n < 3 || f.n > 4 || screen.write_mode != WRITE_COPY) return false;
    for (int i = 0; i < f.n; ++i) {
        if (static_cast<unsigned>(f.x[i]) >= SCREEN_WIDTH || static_cast<unsigned>(f.y[i]) >= SCREEN_HEIGHT) {
            return false;
        }
    }
    return true;
}

// ---- Faces of up to 8 x 8 pixels -------------------------------------------------

// Fills (when asked) and outlines a face whose box is at most 8 x 8 pixels. The window
// starts at the box's left column, moved left at the screen's right edge so that its
// eight bytes stay inside the row. The fill's pixels are those where the number of
// crossings left of the centre is odd or a crossing meets the centre exactly: that
// is the set screen_fill_poly gives by pairing the sorted crossings. Outline pixels
// win over fill pixels, as the outline is drawn after the fill.
void draw_small_face(const FaceCorners& f, const Box& b, bool fill, int pattern) {
    const int wx = std::min(b.xmin, SCREEN_WIDTH - WINDOW);
    uint64_t line = 0, right = 0, on = 0;
    for (int i = 0; i < f.n; ++i) {
        const int j = i + 1 == f.n ? 0 : i + 1;
        const int index = (f.x[i] - wx) | (f.y[i] - b.ymin) << 3 | (f.x[j] - wx) << 6 | (f.y[j] - b.ymin) << 9;
        const EdgeMasks& e = tables.edges[index];
        line |= e.line[pattern];
        right ^= e.right;
        on |= e.on;
    }
    const uint64_t inside = fill ? (right | on) & ~line : 0;
    const uint64_t ink = repeated(screen.color), paint = repeated(screen.fill_color);
    uint8_t* row = &screen.pixels[b.ymin][wx];
    for (int r = 0; r <= b.ymax - b.ymin; ++r, row += SCREEN_WIDTH) {
        const unsigned lb = (line >> (WINDOW * r)) & 0xFF, ib = (inside >> (WINDOW * r)) & 0xFF;
        if ((lb | ib) == 0) continue;
        const uint64_t ml = tables.bytes[lb], mi = tables.bytes[ib];
        uint64_t v;
        std::memcpy(&v, row, sizeof v);
        v = (v & ~(ml | mi)) | (ml & ink) | (mi & paint);
        std::memcpy(row, &v, sizeof v);
    }
}

// ---- The plain rasterisers, for everything else ------------------------------------

int packed(const FaceCorners& f, int16_t* points) {
    const int n = std::clamp(f.n, 0, 4);
    for (int i = 0; i < n; ++i) {
        points[2 * i] = static_cast<int16_t>(f.x[i]);
        points[2 * i + 1] = static_cast<int16_t>(f.y[i]);
    }
    return n;
}

bool fits_window(const Box& b) { return b.xmax - b.xmin < WINDOW && b.ymax - b.ymin < WINDOW; }

// The inline path first, where it applies.
bool drawn_tiny(const FaceCorners& face, bool fill) {
    if (!fast_drawable(face)) return false;
    const int style = screen_tiny_line_style();
    if (style < 0) return false;
    const i32x4 ink = splat_i8(static_cast<char>(screen.color));
    return fill ? screen_tiny_face<true>(packed_corners(face), style, ink, screen.fill_color)
                : screen_tiny_face<false>(packed_corners(face), style, ink, screen.fill_color);
}

// Draws a face of 3 or 4 corners on the screen, in copy mode, that the inline path left:
// from the 8 x 8 masks where its box b and the line style allow, otherwise as spans and
// lines.
template <bool Fill>
void draw_packed_face(i32x4 corners, int n, const Box& b) {
    const int pattern = window_pattern();
    if (pattern >= 0 && fits_window(b)) {
        draw_small_face(unpacked_corners(corners, n), b, Fill, pattern);
        return;
    }
    if constexpr (Fill) fill_face_spans(corners, n, b.ymin, b.ymax);
    outline_face_lines(corners, n);
}

}  // namespace

const face_raster_detail::TinyTables face_raster_detail::tiny_tables = build_tiny_tables();

void screen_fill_face(const FaceCorners& face) {
    screen_changed();
    if (drawn_tiny(face, true)) return;
    if (!fast_drawable(face)) {
        int16_t points[8];
        screen_fill_poly(packed(face, points), points);
        return;
    }
    const i32x4 corners = packed_corners(face);
    draw_packed_face<true>(corners, face.n, packed_box(corners));
}

void screen_outline_face(const FaceCorners& face) {
    screen_changed();
    if (drawn_tiny(face, false)) return;
    if (!fast_drawable(face)) {
        int16_t points[10];
        const int n = packed(face, points);
        if (n == 0) return;
        points[2 * n] = points[0];
        points[2 * n + 1] = points[1];
        screen_draw_poly(n + 1, points);
        return;
    }
    const i32x4 corners = packed_corners(face);
    draw_packed_face<false>(corners, face.n, packed_box(corners));
}

void screen_fill_packed_face(i32x4 corners, int n) {
    screen_changed();
    draw_packed_face<true>(corners, n, packed_box(corners));
}

void screen_outline_packed_face(i32x4 corners, int n) {
    screen_changed();
    draw_packed_face<false>(corners, n, packed_box(corners));
}
