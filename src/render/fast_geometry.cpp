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
#include <cstddef>
#include <cstring>

#include "lanes/lanes.h"
#include "platform/heap.h"
#include "render/face.h"
#include "render/render_state.h"
#include "scene/exact_round.h"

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
// Both extended formats round the exact difference once and keep its sign. Checked by
// FacesSeenEdgeOnTakeTheExtendedTest (its faces lined up along z).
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
// 2^-20 (sum |V_i|) (sum |N_i| + 2^-126) covers that with room. Both extended formats:
// the bounds include x87's 2^-64 per extended operation; quadruple precision errs less.
// Checked by FacesSeenEdgeOnTakeTheExtendedTest (faces whose plane nearly meets the
// observer).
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
    ++render_state.guards.visibility;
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
// float or in the definition's float normal; NaN fails every comparison. The extended
// format's share (2^-64 per operation for x87, 2^-113 for quadruple precision) is
// lost in the float terms. Checked by FacesSeenEdgeOnTakeTheExtendedTest.

struct Lanes {
    f32x4 x, y, z;
};

// (x, y, z, w) of a vertex, w whatever follows it: the next vertex's x or, after the
// last, the heap's slack past the array (HEAP_BLOCK_SLACK). w is never used.
static_assert(HEAP_BLOCK_SLACK >= sizeof(float), "a vertex's register load may read four bytes past it");
f32x4 load_vertex(const Vertex& v) { return load_f32x4(&v.x); }

// Corner c of faces f[0..3] as x, y and z lanes.
[[gnu::always_inline]] inline Lanes corner_lanes(const Body& body, const Face* f, int c) {
    const f32x4 a = load_vertex(body.vertices[f[0].corners[c]]), b = load_vertex(body.vertices[f[1].corners[c]]);
    const f32x4 d = load_vertex(body.vertices[f[2].corners[c]]), e = load_vertex(body.vertices[f[3].corners[c]]);
    const f32x4 ab_xy = interleave_lo_f32(a, b), de_xy = interleave_lo_f32(d, e);
    const f32x4 ab_z = interleave_hi_f32(a, b), de_z = interleave_hi_f32(d, e);
    return Lanes{lows_f32(ab_xy, de_xy), highs_f32(ab_xy, de_xy), lows_f32(ab_z, de_z)};
}

f32x4 magnitude(f32x4 v) { return mask_off_f32(splat_f32(-0.0f), v); }

// The verdicts on four faces: bit j set in visible or undecided for face f[j], and the
// lines of sight A - observer (the exact differences of the definition).
struct QuadVerdict {
    int visible, undecided;
    Lanes sight;
};

[[gnu::always_inline]] inline QuadVerdict perspective_quad(const Body& body, const Face* f, const Lanes& o) {
    const Lanes a = corner_lanes(body, f, 0), b = corner_lanes(body, f, 1), c = corner_lanes(body, f, 2);
    const f32x4 abx = sub_f32(b.x, a.x), aby = sub_f32(b.y, a.y), abz = sub_f32(b.z, a.z);
    const f32x4 acx = sub_f32(c.x, a.x), acy = sub_f32(c.y, a.y), acz = sub_f32(c.z, a.z);
    const f32x4 vx = sub_f32(a.x, o.x), vy = sub_f32(a.y, o.y), vz = sub_f32(a.z, o.z);
    const f32x4 nx = sub_f32(mul_f32(aby, acz), mul_f32(abz, acy));
    const f32x4 ny = sub_f32(mul_f32(abz, acx), mul_f32(abx, acz));
    const f32x4 nz = sub_f32(mul_f32(abx, acy), mul_f32(aby, acx));
    const f32x4 t = add_f32(add_f32(mul_f32(vy, ny), mul_f32(vx, nx)), mul_f32(vz, nz));
    const f32x4 m_ab = max_f32(max_f32(magnitude(abx), magnitude(aby)), magnitude(abz));
    const f32x4 m_ac = max_f32(max_f32(magnitude(acx), magnitude(acy)), magnitude(acz));
    const f32x4 mm = mul_f32(m_ab, m_ac);
    const f32x4 sight = add_f32(add_f32(magnitude(vx), magnitude(vy)), magnitude(vz));
    const f32x4 raw = mul_f32(sight, add_f32(mm, splat_f32(0x1p-126f)));
    const f32x4 tolerance = add_f32(mul_f32(raw, splat_f32(0x1p-19f)), splat_f32(0x1p-140f));
    const f32x4 tame = less_f32(max_f32(mm, raw), splat_f32(0x1p100f));  // false for NaN
    // Decided where |t| exceeds the tolerance; visible where t is then negative.
    const int decided = mask_of_f32(and_f32(tame, greater_f32(magnitude(t), tolerance)));
    return QuadVerdict{decided & mask_of_f32(t), decided ^ 15, Lanes{vx, vy, vz}};
}

