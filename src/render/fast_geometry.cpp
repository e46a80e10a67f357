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

#include <emmintrin.h>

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

// A face the double tests leave open goes to the definition.
template <bool Perspective>
bool visible_in_double(const Body& body, const Face& face, const Vertex& observer) {
    const unsigned c = face_class<Perspective>(body, face, minus(body.vertices[face.corners[0]], observer));
    return c != UNDECIDED ? c == VISIBLE : visible_by_definition(body, face);
}

// ---- The perspective test for four faces at once, in float --------------------------
//
// The differences B - A, C - A and A - observer are formed exactly as the definition
// forms them (the float subtraction). From there the normal and t are computed in
// float. Each float product and sum is off by at most 2^-24 of its size (plus 2^-150
// below the normal range), so with p_i, q_i the two products of normal component i
// (each at most M_ab M_ac, the largest components of B - A and C - A in size), the
// float t lies within 2^-20.6 |V|_1 M_ab M_ac + 2^-146 |V|_1 + 2^-147 of the extended
// value of the definition (whose float normal is off by 2^-24 |N_i| + 2^-150 from the
// exact one). The tolerance 2^-19 |V|_1 (M_ab M_ac + 2^-126) + 2^-140 covers that three
// times, also when it is itself computed in float, and keeps a certainly visible t
// below -2^-141. With M_ab M_ac and |V|_1 M_ab M_ac below 2^100 nothing overflows, in
// float or in the definition's float normal; NaN fails every comparison.

struct Lanes {
    __m128 x, y, z;
};

// (x, y, z, 0) of a vertex, reading its twelve bytes only.
__m128 load_vertex(const Vertex& v) {
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}

// Corner c of faces f[0..3] as x, y and z lanes.
Lanes corner_lanes(const Body& body, const Face* f, int c) {
    const __m128 a = load_vertex(body.vertices[f[0].corners[c]]), b = load_vertex(body.vertices[f[1].corners[c]]);
    const __m128 d = load_vertex(body.vertices[f[2].corners[c]]), e = load_vertex(body.vertices[f[3].corners[c]]);
    const __m128 ab_xy = _mm_unpacklo_ps(a, b), de_xy = _mm_unpacklo_ps(d, e);
    const __m128 ab_z = _mm_unpackhi_ps(a, b), de_z = _mm_unpackhi_ps(d, e);
    return Lanes{_mm_movelh_ps(ab_xy, de_xy), _mm_movehl_ps(de_xy, ab_xy), _mm_movelh_ps(ab_z, de_z)};
}

__m128 magnitude(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// Bit j set in visible or undecided for face f[j].
void perspective_quad(const Body& body, const Face* f, const Lanes& o, int& visible, int& undecided) {
    const Lanes a = corner_lanes(body, f, 0), b = corner_lanes(body, f, 1), c = corner_lanes(body, f, 2);
    const __m128 abx = _mm_sub_ps(b.x, a.x), aby = _mm_sub_ps(b.y, a.y), abz = _mm_sub_ps(b.z, a.z);
    const __m128 acx = _mm_sub_ps(c.x, a.x), acy = _mm_sub_ps(c.y, a.y), acz = _mm_sub_ps(c.z, a.z);
    const __m128 vx = _mm_sub_ps(a.x, o.x), vy = _mm_sub_ps(a.y, o.y), vz = _mm_sub_ps(a.z, o.z);
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(aby, acz), _mm_mul_ps(abz, acy));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(abz, acx), _mm_mul_ps(abx, acz));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(abx, acy), _mm_mul_ps(aby, acx));
    const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vy, ny), _mm_mul_ps(vx, nx)), _mm_mul_ps(vz, nz));
    const __m128 m_ab = _mm_max_ps(_mm_max_ps(magnitude(abx), magnitude(aby)), magnitude(abz));
    const __m128 m_ac = _mm_max_ps(_mm_max_ps(magnitude(acx), magnitude(acy)), magnitude(acz));
    const __m128 mm = _mm_mul_ps(m_ab, m_ac);
    const __m128 sight = _mm_add_ps(_mm_add_ps(magnitude(vx), magnitude(vy)), magnitude(vz));
    const __m128 raw = _mm_mul_ps(sight, _mm_add_ps(mm, _mm_set1_ps(0x1p-126f)));
    const __m128 tolerance = _mm_add_ps(_mm_mul_ps(raw, _mm_set1_ps(0x1p-19f)), _mm_set1_ps(0x1p-140f));
    const __m128 limit = _mm_set1_ps(0x1p100f);
    const __m128 tame = _mm_and_ps(_mm_cmplt_ps(mm, limit), _mm_cmplt_ps(raw, limit));
    const __m128 in_front = _mm_cmplt_ps(t, _mm_sub_ps(_mm_setzero_ps(), tolerance));
    const __m128 behind = _mm_cmpgt_ps(t, tolerance);
    const __m128 decided = _mm_and_ps(tame, _mm_or_ps(in_front, behind));
    visible = _mm_movemask_ps(_mm_and_ps(decided, in_front));
    undecided = _mm_movemask_ps(decided) ^ 15;
}

