// Exact spans and lines for faces on the screen in copy mode, written as whole runs.
//
// Lines. screen_line steps from (x1, y1) with the error err = (j + 1) a - (i + 1) b after
// i steps along x and j along y (a = |dx|, b = |dy|), stepping x when 2 err >= -b and y
// when 2 err <= a. When a >= b that steps x every time, and the pixel after i steps
// lies on row j = floor((2 i b + a) / (2 a)): the y step into row j + 1 happens exactly
// when 2 (i + 1) b >= (2 j + 1) a. Row j therefore holds the steps
// ceil((2 j - 1) a / (2 b)) .. ceil((2 j + 1) a / (2 b)) - 1, one run. When b > a every
// step moves y and the pixel of row j lies in column floor((2 j a + b) / (2 b)). A
// single solid line that is nearly level is drawn from these runs; the other solid
// lines pixel by pixel from the two formulas for a pixel's row or column, four pixels
// at a time; the edges of a solid outline side by side, stepping from pixel to pixel
// as the formulas say; patterned ones, whose pixels count along the line, with the
// plain stepping.
//
// Spans. The crossings of screen_fill_poly, kept as exact fractions, with their ceil and
// floor found by a multiplication that is exact for numbers of the screen's size.
#include "platform/face_spans.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/raster.h"
#include "platform/screen.h"

namespace {

// floor(num / den) for 0 <= num < 2^20 and 1 <= den < 2^11, as (num m) >> 40 with
// m = floor(2^40 / den) + 1. The product overshoots num / den by less than
// num / 2^40 < 2^-20, and a fraction of denominator den below the next integer is at
// least 1 / den > 2^-11 away from it, so the floor is exact. On the screen every
// numerator below stays under 640 * 960 + 960 < 2^20 and every denominator under 1280.
struct Reciprocals {
    uint64_t m[1 << 11];
    Reciprocals() : m{} {
        for (uint64_t d = 1; d < (1 << 11); ++d) m[d] = (uint64_t{1} << 40) / d + 1;
    }
};

const Reciprocals reciprocals;

int floor_div(int num, int den) {
    return static_cast<int>((static_cast<uint64_t>(num) * reciprocals.m[den]) >> 40);
}

// count >= 1 bytes of value from p, with a few overlapping stores.
inline void fill_bytes(uint8_t* p, int count, uint8_t value) {
    if (count >= 16) {
        const __m128i v = _mm_set1_epi8(static_cast<char>(value));
        uint8_t* const last = p + count - 16;
        for (; p + 48 < last; p += 64) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), v);
        }
        for (; p < last; p += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), v);
    } else if (count >= 8) {
        const uint64_t v = value * 0x0101010101010101ull;
        std::memcpy(p, &v, 8);
        std::memcpy(p + count - 8, &v, 8);
    } else if (count >= 4) {
        const uint32_t v = value * 0x01010101u;
        std::memcpy(p, &v, 4);
        std::memcpy(p + count - 4, &v, 4);
    } else {
        p[0] = value;  // first, middle and last cover one to three bytes
        p[count / 2] = value;
        p[count - 1] = value;
    }
}

// Sixteen 0xFF bytes, then sixteen zero bytes: reading 16 of them from 16 - count on
// gives a mask of count leading bytes.
alignas(32) constexpr uint8_t LEADING_BYTES[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The bytes from .. to (inclusive, from <= to) of row set to value. A run of at most
// 16 bytes that does not reach the row's last 16 takes one masked 16-byte write (the
// other bytes are written back as they were); one of 16 to 64 bytes four 16-byte
// stores from its first byte on, the later ones moved back so that none passes its
// last byte, so that its length takes no branch; longer ones fill_bytes.
inline void fill_run(uint8_t* row, int from, int to, uint8_t value) {
    const int count = to - from + 1;
    if (count > 16 || from > SCREEN_WIDTH - 16) {
        if (count < 16 || count > 64) {
            fill_bytes(row + from, count, value);
            return;
        }
        const __m128i v = _mm_set1_epi8(static_cast<char>(value));
        uint8_t* const p = row + from;
        const int last = count - 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + std::min(16, last)), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + std::min(32, last)), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + last), v);
        return;
    }
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(LEADING_BYTES + 16 - count));
    __m128i* p = reinterpret_cast<__m128i*>(row + from);
    const __m128i v = _mm_loadu_si128(p);
    _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(mask, _mm_set1_epi8(static_cast<char>(value)))));
}

