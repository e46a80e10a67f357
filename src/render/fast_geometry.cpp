// The back-face test and the depth key in double precision with exactness guards;
// each guard that cannot vouch for a value hands it to the extended definition.
//
// Two facts carry the fast paths here:
// - The difference of two floats rounded to a float is the same whether it is formed
//   in float, double or extended arithmetic. When it needs more than 53 bits, one
//   operand is below 2^-29 of the other and the exact difference lies within 2^-29 of
//   the larger operand's magnitude from it, far inside one float rounding interval, so
//   rounding it first to double or extended cannot move it to another float. Hence
//   vec_sub of two vertices is a plain float subtraction.
// - The product of two floats is exact in double (48 significant bits).
#include "render/fast_geometry.h"

#include <algorithm>
#include <cmath>

#include "render/exact_round.h"
#include "render/face.h"
#include "render/render.h"
#include "render/view.h"

GuardCounts guard_counts;

namespace {

struct Delta {
    float x, y, z;
};

Delta minus(const Vertex& a, const Vertex& b) { return Delta{a.x - b.x, a.y - b.y, a.z - b.z}; }

constexpr unsigned HIDDEN = 0, VISIBLE = 1, UNDECIDED = 2;

// The class of t against a tolerance: visible when the extended value behind it is
// certainly below -2^-150 (half the least float, which itself rounds to -0, so only a
// value below it gives a float below zero), hidden when it is certainly at least zero.
// NaN is neither. Written without branches: the sign is data.
unsigned classify(double t, double tolerance) {
    const unsigned visible = t < -(tolerance + 0x1p-140);
    const unsigned hidden = t > tolerance;
    const unsigned undecided = (visible | hidden) ^ 1u;
    return visible | undecided << 1;
}

// The parallel test: t = (B - A).x (C - A).y - (B - A).y (C - A).x, the two products
// exact in double and extended, so the double difference is the exact one rounded
// once and has its sign; only its size near zero needs the margin. t == 0 is exact.
unsigned parallel_class(const Delta& ab, const Delta& ac) {
    const double t = static_cast<double>(ab.x) * ac.y - static_cast<double>(ab.y) * ac.x;
    return t == 0.0 ? HIDDEN : classify(t, 0.0);
}

// The perspective test: N = (B - A) x (C - A) with each component rounded to a float,
// t = (A - observer) . N in extended precision, rounded to a float. The double normal
// is the exact one rounded once; the float normal of the definition lies within
// 2^-23.8 |N_i| + 2^-150 of it per component (refused when the normal could reach the
// float overflow), and the two dot products differ by less than
// 2^-23.7 sum |V_i| |N_i| + 2^-150 sum |V_i|. The tolerance
// 2^-20 (sum |V_i|) (sum |N_i| + 2^-126) covers that with room.
unsigned perspective_class(const Delta& ab, const Delta& ac, const Delta& v) {
    const double nx = static_cast<double>(ab.y) * ac.z - static_cast<double>(ab.z) * ac.y;
    const double ny = static_cast<double>(ab.z) * ac.x - static_cast<double>(ab.x) * ac.z;
    const double nz = static_cast<double>(ab.x) * ac.y - static_cast<double>(ab.y) * ac.x;
    const double t = (v.y * ny + v.x * nx) + v.z * nz;
    const double normal = std::fabs(nx) + std::fabs(ny) + std::fabs(nz);
    const double sight = std::fabs(static_cast<double>(v.x)) + std::fabs(static_cast<double>(v.y)) +
                         std::fabs(static_cast<double>(v.z));
    const unsigned c = classify(t, sight * (normal + 0x1p-126) * 0x1p-20);
    return normal < 0x1p127 ? c : UNDECIDED;
}

template <bool Perspective>
unsigned face_class(const Body& body, const Face& face, const Delta& v) {
    const Vertex& a = body.vertices[face.corners[0]];
    const Delta ab = minus(body.vertices[face.corners[1]], a);
    const Delta ac = minus(body.vertices[face.corners[2]], a);
    if constexpr (Perspective) return perspective_class(ab, ac, v);
    else return parallel_class(ab, ac);
}

bool visible_by_definition(const Body& body, const Face& face) {
    ++guard_counts.visibility;
    return face_visible(body, face) != 0;
}

template <bool Perspective>
void classify_faces(const Body& body, uint8_t* visible) {
    const Vertex observer = render_state.view.observer;
    for (int32_t k = 0; k < body.face_count; ++k) {
        const Face& face = body.faces[k];
        const unsigned c = face_class<Perspective>(body, face, minus(body.vertices[face.corners[0]], observer));
        visible[k] = static_cast<uint8_t>(c != UNDECIDED ? c : visible_by_definition(body, face));
    }
}

// The depth D.y^2 + D.x^2 + D.z^2 of D = A - observer: the squares are exact in double,
// the two double sums lie within 2^-52 of the value from the exact sum and the
// extended ones within 2^-63, so every value within 2^-50 of it takes the float of the
// extended sum when rounds_alike says so. A zero sum is exact (+0 in both).
bool depth_of(const Delta& d, float& depth) {
    const double x = d.x, y = d.y, z = d.z;
    const double sum = (y * y + x * x) + z * z;
    depth = static_cast<float>(sum);
    return sum == 0.0 || rounds_alike(sum, sum * 0x1p-50);
}

template <bool Perspective>
int32_t visible_faces_with_depth(const Body& body, int16_t body_index, SortEntry* entries) {
    const Vertex observer = render_state.view.observer;
    int32_t count = 0;
    for (int16_t k = 0; k < body.face_count; ++k) {
        const Face& face = body.faces[k];
        const Delta v = minus(body.vertices[face.corners[0]], observer);
        const unsigned c = face_class<Perspective>(body, face, v);
        if (c == HIDDEN || (c == UNDECIDED && !visible_by_definition(body, face))) continue;
        float depth;
        if (!depth_of(v, depth)) {
            ++guard_counts.depths;
            depth = face_depth(body, face);
        }
        entries[count++] = SortEntry{depth, k, body_index};
    }
    return count;
}

}  // namespace

void faces_visible_fast(const Body& body, uint8_t* visible) {
    if (render_state.view.projection == 0) classify_faces<true>(body, visible);
    else classify_faces<false>(body, visible);
}

int32_t append_visible_faces(const Body& body, int16_t body_index, SortEntry* entries) {
    return render_state.view.projection == 0 ? visible_faces_with_depth<true>(body, body_index, entries)
                                             : visible_faces_with_depth<false>(body, body_index, entries);
}
