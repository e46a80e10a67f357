// Projection of every vertex, four at a time in float and otherwise in double, with
// guards that send each doubtful vertex on to the double path and, if that cannot vouch
// for it either, to project_perspective or project_parallel.
//
// The definition computes, in extended precision on the float inputs and the double
// constants, s = k (x - ox) / d + cx (or (y - oy) k / d + cy), d = z - oz, and
// truncates it toward zero with 16-bit saturation. Here the same expression is formed
// in double, with one division 1 / d shared by both coordinates. For finite inputs
// every intermediate stays far inside the double range (at most 2^450 in size, and
// never below 2^-450 unless exactly zero), so each of the at most five double
// operations behind s adds a relative error of at most 2^-53 (the extended ones 2^-64)
// and the two values of s lie within about 6 2^-53 (|q| + |s|) of each other, q being
// the offset from the centre. truncated_coordinate takes the double when no integer
// lies within 2^-49 (|q| + |s|) of it. Infinities and NaN fail that test. Both extended
// formats: the 2^-64 charged to each extended operation is x87's; quadruple precision
// errs by 2^-113. Checked by ProjectionsNextToAnIntegerTakeTheExtendedValue (points
// whose double value lands just below an integer) and the random scenes.
#include "render/fast_project.h"

#include <cmath>
#include <cstdint>

#include "lanes/lanes.h"
#include "render/render_state.h"
#include "scene/exact_round.h"

namespace {

double coordinate_tolerance(double q, double s) { return (std::fabs(q) + std::fabs(s)) * 0x1p-49; }

struct Projector {
    bool perspective;
    double k, ox, oy, oz, cx, cy;

    Projector() {
        const ViewParams& view = render_state.view;
        const ScreenPoint c = screen_centre();
        perspective = view.projection == 0;
        // Exact: 24 + 9 significant bits.
        k = static_cast<double>(view.scale) * (perspective ? perspective_factor : parallel_factor);
        ox = view.observer.x;
        oy = view.observer.y;
        oz = view.observer.z;
        cx = c.x;
        cy = c.y;
    }

    // One vertex in double, false when the guard cannot vouch for it.
    bool project(const Vertex& v, ScreenPoint& out) const {
        const double inverse = perspective ? 1.0 / (static_cast<double>(v.z) - oz) : 1.0;
        const double qx = k * (static_cast<double>(v.x) - ox) * inverse;
        const double qy = (static_cast<double>(v.y) - oy) * k * inverse;
        const double sx = qx + cx, sy = qy + cy;
        const int32_t x = truncated_coordinate(sx, coordinate_tolerance(qx, sx));
        const int32_t y = truncated_coordinate(sy, coordinate_tolerance(qy, sy));
        if (x == NO_COORDINATE || y == NO_COORDINATE) return false;
        out = ScreenPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        return true;
    }

    // One vertex whatever it holds.
    void project_any(const Vertex& v, ScreenPoint& out) const {
        if (project(v, out)) return;
        ++render_state.guards.projections;
        out = perspective ? project_perspective(v) : project_parallel(v);
    }
};

// ---- Four vertices at once, in float -------------------------------------------------
//
// The same expression in float, four vertices to a register, with k = scale * 500 (or
// 70) rounded to a float. Each float operation is off by at most 2^-24 of its result
// (plus 2^-150 below the normal range), so with k between 2^-60 and 2^60 and, in
// perspective, |d| between 2^-60 and 2^60 (every factor and the reciprocal normal),
// the float q lies within 6.1 2^-24 |q| + 2^-89 of the extended one. The centre is
// not added in float, where its size would swamp a small q: the extended s = c + u,
// c the centre (an integer), differs from c + q by at most 2^-64 |s| (its own
// rounding), so u lies within 6.1 2^-24 |q| + 2^-64 (|q| + |c|) + 2^-89 of the float
// q. The tolerance 2^-19 |q| + (2^-60 |c| + 2^-80), the bracket a constant of the
// coordinate, covers that with more than twice the room, also as computed in float.
// When no integer lies within it of q, none lies that near u either: u is no integer
// and floor(u) = floor(q), so s is no integer, floor(s) = c + floor(q), and s > 0
// exactly when that floor is at least 0. The truncation is then floor(s) where it is
// at least 0 and floor(s) + 1 below. A taken lane has |q| below 2^18, where the
// tolerance is under a half, and q - trunc(q) is exact in float there. No other range
// test is needed: from 2^23 to 2^31 a float q is an integer (fraction 0); beyond, and
// for infinities and NaN, the conversion gives INT32_MIN and the fraction is 0, at
// least 128 or NaN; all fail the tests. So floor(s) lies far inside 32 bits, and the
// pack to 16 bits saturates it as the definition does. A quad with a doubtful lane
// goes to the scalar double path. Both extended formats: only the 2^-64 terms (x87's;
// 2^-113 in quadruple precision) depend on the format, and they only shrink. Checked
// by ProjectionsNextToAnIntegerTakeTheExtendedValue (its float traps).

// One screen coordinate's centre and the constants of its lanes' tests.
struct CentreLanes {
    i32x4 centre;
    f32x4 tolerance;  // 2^-60 |c| + 2^-80