// From this many pixels a row on, a line that steps x every time is drawn run by run;
// below it, pixel by pixel.
constexpr int LONG_RUNS = 8;

// 1 / d in single precision rounded up, for every d below 1280: the rounded quotient
// and then the next float above it. For 0 <= num < 2^20 and num / d < 2^10 the
// truncation of the float product num * r[d] is floor(num / d), in vector lanes four
// at a time. num is exact as a float, and r[d] exceeds 1 / d by at most 1.5 parts in
// 2^23. So the rounded product is never below the floor (the exact product is not, and
// an integer is a float), and it exceeds num / d by less than 2^-12: r's error adds
// under 1.5 * 2^-13 and the product's rounding at most 2^-14. A quotient that is no
// integer lies at least 1 / d > 2^-11 below the next one. (Checked against the integer
// floor for every d and every num of the lines and spans below.) The lanes take d from
// 1 up; a lane of 0 gets the value for 1.
__m128 up_reciprocal_lanes(__m128i d) {
    const __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(_mm_max_epi16(d, _mm_set1_epi32(1))));
    return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(q), _mm_set1_epi32(1)));
}

// The low and the high 16-bit half of each 32-bit lane as 32-bit numbers, with sign.
__m128i low_halves(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
__m128i high_halves(__m128i v) { return _mm_srai_epi32(v, 16); }

// Each 32-bit lane's two 16-bit halves swapped.
__m128i swapped_halves(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
}

// a where the lane of mask is all ones, b where it is zero.
__m128i select(__m128i mask, __m128i a, __m128i b) { return _mm_xor_si128(b, _mm_and_si128(mask, _mm_xor_si128(a, b))); }

// Up to four solid lines on the screen drawn side by side, one in each lane of a
// vector, with no branch on the slope or the signs, which change from line to line.
// Pixel i of a line lies j = floor(num / (2 major)) minor steps off the major axis,
// with num = major + 2 i minor < 2^20.
class LineLanes {
public:
    // Lane k draws the line from point k of from to point k of to, both packed as
    // x | y << 16 and on the screen. The whole set-up in the lanes: a face's four edges
    // differ in every sign and slope, which would make branches.
    LineLanes(__m128i from, __m128i to) {
        const __m128i d = _mm_sub_epi16(to, from);                                  // dx | dy << 16
        const __m128i ab = _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));  // a | b << 16
        const __m128i ba = swapped_halves(ab);
        const __m128i steep = low_halves(_mm_cmpgt_epi16(ba, ab));  // b > a
        const __m128i major = _mm_max_epi16(ab, ba), minor = _mm_min_epi16(ab, ba);  // in both halves
        const __m128i low = _mm_set1_epi32(0xFFFF);
        major_ = _mm_and_si128(major, low);
        limit_ = _mm_or_si128(major_, _mm_set1_epi32(INT16_MAX << 16));
        factors_ = _mm_or_si128(_mm_and_si128(_mm_add_epi16(minor, minor), low), _mm_andnot_si128(low, major));
        // Steps of 1 or -1 along x and of a row down or up, by the signs of dx and dy;
        // where a difference is 0 its step is never taken.
        const __m128i forward = _mm_cmpgt_epi16(d, _mm_setzero_si128());
        const __m128i step_xy = _mm_sub_epi16(_mm_and_si128(forward, _mm_set1_epi32(2 | (2 * SCREEN_WIDTH) << 16)),
                                              _mm_set1_epi32(1 | SCREEN_WIDTH << 16));
        steps_ = select(steep, swapped_halves(step_xy), step_xy);
        first_ = _mm_madd_epi16(from, _mm_set1_epi32(1 | SCREEN_WIDTH << 16));
        r_ = up_reciprocal_lanes(_mm_add_epi32(major_, major_));
    }

    // The longest major length of the four lines.
    int longest() const { return _mm_cvtsi128_si32(lanes_max_epi16(major_)); }

    // Every lane's line, a pixel of each an iteration, stepping: num grows by 2 minor
    // from pixel to pixel, by at most 2 major, so j grows by one exactly when num
    // passes the next multiple of 2 major, kept less one in next. A lane whose line has
    // ended stays on its last pixel.
    void draw_stepping(uint8_t ink) const {
        const __m128i two_minor = _mm_and_si128(factors_, _mm_set1_epi32(0xFFFF));
        const __m128i two_major = _mm_add_epi32(major_, major_);
        const __m128i major_step = low_halves(steps_), minor_step = high_halves(steps_);
        __m128i num = major_, next = _mm_sub_epi32(two_major, _mm_set1_epi32(1));
        __m128i at = first_, left = major_;
        uint8_t* const pixels = &screen.pixels[0][0];
        for (int t = longest(); t >= 0; --t) {
            const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(at));
            const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(at, at)));
            pixels[static_cast<uint32_t>(lo)] = ink;
            pixels[lo >> 32] = ink;
            pixels[static_cast<uint32_t>(hi)] = ink;
            pixels[hi >> 32] = ink;
            num = _mm_add_epi32(num, two_minor);
            const __m128i carry = _mm_cmpgt_epi32(num, next);
            next = _mm_add_epi32(next, _mm_and_si128(carry, two_major));
            const __m128i going = _mm_cmpgt_epi32(left, _mm_setzero_si128());
            left = _mm_sub_epi32(left, _mm_set1_epi32(1));
            at = _mm_add_epi32(at, _mm_and_si128(going, _mm_add_epi32(major_step, _mm_and_si128(carry, minor_step))));
        }
    }

    // One line in all four lanes, four successive pixels an iteration, each found by
    // itself: j as up_reciprocal_lanes says (the quotient is below 640). Each lane
    // holds i | 1 << 16, i clamped to the major length, so that lanes past the end draw
    // the last pixel again; its dot product with (2 minor, major) is num, and that of
    // (i, j) with the steps is the pixel's offset from the first. Every factor fits
    // 16 bits.
    void draw_four_apart(uint8_t ink) const {
        const __m128i low_half = _mm_set1_epi32(0xFFFF), step = _mm_set1_epi32(4);
        uint8_t* const pixels = &screen.pixels[0][0];
        __m128i lanes = _mm_set_epi32(3 | 1 << 16, 2 | 1 << 16, 1 | 1 << 16, 1 << 16);
        for (int t = longest() / 4; t >= 0; --t, lanes = _mm_add_epi32(lanes, step)) {
            const __m128i i = _mm_min_epi16(lanes, limit_);
            const __m128i j = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_madd_epi16(i, factors_)), r_));
            const __m128i ij = _mm_or_si128(_mm_and_si128(i, low_half), _mm_slli_epi32(j, 16));
            const __m128i at = _mm_add_epi32(_mm_madd_epi16(ij, steps_), first_);
            const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(at));
            const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(at, at)));
            pixels[static_cast<uint32_t>(lo)] = ink;
            pixels[lo >> 32] = ink;
            pixels[static_cast<uint32_t>(hi)] = ink;
            pixels[hi >> 32] = ink;
        }
    }

