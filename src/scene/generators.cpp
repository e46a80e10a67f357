// The five primitive generators: cube, tetrahedron, sphere, torus and cylinder.
#include "scene/generators.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "scene/random_draw.h"
#include "scene/vector.h"

namespace {

using Wide = long double;

// Pi is taken as the 32-bit float nearest to it, so a quarter turn misses the axes
// slightly.
constexpr float PI_F = 3.1415927f;

// Every angle is worked out in extended precision and stored as a 32-bit float; its
// cosine and sine are then taken of that stored value, in double precision.
double stored_angle(Wide angle) { return static_cast<float>(angle); }

// The angle of step k of n around a full turn.
double turn_angle(int32_t k, int32_t n) { return stored_angle(Wide{PI_F} * 2.0 * k / n); }

float coord(Wide value) { return static_cast<float>(value); }

// A generator cannot make a mesh from a segment count below 1; the Object menu never
// passes one.
void require_segments(bool ok, const char* generator) {
    if (!ok) throw std::logic_error(std::string(generator) + ": a segment count below 1");
}

// Allocates the arrays and sets the counts. On failure the body comes back with
// counts 0, the failure result of every generator.
bool start_body(Body& body, int32_t vertex_count, int32_t face_count) {
    body = Body{};
    if (body_alloc(body, vertex_count, face_count) != BODY_ALLOC_OK) return false;
    body_set_counts(body, vertex_count, face_count);
    return true;
}

void set_quad(Face& f, int32_t a, int32_t b, int32_t c, int32_t d) {
    f.corner_count = 4;
    f.corners[0] = static_cast<int16_t>(a);
    f.corners[1] = static_cast<int16_t>(b);
    f.corners[2] = static_cast<int16_t>(c);
    f.corners[3] = static_cast<int16_t>(d);
}

// The fourth corner of a triangle stays 0.
void set_triangle(Face& f, int32_t a, int32_t b, int32_t c) {
    f.corner_count = 3;
    f.corners[0] = static_cast<int16_t>(a);
    f.corners[1] = static_cast<int16_t>(b);
    f.corners[2] = static_cast<int16_t>(c);
    f.corners[3] = 0;
}

// The colours of a mesh made of rings of ring_length faces: face 0 gets first, each
// later face the previous colour XOR flip, except that the first face of every ring
// after the first repeats the previous colour.
void color_rings(Body& body, int32_t ring_length, uint8_t first, uint8_t flip) {
    uint8_t color = first;
    for (int32_t i = 0; i < body.face_count; ++i) {
        if (i > 0 && i % ring_length != 0) color = static_cast<uint8_t>(color ^ flip);
        body.faces[i].color = color;
    }
}

// Vertex i = location + t_i x (size x 0.5), the offset rounded before the addition.
void place_corners(Body& body, const Vertex& location, float size, const Vertex* t) {
    const auto half = static_cast<float>(size * 0.5);
    for (int32_t i = 0; i < body.vertex_count; ++i) {
        body.vertices[i] = vec_add(location, vec_scale(t[i], half));
    }
}

const Vertex CUBE_CORNERS[8] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                                {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
const int16_t CUBE_FACES[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6},
                                  {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7}};
const uint8_t CUBE_COLORS[6] = {14, 12, 11, 10, 8, 9};

// k = sqrt(2)/4 and 3k as 32-bit floats; the base's x offsets are 0.866, not sqrt(3)/2.
constexpr float TETRA_K = 0.35355338f;
constexpr float TETRA_3K = 1.0606601f;
constexpr float TETRA_X = 0.866f;
const Vertex TETRA_CORNERS[4] = {{0, 1, -TETRA_K}, {TETRA_X, -0.5f, -TETRA_K},
                                 {-TETRA_X, -0.5f, -TETRA_K}, {0, 0, TETRA_3K}};
const int16_t TETRA_FACES[4][3] = {{1, 0, 3}, {2, 1, 3}, {0, 2, 3}, {0, 1, 2}};
const uint8_t TETRA_COLORS[4] = {14, 12, 11, 10};

// Ring 0 lies 0.001 radian above the south pole; ring bands lies on the north pole.
double sphere_latitude(int32_t j, int32_t bands) {
    if (j == 0) return stored_angle(-Wide{PI_F} / 2 + 0.001);
    return stored_angle(Wide{PI_F} * j / bands + -(Wide{PI_F} / 2));
}

void fill_sphere_vertices(Body& body, const Vertex& centre, float radius, int32_t m, int32_t n) {
    for (int32_t j = 0; j <= m; ++j) {
        const double phi = sphere_latitude(j, m);
        const Wide cos_phi = std::cos(phi), sin_phi = std::sin(phi);
        for (int32_t k = 0; k < n; ++k) {
            const double theta = turn_angle(k, n);
            body.vertices[j * n + k] = Vertex{coord(cos_phi * radius * std::cos(theta) + centre.x),
                                              coord(cos_phi * radius * std::sin(theta) + centre.y),
                                              coord(sin_phi * radius + centre.z)};
        }
    }
}

void fill_torus_vertices(Body& body, const Vertex& centre, float big_r, float small_r, int32_t m, int32_t n) {
    for (int32_t p = 0; p < m; ++p) {
        const double u = turn_angle(p, m);
        const Wide ring = small_r * Wide{std::cos(u)} + big_r;
        const Wide z = small_r * Wide{std::sin(u)} + centre.z;
        for (int32_t q = 0; q < n; ++q) {
            const double v = turn_angle(q, n);
            body.vertices[p * n + q] =
                Vertex{coord(ring * std::cos(v) + centre.x), coord(ring * std::sin(v) + centre.y), coord(z)};
        }
    }
}

// The quads between ring j and ring j + 1 (ring rows taken mod row_count), for j
// from 0 to band_count - 1: (j, k), (j, k + 1), (j + 1, k + 1), (j + 1, k).
void fill_ring_faces(Body& body, int32_t band_count, int32_t row_count, int32_t n) {
    for (int32_t j = 0; j < band_count; ++j) {
        const int32_t here = j * n, next = (j + 1) % row_count * n;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t k1 = (k + 1) % n;
            set_quad(body.faces[here + k], here + k, here + k1, next + k1, next + k);
        }
    }
}

}  // namespace

