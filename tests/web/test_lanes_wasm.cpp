// The SIMD128 spellings of lanes.h give the results of SIMDe's own versions of the same
// SSE operations, bit for bit: on the values at the edges of each operation's range and
// on random bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lanes/lanes.h"

namespace {

#if defined(SIMDE_WASM_SIMD128_NATIVE)

v128_t from_floats(const float (&f)[4]) {
    v128_t v;
    std::memcpy(&v, f, sizeof v);
    return v;
}

bool same_bits(v128_t a, v128_t b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Vectors of floats at the edges of the conversions and comparisons, and of 16-bit
// words at the edges of the products, then random bit patterns of every kind.
std::vector<v128_t> sample_vectors() {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 0.99999994f, -0.99999994f,
                           0x1p31f, -0x1p31f, 2147483520.0f, -2147483520.0f, 0x1p32f, -0x1p32f,
                           inf, -inf, nan, -nan, 0x1p-149f, -0x1p-149f, 1e30f, -1e30f, 639.99994f, 123456.7f};
    std::vector<v128_t> out;
    constexpr size_t n = sizeof edges / sizeof edges[0];
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; j += 3) {
            out.push_back(from_floats({edges[i], edges[j], edges[(i + j) % n], edges[(i * 7 + j) % n]}));
        }
    }
    const int16_t words[] = {0, 1, -1, 2, -2, 255, -256, 16384, -16384, INT16_MAX, INT16_MIN, 640, -640, 12345};
    for (int16_t a : words) {
        for (int16_t b : words) out.push_back(wasm_i16x8_make(a, b, b, a, a, a, b, b));
    }
    std::mt19937 random(2718);
    for (int k = 0; k < 4000; ++k) {
        out.push_back(wasm_u32x4_make(random(), random(), random(), random()));
    }
    return out;
}

TEST(WasmLanes, EachSpellingGivesSimdesResult) {
    const std::vector<v128_t> vs = sample_vectors();
    for (size_t i = 0; i < vs.size(); ++i) {
        const v128_t a = vs[i], b = vs[(i * 31 + 7) % vs.size()];
        SCOPED_TRACE(i);
        EXPECT_EQ(_mm_movemask_ps(a), simde_mm_movemask_ps(a));
        EXPECT_EQ(_mm_movemask_epi8(a), simde_mm_movemask_epi8(a));
        EXPECT_TRUE(same_bits(_mm_mullo_epi16(a, b), simde_mm_mullo_epi16(a, b)));
        EXPECT_TRUE(same_bits(_mm_madd_epi16(a, b), simde_mm_madd_epi16(a, b)));
        EXPECT_TRUE(same_bits(_mm_max_ps(a, b), simde_mm_max_ps(a, b)));
        EXPECT_TRUE(same_bits(_mm_cvttps_epi32(a), simde_mm_cvttps_epi32(a)));
    }
}

// The cases whose x86 results differ from SIMD128's plain instructions, by value.
TEST(WasmLanes, KeepX86sChoicesAtTheEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t ints[4];
    wasm_v128_store(ints, _mm_cvttps_epi32(from_floats({0x1p31f, nan, -0x1p31f, 2147483520.0f})));
    EXPECT_EQ(ints[0], INT32_MIN);
    EXPECT_EQ(ints[1], INT32_MIN);
    EXPECT_EQ(ints[2], INT32_MIN);
    EXPECT_EQ(ints[3], 2147483520);
    float floats[4];
    wasm_v128_store(floats, _mm_max_ps(from_floats({nan, 1.0f, 0.0f, -0.0f}), from_floats({2.0f, nan, -0.0f, 0.0f})));
    EXPECT_EQ(floats[0], 2.0f);  // the second operand where either is NaN
    EXPECT_TRUE(std::isnan(floats[1]));
    EXPECT_TRUE(std::signbit(floats[2]));  // and where they are equal
    EXPECT_FALSE(std::signbit(floats[3]));
    wasm_v128_store(ints, _mm_madd_epi16(wasm_i16x8_splat(INT16_MIN), wasm_i16x8_splat(INT16_MIN)));
    EXPECT_EQ(ints[0], INT32_MIN);
}

#endif

}  // namespace