private:
    __m128i major_, limit_, factors_, steps_, first_;
    __m128 r_;
};

// The point (x, y) packed as x | y << 16 in all four lanes.
__m128i point_lanes(int x, int y) { return _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16)); }

void solid_line(int x1, int y1, int x2, int y2, uint8_t ink) {
    const int a = std::abs(x2 - x1), b = std::abs(y2 - y1);
    if (b == 0) {
        fill_bytes(&screen.pixels[y1][std::min(x1, x2)], a + 1, ink);
        return;
    }
    if (a >= LONG_RUNS * b) {
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int first = 0;
        for (int j = 0; j <= b; ++j) {
            const int last = j == b ? a : floor_div((2 * j + 1) * a + 2 * b - 1, 2 * b) - 1;
            const int from = sx > 0 ? x1 + first : x1 - last;
            fill_run(&screen.pixels[y1 + sy * j][0], from, from + last - first, ink);
            first = last + 1;
        }
        return;
    }
    LineLanes(point_lanes(x1, y1), point_lanes(x2, y2)).draw_four_apart(ink);
}

// screen_line between two points on the screen in copy mode.
void line_on_screen(int x1, int y1, int x2, int y2) {
    const uint8_t ink = screen.color;
    const uint16_t pattern = screen.line_pattern;
    if (pattern == 0xFFFF) {
        solid_line(x1, y1, x2, y2, ink);
        return;
    }
    unsigned i = 0;
    for_each_line_pixel(x1, y1, x2, y2, [&](int x, int y) {
        if (pattern & (0x8000u >> (i & 15u))) screen.pixels[y][x] = ink;
        ++i;
    });
}

