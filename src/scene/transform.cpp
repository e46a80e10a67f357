// Body transforms: rotation, scaling and translation of every vertex.
#include "scene/transform.h"

#include <cmath>

#include "lanes/lanes.h"
#include "scene/exact_round.h"
#include "scene/vector.h"

namespace {

using Wide = long double;

// Each entry in extended precision, rounded once to a 32-bit float.
float entry(Wide value) { return static_cast<float>(value); }

// The unit vector along a, or (0, 0, 1) for a zero axis.
Vertex unit_axis(const Vertex& a) {
    const Wide sum = Wide{a.x} * a.x + Wide{a.y} * a.y + Wide{a.z} * a.z;
    float n = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    Vertex u = a;
    if (n == 0.0f) {
        u = Vertex{0.0f, 0.0f, 1.0f};
        n = 1.0f;
    }
    return Vertex{entry(Wide{u.x} / n), entry(Wide{u.y} / n), entry(Wide{u.z} / n)};
}

// One turn of a plane of every vertex: (a, b) becomes (a c - b s, a s + b c), with a and
// b the two coordinates the axis moves. Each product of two floats is exact in double
// (48 significant bits), so each new coordinate is its exact value x rounded once: r in
// double, e in extended precision. Rounding to float changes only at the float
// midpoints (and the overflow threshold, which behaves as one), and every midpoint is
// a double and an extended number. A midpoint strictly between x and r (or x and e)
// would be nearer to x than r (or e), so none lies there; and e can only be a midpoint
// when x is within half an extended ulp of one, in which case r is that midpoint too.
// So when r is not a midpoint, float(r) == float(x) == float(e). Zero is exact in both
// (a nonzero exact difference never rounds to zero) with the same sign. Two vertices
// go through SSE2 together; a vertex where the test fails for either coordinate is
// turned by the extended-precision rotate. Both extended formats: the argument needs
// only that e is x rounded once to more than 53 bits (64 for x87, 113 for quadruple
// precision). Checked by RotationsAreBitForBitTheExtendedOnes (a midpoint less 2^-60).
//
// The test on the four coordinates of two vertices at once: a lane passes when it is
// zero, or when its exponent lies in the normal float range and its low 29 bits are
// not a float midpoint's 0x10000000 (NaN, infinities and values outside the normal
// float range are refused). Bits 0-1 of the result are the first vertex's.
[[gnu::always_inline]] inline int rounding_verdicts(__m128d first, __m128d second) {
    const __m128i low = _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(first), _mm_castpd_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i high = _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(first), _mm_castpd_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i tie = _mm_cmpeq_epi32(_mm_and_si128(low, _mm_set1_epi32(0x1FFFFFFF)), _mm_set1_epi32(0x10000000));
    const __m128i field = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(high, 20), _mm_set1_epi32(0x7FF)), _mm_set1_epi32(1023 - 126));
    const __m128i normal = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), field), _mm_cmplt_epi32(field, _mm_set1_epi32(253)));
    const __m128i zero = _mm_and_si128(_mm_cmpeq_epi32(low, _mm_setzero_si128()),
                                       _mm_cmpeq_epi32(_mm_and_si128(high, _mm_set1_epi32(0x7FFFFFFF)), _mm_setzero_si128()));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_andnot_si128(tie, normal), zero)));
}

// Coordinate 0, 1 or 2 of a vertex.
template <int I>
float& coordinate(Vertex& v) {
    if constexpr (I == 0) return v.x;
    else if constexpr (I == 1) return v.y;
    else return v.z;
}

// The turn of one vertex's pair: (a c, b c) + (-(b s), a s), the products exact, one
// rounding each.
template <int A, int B>
__m128d turned(Vertex& v, __m128d c, __m128d s) {
    const __m128d ab = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, coordinate<B>(v), coordinate<A>(v)));
    const __m128d sb_sa = _mm_mul_pd(_mm_shuffle_pd(ab, ab, 1), s);
    return _mm_add_pd(_mm_mul_pd(ab, c), _mm_xor_pd(sb_sa, _mm_set_pd(0.0, -0.0)));
}

template <int A, int B>
void store_pair(Vertex& v, __m128d t) {
    const __m128 out = _mm_cvtpd_ps(t);
    coordinate<A>(v) = _mm_cvtss_f32(out);
    coordinate<B>(v) = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
}

