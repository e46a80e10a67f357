// Body transforms: rotation, scaling and translation of every vertex.
#include "scene/transform.h"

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
// is the float of the extended value. A vertex where it cannot tell is turned by the
// extended-precision rotate instead.
template <float Vertex::*A, float Vertex::*B>
void turn_plane(Body& body, void (*exact_rotate)(Vertex&)) {
    const double c = render_state.view.cos_angle, s = render_state.view.sin_angle;
    for (int32_t i = 0; i < body.vertex_count; ++i) {
        Vertex& v = body.vertices[i];
        const double a = v.*A, b = v.*B;
        const double a2 = a * c - b * s, b2 = a * s + b * c;
        if (double_rounds_like_extended(a2) && double_rounds_like_extended(b2)) {
            v.*A = static_cast<float>(a2);
            v.*B = static_cast<float>(b2);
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
    case 'x': turn_plane<&Vertex::y, &Vertex::z>(body, rotate_vertex_x); break;
    case 'y': turn_plane<&Vertex::x, &Vertex::z>(body, rotate_vertex_y); break;
    case 'z': turn_plane<&Vertex::x, &Vertex::y>(body, rotate_vertex_z); break;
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