// One edge crossing of a row: x = num / den, den > 0, with num >= 0 on the screen.
struct Crossing {
    int num, den;
};

bool left_of(const Crossing& a, const Crossing& b) { return a.num * b.den < b.num * a.den; }

struct Edge {
    int y0, y1;   // the rows it crosses: y0 <= y < y1
    int x0, dx;   // its upper end's x and its change over the edge
    int den;      // y1 - y0
    Crossing at(int y) const { return Crossing{x0 * den + (y - y0) * dx, den}; }
};

// Fills from the first pixel centre at or right of a to the last at or left of b.
inline void fill_between(uint8_t* row, const Crossing& a, const Crossing& b, uint8_t paint) {
    const int from = floor_div(a.num + a.den - 1, a.den);
    const int to = floor_div(b.num, b.den);
    if (from <= to) fill_bytes(row + from, to - from + 1, paint);
}

// Rows y0 <= y < y1 crossed by exactly two edges, left the one whose crossing is never
// right of the other's in these rows: the span of each row runs from ceil(left) to
// floor(right). Each row's crossings are found by themselves, from numerators that
// grow by the edges' slopes (no chain of carries from row to row).
void fill_between_edges(const Edge& left, const Edge& right, int y0, int y1, uint8_t paint) {
    const uint64_t ml = reciprocals.m[left.den], mr = reciprocals.m[right.den];
    uint32_t nl = static_cast<uint32_t>(left.at(y0).num + left.den - 1), nr = static_cast<uint32_t>(right.at(y0).num);
    uint8_t* row = &screen.pixels[y0][0];
    for (int y = y0; y < y1; ++y, row += SCREEN_WIDTH, nl += left.dx, nr += right.dx) {
        const int from = static_cast<int>((nl * ml) >> 40), to = static_cast<int>((nr * mr) >> 40);
        if (from <= to) fill_run(row, from, to, paint);
    }
}

// Rows crossed by exactly two edges. Two straight edges change order at most once, so
// when neither crossing is right of the other at both the first and the last row, it is
// the left one throughout (where they meet, either order gives the same span). Edges
// that cross inside the band are compared row by row.
void fill_two_crossings(const Edge& e, const Edge& f, int y0, int y1, uint8_t paint) {
    const bool e_left = !left_of(f.at(y0), e.at(y0)) && !left_of(f.at(y1 - 1), e.at(y1 - 1));
    const bool f_left = !left_of(e.at(y0), f.at(y0)) && !left_of(e.at(y1 - 1), f.at(y1 - 1));
    if (e_left || f_left) {
        fill_between_edges(e_left ? e : f, e_left ? f : e, y0, y1, paint);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        const Crossing a = e.at(y), b = f.at(y);
        if (left_of(b, a)) fill_between(&screen.pixels[y][0], b, a, paint);
        else fill_between(&screen.pixels[y][0], a, b, paint);
    }
}

// Rows crossed by four edges (a face whose outline folds over itself): the crossings
// sorted and paired in each row.
void fill_four_crossings(const Edge* edges, int y0, int y1, uint8_t paint) {
    for (int y = y0; y < y1; ++y) {
        Crossing xs[4];
        for (int k = 0; k < 4; ++k) {
            const Crossing x = edges[k].at(y);
            int at = k;
            for (; at > 0 && left_of(x, xs[at - 1]); --at) xs[at] = xs[at - 1];
            xs[at] = x;
        }
        fill_between(&screen.pixels[y][0], xs[0], xs[1], paint);
        fill_between(&screen.pixels[y][0], xs[2], xs[3], paint);
    }
}

