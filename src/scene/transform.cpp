// Body transforms: rotation, scaling and translation of every vertex.
#include "scene/transform.h"

#include <cmath>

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

void rotate_vertices(Body& body, void (*rotate)(Vertex&)) {
    for (int32_t i = 0; i < body.vertex_count; ++i) rotate(body.vertices[i]);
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
    case 'x': rotate_vertices(body, rotate_vertex_x); break;
    case 'y': rotate_vertices(body, rotate_vertex_y); break;
    case 'z': rotate_vertices(body, rotate_vertex_z); break;
    case 'r': {
        const Matrix3 m = build_axis_matrix(render_state.view.axis);
        for (int32_t i = 0; i < body.vertex_count; ++i) apply_matrix(body.vertices[i], m);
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
