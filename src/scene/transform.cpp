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
// go through the double lanes together; a vertex where the test fails for either coordinate is
// turned by the extended-precision rotate. Both extended formats: the argument needs
// only that e is x rounded once to more than 53 bits (64 for x87, 113 for quadruple
// precision). Checked by RotationsAreBitForBitTheExtendedOnes (a midpoint less 2^-60).
//
// The test on the four coordinates of two vertices at once: a lane passes when it is
// zero, or when its exponent lies in the normal float range and its low 29 bits are
// not a float midpoint's 0x10000000 (NaN, infinities and values outside the normal
// float range are refused). Bits 0-1 of the result are the first vertex's.
[[gnu::always_inline]] inline int rounding_verdicts(f64x2 first, f64x2 second) {
    const i32x4 low = as_i32(shuffle_f32<0, 2, 0, 2>(f64_as_f32(first), f64_as_f32(second)));
    const i32x4 high = as_i32(shuffle_f32<1, 3, 1, 3>(f64_as_f32(first), f64_as_f32(second)));
    const i32x4 tie = equal_i32(and_bits(low, splat_i32(0x1FFFFFFF)), splat_i32(0x10000000));
    const i32x4 field = sub_i32(and_bits(shift_right_u32(high, 20), splat_i32(0x7FF)), splat_i32(1023 - 126));
    const i32x4 normal = mask_off(greater_i32(zero_i32(), field), less_i32(field, splat_i32(253)));
    const i32x4 zero = and_bits(equal_i32(low, zero_i32()),
                                equal_i32(and_bits(high, splat_i32(0x7FFFFFFF)), zero_i32()));
    return mask_of_f32(as_f32(or_bits(mask_off(tie, normal), zero)));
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
f64x2 turned(Vertex& v, f64x2 c, f64x2 s) {
    const float a = coordinate<A>(v);
    const f64x2 ab = f32_to_f64(make_f32(a, coordinate<B>(v), 0.0f, 0.0f));
    const f64x2 sb_sa = mul_f64(shuffle_f64<1, 0>(ab, ab), s);
    return add_f64(mul_f64(ab, c), xor_f64(sb_sa, make_f64(-0.0, 0.0)));
}

template <int A, int B>
void store_pair(Vertex& v, f64x2 t) {
    const f32x4 out = f64_to_f32(t);
    coordinate<A>(v) = lane0_f32(out);
    coordinate<B>(v) = lane0_f32(shuffle_f32<1, 0, 0, 0>(out, out));
}

// The two coordinates of a vertex when they are next to each other in memory.
template <int A>
f32x4 load_neighbours(Vertex& v) {
    return as_f32(load64(&coordinate<A>(v)));
}

template <int A>
void store_neighbours(Vertex& v, f32x4 pair) {
    store64(&coordinate<A>(v), as_i32(pair));
}

// The turn about x or z, whose two coordinates are neighbours: two vertices at a time.
template <int A>
void turn_neighbours(Body& body, const RotationStep& step, void (*exact_rotate)(Vertex&, float, float)) {
    const f64x2 c = splat_f64(step.cos_angle), s = splat_f64(step.sin_angle);
    const f64x2 sign = make_f64(-0.0, 0.0);
    const int32_t n = body.vertex_count;
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        Vertex& v = body.vertices[i];
        Vertex& w = body.vertices[i + 1];
        const f32x4 pairs = lows_f32(load_neighbours<A>(v), load_neighbours<A>(w));
        const f64x2 pv = f32_to_f64(pairs), pw = f32_to_f64(highs_f32(pairs, pairs));
        const f64x2 tv = add_f64(mul_f64(pv, c), xor_f64(mul_f64(shuffle_f64<1, 0>(pv, pv), s), sign));
        const f64x2 tw = add_f64(mul_f64(pw, c), xor_f64(mul_f64(shuffle_f64<1, 0>(pw, pw), s), sign));
        const int verdicts = rounding_verdicts(tv, tw);
        if (verdicts == 15) {
            const f32x4 out = lows_f32(f64_to_f32(tv), f64_to_f32(tw));
            store_neighbours<A>(v, out);
            store_neighbours<A>(w, highs_f32(out, out));
            continue;
        }
        if ((verdicts & 3) == 3) store_neighbours<A>(v, f64_to_f32(tv));
        else exact_rotate(v, step.cos_angle, step.sin_angle);
        if ((verdicts & 12) == 12) store_neighbours<A>(w, f64_to_f32(tw));
        else exact_rotate(w, step.cos_angle, step.sin_angle);
    }
    if (i < n) {
        Vertex& v = body.vertices[i];
        const f64x2 t = turned<A, A + 1>(v, c, s);
        if ((rounding_verdicts(t, t) & 3) == 3) store_neighbours<A>(v, f64_to_f32(t));
        else exact_rotate(v, step.cos_angle, step.sin_angle);
    }
}

template <int A, int B>
void turn_plane(Body& body, const RotationStep& step, void (*exact_rotate)(Vertex&, float, float)) {
    const f64x2 c = splat_f64(step.cos_angle), s = splat_f64(step.sin_angle);
    const int32_t n = body.vertex_count;
    for (int32_t i = 0; i < n; i += 2) {
        Vertex& v = body.vertices[i];
        Vertex& w = body.vertices[i + 1 < n ? i + 1 : i];  // an odd last vertex pairs with itself
        const f64x2 tv = turned<A, B>(v, c, s), tw = turned<A, B>(w, c, s);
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