// The face's edges side by side in four lanes (a triangle's fourth lane, from its
// first corner to itself, crosses no row), each row's crossings found in all four at
// once: one loop for the face, with no bands to find and order. A row crossed by
// exactly two edges is filled from the smaller ceil to the larger floor, as in
// fill_two_crossings; a row crossed by none gets no span. Edge k crosses row y at
// num / den with num = x0 den + (y - y0) dx, an integer below 2^20 whatever the row,
// so the float lanes hold it exactly; on the rows it crosses, num and num + den - 1
// are at least 0 and their quotients below 640, so their floors (the crossing's floor
// and ceil) are found as up_reciprocal_lanes says. Four crossings of one row need
// four edges that all span it; false, with nothing drawn, when a face's edges could.
// corners are packed as for screen_tiny_face.
bool fill_face_lanes(__m128i corners, int ymin, int ymax) {
    // Each edge from its upper end (x0, y0) to its lower end (x1, y1).
    const __m128i next = _mm_shuffle_epi32(corners, _MM_SHUFFLE(0, 3, 2, 1));
    const __m128i upward = _mm_cmpgt_epi32(high_halves(corners), high_halves(next));
    const __m128i upper = select(upward, next, corners), lower = select(upward, corners, next);
    const __m128i y0 = high_halves(upper), y1 = high_halves(lower);
    if (_mm_cvtsi128_si32(lanes_max_epi16(y0)) < _mm_cvtsi128_si32(lanes_min_epi16(y1))) return false;
    const __m128i d = _mm_sub_epi16(lower, upper);  // dx | den << 16
    const __m128i den = _mm_srli_epi32(d, 16);
    // num at row ymin: (x0, ymin - y0) . (den, dx), every factor within 16 bits.
    const __m128i x0_rows = _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi32(0xFFFF)),
                                         _mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(ymin), y0), 16));
    __m128 nums = _mm_cvtepi32_ps(_mm_madd_epi16(x0_rows, swapped_halves(d)));
    const __m128 steps = _mm_cvtepi32_ps(low_halves(d));
    const __m128 ceil_adds = _mm_cvtepi32_ps(_mm_sub_epi32(den, _mm_set1_epi32(1)));
    const __m128 rv = up_reciprocal_lanes(den), neg_rv = _mm_xor_ps(rv, _mm_set1_ps(-0.0f));
    // Edge k crosses row y when 0 <= y - y0 < den. Both sides as 16-bit words, for the
    // ceils in the low half and again for the floors in the high half, offset by 2^15
    // so that one signed comparison tests both bounds.
    const __m128i bias = _mm_set1_epi16(INT16_MIN);
    const __m128i dens = _mm_xor_si128(_mm_packs_epi32(den, den), bias);
    __m128i rows = _mm_xor_si128(_mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(ymin)), _mm_packs_epi32(y0, y0)), bias);
    const __m128i max16 = _mm_set1_epi16(INT16_MAX);
    const uint8_t paint = screen.fill_color;
    uint8_t* row = &screen.pixels[ymin][0];
    for (int y = ymin; y < ymax; ++y, row += SCREEN_WIDTH, rows = _mm_add_epi16(rows, _mm_set1_epi16(1)),
             nums = _mm_add_ps(nums, steps)) {
        const __m128i crossing = _mm_cmplt_epi16(rows, dens);
        // The ceils and the negated floors (truncation toward zero is odd) as 16-bit
        // halves; those of the edges that do not cross give way, raised to INT16_MAX
        // (the packing saturates, and the crossing ones lie within the screen). Then the
        // smallest of each half: the span's first pixel and its last, negated.
        const __m128i ceils = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(nums, ceil_adds), rv));
        const __m128i neg_floors = _mm_cvttps_epi32(_mm_mul_ps(nums, neg_rv));
        __m128i ends = _mm_max_epi16(_mm_packs_epi32(ceils, neg_floors), _mm_xor_si128(crossing, max16));
        ends = _mm_min_epi16(ends, _mm_shuffle_epi32(ends, _MM_SHUFFLE(2, 3, 0, 1)));
        ends = _mm_min_epi16(ends, _mm_srli_epi32(ends, 16));
        const int from = static_cast<int16_t>(_mm_cvtsi128_si32(ends));
        const int to = -static_cast<int16_t>(_mm_extract_epi16(ends, 4));
        if (from <= to) fill_run(row, from, to, paint);
    }
    return true;
}

}  // namespace

float up_reciprocal(int d) { return _mm_cvtss_f32(up_reciprocal_lanes(_mm_set1_epi32(d))); }