    explicit CentreLanes(double c)
        : centre(splat_i32(static_cast<int32_t>(c))),
          tolerance(splat_f32(static_cast<float>(std::fabs(c) * 0x1p-60 + 0x1p-80))) {}
};

struct FloatProjector {
    bool usable;
    f32x4 k, ox, oy, oz;
    CentreLanes cx, cy;  // the centre is a screen point: integers of 16 bits

    explicit FloatProjector(const Projector& p) : cx(p.cx), cy(p.cy) {
        const double magnitude = std::fabs(p.k);
        usable = magnitude >= 0x1p-60 && magnitude <= 0x1p60;
        k = splat_f32(static_cast<float>(p.k));
        ox = splat_f32(static_cast<float>(p.ox));
        oy = splat_f32(static_cast<float>(p.oy));
        oz = splat_f32(static_cast<float>(p.oz));
    }
};

f32x4 magnitude(f32x4 v) { return mask_off_f32(splat_f32(-0.0f), v); }

// The lanes of a coordinate c + q that the float q gets right, as the comment above
// says, with their truncations in truncated.
[[gnu::always_inline]] inline f32x4 exact_lanes(f32x4 q, const CentreLanes& c, i32x4& truncated) {
    const f32x4 size = magnitude(q);
    const f32x4 tolerance = add_f32(mul_f32(size, splat_f32(0x1p-19f)), c.tolerance);
    const i32x4 t = to_int_trunc(q);
    const f32x4 frac = magnitude(sub_f32(q, to_f32(t)));
    const f32x4 away = and_f32(greater_f32(frac, tolerance), less_f32(frac, sub_f32(splat_f32(1.0f), tolerance)));
    // floor(q): trunc(q), less one where q is negative; then floor(s) and the truncation.
    const i32x4 below = shift_right_i32(as_i32(q), 31);
    const i32x4 floor_s = add_i32(c.centre, add_i32(t, below));
    truncated = sub_i32(floor_s, shift_right_i32(floor_s, 31));
    return away;
}

// x, y and z of four vertices (48 bytes: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3).
void load_quad(const Vertex* v, f32x4& x, f32x4& y, f32x4& z) {
    const float* f = &v[0].x;
    const f32x4 a = load_f32x4(f), b = load_f32x4(f + 4), c = load_f32x4(f + 8);
    x = shuffle_f32<0, 3, 0, 2>(a, shuffle_f32<2, 2, 1, 1>(b, c));
    y = shuffle_f32<0, 2, 0, 2>(shuffle_f32<1, 1, 0, 0>(a, b), shuffle_f32<3, 3, 2, 2>(b, c));
    z = shuffle_f32<0, 2, 0, 2>(shuffle_f32<2, 2, 1, 1>(a, b), shuffle_f32<0, 0, 3, 3>(c, c));
}

// Vertices v[0..3] into out[0..3]; the mask of the lanes that need the scalar path
// (the others hold their exact points).
template <bool Perspective>
int project_quad(const FloatProjector& p, const Vertex* v, ScreenPoint* out) {
    f32x4 x, y, z;
    load_quad(v, x, y, z);
    f32x4 inverse = splat_f32(1.0f), tame = as_f32(splat_i32(-1));
    if constexpr (Perspective) {
        const f32x4 d = sub_f32(z, p.oz);
        inverse = div_f32(inverse, d);
        tame = and_f32(greater_equal_f32(magnitude(d), splat_f32(0x1p-60f)), less_equal_f32(magnitude(d), splat_f32(0x1p60f)));
    }
    const f32x4 qx = mul_f32(mul_f32(p.k, sub_f32(x, p.ox)), inverse);
    const f32x4 qy = mul_f32(mul_f32(sub_f32(y, p.oy), p.k), inverse);
    i32x4 ix, iy;
    const f32x4 ok = and_f32(tame, and_f32(exact_lanes(qx, p.cx, ix), exact_lanes(qy, p.cy, iy)));
    // x y pairs as 32-bit, then 16-bit, saturated as the definition truncates.
    const i32x4 points = narrow_sat_i16(interleave_lo_i32(ix, iy), interleave_hi_i32(ix, iy));
    store128(out, points);
    return mask_of_f32(ok) ^ 15;
}

template <bool Perspective>
void project_vertices(const Projector& p, Body& body) {
    const FloatProjector f(p);
    const int32_t n = body.vertex_count;
    int32_t i = 0;
    if (f.usable) {
        for (; i + 3 < n; i += 4) {
            const int doubtful = project_quad<Perspective>(f, &body.vertices[i], &body.screen_points[i]);
            if (doubtful == 0) continue;
            for (int j = 0; j < 4; ++j) {
                if (doubtful & (1 << j)) p.project_any(body.vertices[i + j], body.screen_points[i + j]);
            }
        }
    }
    for (; i < n; ++i) p.project_any(body.vertices[i], body.screen_points[i]);
}

}  // namespace

void project_body_fast(Body& body) {
    const Projector p;
    if (p.perspective) project_vertices<true>(p, body);
    else project_vertices<false>(p, body);
}