void classify_perspective(const Body& body, uint8_t* visible) {
    const Vertex observer = render_state.view.observer;
    const Lanes o{splat_f32(observer.x), splat_f32(observer.y), splat_f32(observer.z)};
    const int32_t n = body.face_count;
    int32_t k = 0;
    for (; k + 3 < n; k += 4) {
        const QuadVerdict q = perspective_quad(body, &body.faces[k], o);
        // Bit j of the mask to byte j: the shifted copies at 0, 7, 14 and 21 do not overlap.
        const uint32_t bytes = (static_cast<uint32_t>(q.visible) * 0x204081u) & 0x01010101u;
        std::memcpy(visible + k, &bytes, sizeof bytes);
        for (int j = 0, open = q.undecided; open != 0; ++j, open >>= 1) {
            if (open & 1) visible[k + j] = visible_in_double<true>(body, body.faces[k + j], observer);
        }
    }
    for (; k < n; ++k) visible[k] = visible_in_double<true>(body, body.faces[k], observer);
}

void classify_parallel(const Body& body, uint8_t* visible) {
    const Vertex observer = render_state.view.observer;
    for (int32_t k = 0; k < body.face_count; ++k) visible[k] = visible_in_double<false>(body, body.faces[k], observer);
}

// The depth D.y^2 + D.x^2 + D.z^2 of D = A - observer: the squares are exact in double,
// and as they are not negative each of the two double sums is off by at most half an
// ulp of the final sum, the extended ones by 2^-64 of it: near_double_rounds_like_extended
// applies (quadruple precision by 2^-113 of it). A zero sum is exact (+0 in both).
// Checked by DepthsNextToAFloatTieTakeTheExtendedSum, with a tie that each format
// breaks its own way.
bool depth_of(const Delta& d, float& depth) {
    const double x = d.x, y = d.y, z = d.z;
    const double sum = (y * y + x * x) + z * z;
    depth = static_cast<float>(sum);
    return sum == 0.0 || near_double_rounds_like_extended(sum);
}

// depth_of for four lines of sight at once, in double lanes: bit j of the result set
// when lane j of depths is certain. The same sum in the same order; the check is
// near_double_rounds_like_extended on both lanes of each register (a zero sum is exact).
int depth_quad(const Lanes& v, f32x4& depths) {
    const auto sums = [](f32x4 x, f32x4 y, f32x4 z) {
        const f64x2 dx = f32_to_f64(x), dy = f32_to_f64(y), dz = f32_to_f64(z);
        return add_f64(add_f64(mul_f64(dy, dy), mul_f64(dx, dx)), mul_f64(dz, dz));
    };
    const f64x2 low = sums(v.x, v.y, v.z);
    const f64x2 high = sums(highs_f32(v.x, v.x), highs_f32(v.y, v.y), highs_f32(v.z, v.z));
    depths = lows_f32(f64_to_f32(low), f64_to_f32(high));
    const f32x4 lo_words = shuffle_f32<0, 2, 0, 2>(f64_as_f32(low), f64_as_f32(high));
    const f32x4 hi_words = shuffle_f32<1, 3, 1, 3>(f64_as_f32(low), f64_as_f32(high));
    const i32x4 from_midpoint =
        sub_i32(and_bits(as_i32(lo_words), splat_i32(0x1FFFFFFF)), splat_i32(0x10000000));
    const i32x4 clear = or_bits(greater_i32(from_midpoint, splat_i32(2)), less_i32(from_midpoint, splat_i32(-2)));
    const i32x4 field = sub_i32(and_bits(shift_right_u32(as_i32(hi_words), 20), splat_i32(0x7FF)),
                                splat_i32(1023 - 126));
    const i32x4 normal = mask_off(greater_i32(zero_i32(), field), less_i32(field, splat_i32(253)));
    const i32x4 zero = and_bits(equal_i32(as_i32(lo_words), zero_i32()), equal_i32(as_i32(hi_words), zero_i32()));
    return mask_of_f32(as_f32(or_bits(and_bits(normal, clear), zero)));
}