// The two coordinates of a vertex when they are next to each other in memory.
template <int A>
__m128 load_neighbours(Vertex& v) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&coordinate<A>(v))));
}

template <int A>
void store_neighbours(Vertex& v, __m128 pair) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&coordinate<A>(v)), _mm_castps_si128(pair));
}

// The turn about x or z, whose two coordinates are neighbours: two vertices at a time.
template <int A>
void turn_neighbours(Body& body, const RotationStep& step, void (*exact_rotate)(Vertex&, float, float)) {
    const __m128d c = _mm_set1_pd(step.cos_angle), s = _mm_set1_pd(step.sin_angle);
    const __m128d sign = _mm_set_pd(0.0, -0.0);
    const int32_t n = body.vertex_count;
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        Vertex& v = body.vertices[i];
        Vertex& w = body.vertices[i + 1];
        const __m128 pairs = _mm_movelh_ps(load_neighbours<A>(v), load_neighbours<A>(w));
        const __m128d pv = _mm_cvtps_pd(pairs), pw = _mm_cvtps_pd(_mm_movehl_ps(pairs, pairs));
        const __m128d tv = _mm_add_pd(_mm_mul_pd(pv, c), _mm_xor_pd(_mm_mul_pd(_mm_shuffle_pd(pv, pv, 1), s), sign));
        const __m128d tw = _mm_add_pd(_mm_mul_pd(pw, c), _mm_xor_pd(_mm_mul_pd(_mm_shuffle_pd(pw, pw, 1), s), sign));
        const int verdicts = rounding_verdicts(tv, tw);
        if (verdicts == 15) {
            const __m128 out = _mm_movelh_ps(_mm_cvtpd_ps(tv), _mm_cvtpd_ps(tw));
            store_neighbours<A>(v, out);
            store_neighbours<A>(w, _mm_movehl_ps(out, out));
            continue;
        }
        if ((verdicts & 3) == 3) store_neighbours<A>(v, _mm_cvtpd_ps(tv));
        else exact_rotate(v, step.cos_angle, step.sin_angle);
        if ((verdicts & 12) == 12) store_neighbours<A>(w, _mm_cvtpd_ps(tw));
        else exact_rotate(w, step.cos_angle, step.sin_angle);
    }
    if (i < n) {
        Vertex& v = body.vertices[i];
        const __m128d t = turned<A, A + 1>(v, c, s);
        if ((rounding_verdicts(t, t) & 3) == 3) store_neighbours<A>(v, _mm_cvtpd_ps(t));
        else exact_rotate(v, step.cos_angle, step.sin_angle);
    }
}

template <int A, int B>
void turn_plane(Body& body, const RotationStep& step, void (*exact_rotate)(Vertex&, float, float)) {
    const __m128d c = _mm_set1_pd(step.cos_angle), s = _mm_set1_pd(step.sin_angle);
    const int32_t n = body.vertex_count;
    for (int32_t i = 0; i < n; i += 2) {
        Vertex& v = body.vertices[i];
        Vertex& w = body.vertices[i + 1 < n ? i + 1 : i];  // an odd last vertex pairs with itself
        const __m128d tv = turned<A, B>(v, c, s), tw = turned<A, B>(w, c, s);
        const int verdicts = rounding_verdicts(tv, tw);
        if ((verdicts & 3) == 3) store_pair<A, B>(v, tv);
        else exact_rotate(v, step.cos_angle, step.sin_angle);
        if (&w == &v) break;
        if ((verdicts & 12) == 12) store_pair<A, B>(w, tw);
        else exact_rotate(w, step.cos_angle, step.sin_angle);
    }
}

// One row of m v: ((m0 x + m1 y) + m2 z), the products exact in double. The double sum
// is within 2^-52 of the sum of the products' magnitudes from the exact value, the
// extended one within 2^-63 (x87; quadruple precision within 2^-112): with a margin,
// every value within 2^-50 of that sum of the double gives the extended result's float
// when rounds_alike says so. All-zero products add up exactly, with the same sign of
// zero in both. Checked by RotationsAreBitForBitTheExtendedOnes.
bool matrix_row(const float* m, double x, double y, double z, float& out) {
    const double p0 = m[0] * x, p1 = m[1] * y, p2 = m[2] * z;
    const double sum = (p0 + p1) + p2;
    const double size = std::fabs(p0) + std::fabs(p1) + std::fabs(p2);
    out = static_cast<float>(sum);
    return size == 0.0 || rounds_alike(sum, size * 0x1p-50);
}

