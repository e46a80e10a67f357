// Body transforms: rotation, scaling and translation of every vertex.
#include "scene/transform.h"

#include <emmintrin.h>

#include <cmath>

#include "render/exact_round.h"
#include "render/view.h"
#include "scene/vector.h"

namespace {

using Wide = long double;

// Every rotation reads the current step from the view.
Wide step_cos() { return render_state.view.cos_angle; }
Wide step_sin() { return render_state.view.sin_angle; }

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
// (48 significant bits), so each new coordinate is its exact value rounded once, as in
// extended precision; double_rounds_like_extended tells when the float of the double
// is the float of the extended value. The two coordinates go through SSE2 together;
// a vertex where the test fails for either is turned by the extended-precision rotate.
//
// SSE2 form of double_rounds_like_extended for both lanes: a lane passes when it is zero,
// or when its exponent lies in the normal float range and its low 29 bits are not a
// float midpoint's 0x10000000.
__m128d rounds_like_extended(__m128d r) {
    const __m128i bits = _mm_castpd_si128(r);
    const __m128i low = _mm_and_si128(bits, _mm_set1_epi64x(0x1FFFFFFF));
    const __m128i midpoint = _mm_cmpeq_epi32(low, _mm_set1_epi64x(0x10000000));
    // Each 64-bit lane is a midpoint when its low dword compares equal (the high one is zero).
    const __m128i tie = _mm_shuffle_epi32(midpoint, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i field = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 20), _mm_set1_epi32(0x7FF)), _mm_set1_epi32(1023 - 126));
    const __m128i normal = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), field), _mm_cmplt_epi32(field, _mm_set1_epi32(253)));
    const __m128i wide = _mm_shuffle_epi32(normal, _MM_SHUFFLE(3, 3, 1, 1));  // the high dwords' verdict
    const __m128d fine = _mm_castsi128_pd(_mm_andnot_si128(tie, wide));
    return _mm_or_pd(fine, _mm_cmpeq_pd(r, _mm_setzero_pd()));
}

// Coordinate 0, 1 or 2 of a vertex.
template <int I>
float& coordinate(Vertex& v) {
    if constexpr (I == 0) return v.x;
    else if constexpr (I == 1) return v.y;
    else return v.z;
}

template <int A, int B>
void turn_plane(Body& body, void (*exact_rotate)(Vertex&)) {
    const __m128d c = _mm_set1_pd(render_state.view.cos_angle), s = _mm_set1_pd(render_state.view.sin_angle);
    const __m128d signs = _mm_set_pd(1.0, -1.0);
    for (int32_t i = 0; i < body.vertex_count; ++i) {
        Vertex& v = body.vertices[i];
        float& a = coordinate<A>(v);
        float& b = coordinate<B>(v);
        const __m128d ab = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, b, a));
        // (a c, b c) + (-(b s), a s): the products exact, one rounding each.
        const __m128d turned = _mm_add_pd(_mm_mul_pd(ab, c), _mm_mul_pd(_mm_mul_pd(_mm_shuffle_pd(ab, ab, 1), s), signs));
        if (_mm_movemask_pd(rounds_like_extended(turned)) == 3) {
            const __m128 out = _mm_cvtpd_ps(turned);
            a = _mm_cvtss_f32(out);
            b = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
        } else {
            exact_rotate(v);
        }
    }
}

// One row of m v: ((m0 x + m1 y) + m2 z), the products exact in double. The double sum
// is within 2^-52 of the sum of the products' magnitudes from the exact value, the
// extended one within 2^-63: with a margin, every value within 2^-50 of that sum of
// the double gives the extended result's float when rounds_alike says so. All-zero
// products add up exactly, with the same sign of zero in both.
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

void rotate_vertex_x(Vertex& v) {
    const Wide c = step_cos(), s = step_sin();
    const Vertex old = v;
    v.y = entry(old.y * c - old.z * s);
    v.z = entry(old.y * s + old.z * c);
}

void rotate_vertex_y(Vertex& v) {
    const Wide c = step_cos(), s = step_sin();
    const Vertex old = v;
    v.x = entry(old.x * c - old.z * s);
    v.z = entry(old.x * s + old.z * c);
}

void rotate_vertex_z(Vertex& v) {
    const Wide c = step_cos(), s = step_sin();
    const Vertex old = v;
    v.x = entry(old.x * c - old.y * s);
    v.y = entry(old.x * s + old.y * c);
}

Matrix3 build_axis_matrix(const Vertex& a) {
    const Vertex u = unit_axis(a);
    const Wide c = step_cos(), s = step_sin();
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

void rotate_body(Body& body, char code) {
    switch (code) {
    case 'x': turn_plane<1, 2>(body, rotate_vertex_x); break;
    case 'y': turn_plane<0, 2>(body, rotate_vertex_y); break;
    case 'z': turn_plane<0, 1>(body, rotate_vertex_z); break;
    case 'r': {
        turn_about_axis(body, build_axis_matrix(render_state.view.axis));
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

void rotate_all(char code) {
    for (int16_t j = 0; j < table().body_count; ++j) rotate_body(table().bodies[j], code);
}

void scale_all(float f) {
    for (int16_t j = 0; j < table().body_count; ++j) scale_body(table().bodies[j], f);
}

void translate_all(const Vertex& d) {
    for (int16_t j = 0; j < table().body_count; ++j) translate_body(table().bodies[j], d);
}