void classify_perspective(const Body& body, uint8_t* visible) {
    const Vertex observer = render_state.view.observer;
    const Lanes o{_mm_set1_ps(observer.x), _mm_set1_ps(observer.y), _mm_set1_ps(observer.z)};
    const int32_t n = body.face_count;
    int32_t k = 0;
    for (; k + 3 < n; k += 4) {
        int in_front, undecided;
        perspective_quad(body, &body.faces[k], o, in_front, undecided);
        for (int j = 0; j < 4; ++j) visible[k + j] = static_cast<uint8_t>((in_front >> j) & 1);
        for (int j = 0; undecided != 0; ++j, undecided >>= 1) {
            if (undecided & 1) visible[k + j] = visible_in_double<true>(body, body.faces[k + j], observer);
        }
    }
    for (; k < n; ++k) visible[k] = visible_in_double<true>(body, body.faces[k], observer);
}

void classify_parallel(const Body& body, uint8_t* visible) {
    const Vertex observer = render_state.view.observer;
    for (int32_t k = 0; k < body.face_count; ++k) visible[k] = visible_in_double<false>(body, body.faces[k], observer);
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

// The faces in chunks: first their visibility, then the depths of the visible ones.
int32_t visible_faces_with_depth(const Body& body, int16_t body_index, SortEntry* entries) {
    const Vertex observer = render_state.view.observer;
    const bool perspective = render_state.view.projection == 0;
    constexpr int32_t CHUNK = 256;
    uint8_t visible[CHUNK];
    int32_t count = 0;
    for (int32_t first = 0; first < body.face_count; first += CHUNK) {
        Body part = body;
        part.faces = body.faces + first;
        part.face_count = static_cast<int16_t>(std::min<int32_t>(CHUNK, body.face_count - first));
        if (perspective) classify_perspective(part, visible);
        else classify_parallel(part, visible);
        for (int32_t i = 0; i < part.face_count; ++i) {
            if (!visible[i]) continue;
            const Face& face = part.faces[i];
            float depth;
            if (!depth_of(minus(body.vertices[face.corners[0]], observer), depth)) {
                ++guard_counts.depths;
                depth = face_depth(body, face);
            }
            entries[count++] = SortEntry{depth, static_cast<int16_t>(first + i), body_index};
        }
    }
    return count;
}

}  // namespace

void faces_visible_fast(const Body& body, uint8_t* visible) {
    if (render_state.view.projection == 0) classify_perspective(body, visible);
    else classify_parallel(body, visible);
}

int32_t append_visible_faces(const Body& body, int16_t body_index, SortEntry* entries) {
    return visible_faces_with_depth(body, body_index, entries);
}