void turn_about_axis(Body& body, const Matrix3& m) {
    for (int32_t i = 0; i < body.vertex_count; ++i) {
        Vertex& v = body.vertices[i];
        float x, y, z;
        if (matrix_row(m.m[0], v.x, v.y, v.z, x) && matrix_row(m.m[1], v.x, v.y, v.z, y) &&
            matrix_row(m.m[2], v.x, v.y, v.z, z)) {
            v = Vertex{x, y, z};
        } else {
            apply_matrix(v, m);
        }
    }
}

BodyTable& table() { return scene_state.table; }

}  // namespace

void rotate_vertex_x(Vertex& v, float cos_angle, float sin_angle) {
    const Wide c = cos_angle, s = sin_angle;
    const Vertex old = v;
    v.y = entry(old.y * c - old.z * s);
    v.z = entry(old.y * s + old.z * c);
}

void rotate_vertex_y(Vertex& v, float cos_angle, float sin_angle) {
    const Wide c = cos_angle, s = sin_angle;
    const Vertex old = v;
    v.x = entry(old.x * c - old.z * s);
    v.z = entry(old.x * s + old.z * c);
}

void rotate_vertex_z(Vertex& v, float cos_angle, float sin_angle) {
    const Wide c = cos_angle, s = sin_angle;
    const Vertex old = v;
    v.x = entry(old.x * c - old.y * s);
    v.y = entry(old.x * s + old.y * c);
}

Matrix3 build_axis_matrix(const Vertex& a, float cos_angle, float sin_angle) {
    const Vertex u = unit_axis(a);
    const Wide c = cos_angle, s = sin_angle;
    const Wide t = 1.0 - c;
    const Wide x = u.x, y = u.y, z = u.z;
    Matrix3 r;
    r.m[0][0] = entry(t * x * x + c);
    r.m[0][1] = entry(t * x * y - s * z);
    r.m[0][2] = entry(t * x * z + s * y);
    r.m[1][0] = entry(t * x * y + s * z);
    r.m[1][1] = entry(t * y * y + c);
    r.m[1][2] = entry(t * y * z - s * x);
    r.m[2][0] = entry(t * x * z - s * y);
    r.m[2][1] = entry(t * y * z + s * x);
    r.m[2][2] = entry(t * z * z + c);
    return r;
}

void apply_matrix(Vertex& v, const Matrix3& m) {
    const Wide x = v.x, y = v.y, z = v.z;
    v.x = entry(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z);
    v.y = entry(m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z);
    v.z = entry(m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z);
}

void rotate_body(Body& body, char code, const RotationStep& step) {
    switch (code) {
    case 'x': turn_neighbours<1>(body, step, rotate_vertex_x); break;
    case 'y': turn_plane<0, 2>(body, step, rotate_vertex_y); break;
    case 'z': turn_neighbours<0>(body, step, rotate_vertex_z); break;
    case 'r': {
        turn_about_axis(body, build_axis_matrix(step.axis, step.cos_angle, step.sin_angle));
        break;
    }
    default: break;
    }
}

void scale_body(Body& body, float f) {
    for (int32_t i = 0; i < body.vertex_count; ++i) body.vertices[i] = vec_scale(body.vertices[i], f);
}

void translate_body(Body& body, const Vertex& d) {
    for (int32_t i = 0; i < body.vertex_count; ++i) body.vertices[i] = vec_add(body.vertices[i], d);
}

void rotate_all(char code, const RotationStep& step) {
    for (int16_t j = 0; j < table().body_count; ++j) rotate_body(table().bodies[j], code, step);
}

void scale_all(float f) {
    for (int16_t j = 0; j < table().body_count; ++j) scale_body(table().bodies[j], f);
}

void translate_all(const Vertex& d) {
    for (int16_t j = 0; j < table().body_count; ++j) translate_body(table().bodies[j], d);
}