Body make_cube(const Vertex& location, float size) {
    Body body;
    if (!start_body(body, 8, 6)) return body;
    place_corners(body, location, size, CUBE_CORNERS);
    for (int32_t f = 0; f < 6; ++f) {
        const int16_t* c = CUBE_FACES[f];
        set_quad(body.faces[f], c[0], c[1], c[2], c[3]);
        body.faces[f].color = CUBE_COLORS[f];
    }
    return body;
}

Body make_tetrahedron(const Vertex& location, float size) {
    Body body;
    if (!start_body(body, 4, 4)) return body;
    place_corners(body, location, size, TETRA_CORNERS);
    for (int32_t f = 0; f < 4; ++f) {
        const int16_t* c = TETRA_FACES[f];
        set_triangle(body.faces[f], c[0], c[1], c[2]);
        body.faces[f].color = TETRA_COLORS[f];
    }
    return body;
}

Body make_sphere(const Vertex& centre, float radius, int16_t bands, int16_t segments) {
    // The colours are drawn first, whatever happens next.
    const auto a = static_cast<uint8_t>(random_draw() % 16);
    const auto b = static_cast<uint8_t>(random_draw() % 16);
    require_segments(bands >= 1 && segments >= 1, "make_sphere");
    const int32_t m = bands, n = segments;
    Body body;
    if (!start_body(body, n * (m + 1), n * m)) return body;
    fill_sphere_vertices(body, centre, radius, m, n);
    // Ring m is the last row of vertices: the bands do not wrap round.
    fill_ring_faces(body, m, m + 1, n);
    color_rings(body, n, a, b);
    return body;
}

Body make_torus(const Vertex& centre, float torus_radius, float tube_radius, int16_t tube_segments,
                int16_t torus_segments) {
    require_segments(tube_segments >= 1 && torus_segments >= 1, "make_torus");
    const int32_t m = tube_segments, n = torus_segments;
    Body body;
    if (!start_body(body, m * n, m * n)) return body;
    fill_torus_vertices(body, centre, torus_radius, tube_radius, m, n);
    // The last band closes the tube onto ring 0.
    fill_ring_faces(body, m, m, n);
    color_rings(body, n, 15, 3);
    return body;
}

Body make_cylinder(const Vertex& centre, float radius, float half_height, int16_t segments) {
    require_segments(segments >= 1, "make_cylinder");
    const int32_t n = segments;
    Body body;
    if (!start_body(body, 2 * n + 2, 3 * n)) return body;
    const float bottom = coord(Wide{centre.z} - half_height), top = coord(Wide{centre.z} + half_height);
    for (int32_t k = 0; k < n; ++k) {
        const double theta = turn_angle(k, n);
        const float x = coord(radius * Wide{std::cos(theta)} + centre.x);
        const float y = coord(radius * Wide{std::sin(theta)} + centre.y);
        body.vertices[k] = Vertex{x, y, bottom};
        body.vertices[n + k] = Vertex{x, y, top};
    }
    body.vertices[2 * n] = Vertex{centre.x, centre.y, bottom};
    body.vertices[2 * n + 1] = Vertex{centre.x, centre.y, top};
    for (int32_t k = 0; k < n; ++k) {
        const int32_t k1 = (k + 1) % n;
        set_quad(body.faces[k], k, k1, n + k1, n + k);
        set_triangle(body.faces[n + k], k1, k, 2 * n);
        set_triangle(body.faces[2 * n + k], n + k, n + k1, 2 * n + 1);
    }
    // Each group of n faces alternates 11 and 10 from its own first face.
    for (int32_t f = 0; f < 3 * n; ++f) {
        body.faces[f].color = static_cast<uint8_t>((f % n) % 2 == 0 ? 11 : 10);
    }
    return body;
}