// For each row, the crossings of the edges that span it (upper end included, lower end
// not), sorted, paired, and filled from the first pixel centre at or right of one to
// the last at or left of the next, as screen_fill_poly's fill_interior does. The rows
// between two successive corner heights are crossed by the same edges, an even number
// of them, so each such band is filled with its edges found once.
void fill_face_spans(__m128i corners, int n, int ymin, int ymax) {
    if (fill_face_lanes(corners, ymin, ymax)) return;  // nearly every face
    const FaceCorners f = unpacked_corners(corners, n);
    Edge edges[4];
    int count = 0;
    int heights[4];
    for (int i = 0; i < f.n; ++i) {
        const int j = i + 1 == f.n ? 0 : i + 1;
        int x0 = f.x[i], y0 = f.y[i], x1 = f.x[j], y1 = f.y[j];
        heights[i] = y0;
        if (y0 == y1) continue;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        edges[count++] = Edge{y0, y1, x0, x1 - x0, y1 - y0};
    }
    // A sorting network on whole values: swapping neighbours in memory makes the
    // compiler store two heights at once and load them back shifted, which stalls.
    const auto order = [&heights](int i, int j) {
        const int lo = std::min(heights[i], heights[j]), hi = std::max(heights[i], heights[j]);
        heights[i] = lo;
        heights[j] = hi;
    };
    if (f.n == 4) {
        order(0, 1);
        order(2, 3);
        order(0, 2);
        order(1, 3);
        order(1, 2);
    } else {
        order(0, 1);
        order(1, 2);
        order(0, 1);
    }
    const uint8_t paint = screen.fill_color;
    for (int h = 0; h + 1 < f.n; ++h) {
        const int y0 = std::max(heights[h], ymin), y1 = std::min(heights[h + 1], ymax);
        if (y0 >= y1) continue;
        Edge band[4];
        int crossing = 0;
        for (int k = 0; k < count; ++k) {
            if (edges[k].y0 <= y0 && edges[k].y1 >= y1) band[crossing++] = edges[k];
        }
        if (crossing == 2) fill_two_crossings(band[0], band[1], y0, y1, paint);
        else if (crossing == 4) fill_four_crossings(band, y0, y1, paint);
    }
}

// A solid outline draws its edges side by side, one in each lane (a triangle's fourth
// lane, from its first corner to itself, plots a pixel of its first edge), a pixel of
// each an iteration: one loop for the face rather than one for each edge, whose ends
// the processor cannot foresee.
void outline_face_lines(__m128i corners, int n) {
    if (screen.line_pattern == 0xFFFF) {
        LineLanes(corners, _mm_shuffle_epi32(corners, _MM_SHUFFLE(0, 3, 2, 1))).draw_stepping(screen.color);
        return;
    }
    const FaceCorners f = unpacked_corners(corners, n);
    for (int i = 0; i < f.n; ++i) {
        const int j = i + 1 == f.n ? 0 : i + 1;
        line_on_screen(f.x[i], f.y[i], f.x[j], f.y[j]);
    }
}

void screen_line_fast(int x1, int y1, int x2, int y2) {
    screen_changed();
    const bool on = static_cast<unsigned>(x1) < SCREEN_WIDTH && static_cast<unsigned>(y1) < SCREEN_HEIGHT &&
                    static_cast<unsigned>(x2) < SCREEN_WIDTH && static_cast<unsigned>(y2) < SCREEN_HEIGHT;
    if (on && screen.write_mode == WRITE_COPY) line_on_screen(x1, y1, x2, y2);
    else screen_line(x1, y1, x2, y2);
}

// Between the rows of a bar nearly as wide as the screen lie only a few bytes that it
// leaves alone; then the bar is set as one block, which the string store of memset
// writes faster than row by row, and those bytes are put back as they were.
constexpr int MAX_BAR_GAP = 32;

void screen_bar_fast(int left, int top, int right, int bottom) {
    screen_changed();
    if (!screen_clip_bar(left, top, right, bottom)) return;
    const int width = right - left + 1, gap = SCREEN_WIDTH - width;
    if (gap > MAX_BAR_GAP || top == bottom) {
        for (int y = top; y <= bottom; ++y) fill_bytes(&screen.pixels[y][left], width, screen.fill_color);
        return;
    }
    // The gap after row y runs from right + 1 on to left - 1 of row y + 1.
    static uint8_t kept[SCREEN_HEIGHT][MAX_BAR_GAP];
    uint8_t* const pixels = &screen.pixels[0][0];
    const auto gap_after = [&](int y) { return pixels + y * SCREEN_WIDTH + right + 1; };
    for (int y = top; y < bottom; ++y) std::memcpy(kept[y], gap_after(y), static_cast<size_t>(gap));
    std::memset(pixels + top * SCREEN_WIDTH + left, screen.fill_color, static_cast<size_t>((bottom - top) * SCREEN_WIDTH + width));
    for (int y = top; y < bottom; ++y) std::memcpy(gap_after(y), kept[y], static_cast<size_t>(gap));
}