// The faces from the first on, one at a time: each visible one is entered with its
// depth from the double path or the definition.
template <bool Perspective>
void list_one_by_one(const Body& body, int16_t body_index, int32_t first, SortEntry* entries, int32_t& count) {
    const Vertex observer = render_state.view.observer;
    for (int32_t k = first; k < body.face_count; ++k) {
        const Face& face = body.faces[k];
        if (!visible_in_double<Perspective>(body, face, observer)) continue;
        float depth;
        if (!depth_of(minus(body.vertices[face.corners[0]], observer), depth)) {
            ++render_state.guards.depths;
            depth = face_depth(body, face);
        }
        entries[count++] = SortEntry{depth, static_cast<int16_t>(k), body_index};
    }
}

// The four-at-once entries below write a depth and then its face and body index as
// one 32-bit word.
static_assert(sizeof(SortEntry) == 8 && offsetof(SortEntry, face_index) == 4 && offsetof(SortEntry, body_index) == 6,
              "an entry is its depth, then face | body << 16");

// The perspective list: the faces four at a time, their depths with their visibility.
int32_t listed_perspective(const Body& body, int16_t body_index, SortEntry* entries) {
    const Vertex observer = render_state.view.observer;
    const Lanes o{splat_f32(observer.x), splat_f32(observer.y), splat_f32(observer.z)};
    const int32_t n = body.face_count;
    int32_t count = 0, k = 0;
    for (; k + 3 < n; k += 4) {
        const QuadVerdict q = perspective_quad(body, &body.faces[k], o);
        int visible = q.visible;
        for (int j = 0; j < 4; ++j) {
            if (((q.undecided >> j) & 1) && visible_by_definition(body, body.faces[k + j])) visible |= 1 << j;
        }
        if (visible == 0) continue;
        f32x4 depth_lanes;
        const int exact = depth_quad(q.sight, depth_lanes);
        if ((visible & exact) == 15) {
            // The common case, four entries at once: each depth beside its face and body
            // index, the two 16-bit halves of the word that follows it.
            const i32x4 tags = add_i32(splat_i32(k | body_index << 16), make_i32(0, 1, 2, 3));
            const i32x4 d = as_i32(depth_lanes);
            store128(entries + count, interleave_lo_i32(d, tags));
            store128(entries + count + 2, interleave_hi_i32(d, tags));
            count += 4;
            continue;
        }
        float depths[4];
        store_f32x4(depths, depth_lanes);
        for (int j = 0; j < 4; ++j) {
            if (((visible >> j) & 1) == 0) continue;
            if ((exact >> j) & 1) {
                entries[count++] = SortEntry{depths[j], static_cast<int16_t>(k + j), body_index};
            } else {
                ++render_state.guards.depths;
                entries[count++] = SortEntry{face_depth(body, body.faces[k + j]), static_cast<int16_t>(k + j), body_index};
            }
        }
    }
    list_one_by_one<true>(body, body_index, k, entries, count);
    return count;
}

int32_t listed_parallel(const Body& body, int16_t body_index, SortEntry* entries) {
    int32_t count = 0;
    list_one_by_one<false>(body, body_index, 0, entries, count);
    return count;
}

}  // namespace

void faces_visible_fast(const Body& body, uint8_t* visible) {
    if (render_state.view.projection == 0) classify_perspective(body, visible);
    else classify_parallel(body, visible);
}

int32_t append_visible_faces(const Body& body, int16_t body_index, SortEntry* entries) {
    return render_state.view.projection == 0 ? listed_perspective(body, body_index, entries)
                                             : listed_parallel(body, body_index, entries);
}
