// Projection of every vertex in double precision, two at a time in SSE2, with a guard
// that sends each doubtful vertex to the scalar double path and, if that cannot vouch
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
// lies within 2^-49 (|q| + |s|) of it. Infinities and NaN fail that test.
#include <emmintrin.h>

#include <cmath>

#include "render/exact_round.h"
#include "render/fast_geometry.h"
#include "render/view.h"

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
        ++guard_counts.projections;
        out = perspective ? project_perspective(v) : project_parallel(v);
    }
};

// The lanes of a coordinate that truncation in double gets right: inside the 16-bit
// range (no saturation; NaN is not) and farther than the tolerance from an integer.
// The value of an out-of-range lane is replaced by 0 before the conversion, which
// therefore never overflows.
__m128d exact_lanes(__m128d s, __m128d tolerance, __m128i& truncated) {
    const __m128d magnitude = _mm_set1_pd(-0.0);
    const __m128d in_range = _mm_cmplt_pd(_mm_andnot_pd(magnitude, s), _mm_set1_pd(32768.0));
    const __m128d safe = _mm_and_pd(s, in_range);
    truncated = _mm_cvttpd_epi32(safe);
    const __m128d frac = _mm_andnot_pd(magnitude, _mm_sub_pd(safe, _mm_cvtepi32_pd(truncated)));
    const __m128d away = _mm_and_pd(_mm_cmpgt_pd(frac, tolerance), _mm_cmplt_pd(frac, _mm_sub_pd(_mm_set1_pd(1.0), tolerance)));
    return _mm_and_pd(in_range, away);
}

__m128d tolerance_of(__m128d q, __m128d s) {
    const __m128d magnitude = _mm_set1_pd(-0.0);
    return _mm_mul_pd(_mm_add_pd(_mm_andnot_pd(magnitude, q), _mm_andnot_pd(magnitude, s)), _mm_set1_pd(0x1p-49));
}

// Vertices v[0] and v[1] into out[0] and out[1]; false when a lane needs the scalar path.
template <bool Perspective>
bool project_pair(const Projector& p, const Vertex* v, ScreenPoint* out) {
    const __m128d x = _mm_set_pd(v[1].x, v[0].x), y = _mm_set_pd(v[1].y, v[0].y);
    __m128d inverse = _mm_set1_pd(1.0);
    if constexpr (Perspective) inverse = _mm_div_pd(inverse, _mm_sub_pd(_mm_set_pd(v[1].z, v[0].z), _mm_set1_pd(p.oz)));
    const __m128d k = _mm_set1_pd(p.k);
    const __m128d qx = _mm_mul_pd(_mm_mul_pd(k, _mm_sub_pd(x, _mm_set1_pd(p.ox))), inverse);
    const __m128d qy = _mm_mul_pd(_mm_mul_pd(_mm_sub_pd(y, _mm_set1_pd(p.oy)), k), inverse);
    const __m128d sx = _mm_add_pd(qx, _mm_set1_pd(p.cx)), sy = _mm_add_pd(qy, _mm_set1_pd(p.cy));
    __m128i ix, iy;
    const __m128d ok = _mm_and_pd(exact_lanes(sx, tolerance_of(qx, sx), ix), exact_lanes(sy, tolerance_of(qy, sy), iy));
    // x0 y0 x1 y1 as 32-bit, then 16-bit: the exact lanes are inside the 16-bit range.
    const __m128i points = _mm_packs_epi32(_mm_unpacklo_epi32(ix, iy), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), points);
    return _mm_movemask_pd(ok) == 3;
}

template <bool Perspective>
void project_all(const Projector& p, Body& body) {
    const int32_t n = body.vertex_count;
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        if (project_pair<Perspective>(p, &body.vertices[i], &body.screen_points[i])) continue;
        p.project_any(body.vertices[i], body.screen_points[i]);
        p.project_any(body.vertices[i + 1], body.screen_points[i + 1]);
    }
    if (i < n) p.project_any(body.vertices[i], body.screen_points[i]);
}

}  // namespace

void project_body_fast(Body& body) {
    const Projector p;
    if (p.perspective) project_all<true>(p, body);
    else project_all<false>(p, body);
}
