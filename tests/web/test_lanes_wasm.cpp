// The SIMD128 spellings of the lane operations give the results of SIMDe's versions of
// the same SSE operations, bit for bit: on the values at the edges of each operation's
// range and on random bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lanes/lanes.h"

namespace {

#if KV_LANES_WASM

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
        EXPECT_EQ(mask_of_f32(a), simde_mm_movemask_ps(a));
        EXPECT_EQ(mask_of_i8(a), simde_mm_movemask_epi8(a));
        EXPECT_TRUE(same_bits(mul_lo_i16(a, b), simde_mm_mullo_epi16(a, b)));
        EXPECT_TRUE(same_bits(dot_pairs_i16(a, b), simde_mm_madd_epi16(a, b)));
        EXPECT_TRUE(same_bits(max_f32(a, b), simde_mm_max_ps(a, b)));
        EXPECT_TRUE(same_bits(to_int_trunc(a), simde_mm_cvttps_epi32(a)));
    }
}

// Each shuffle takes its lanes in lane order; SIMDe's takes x86's immediate, whose
// lowest two bits pick lane 0.
TEST(WasmLanes, EachShuffleMovesTheLanesOfItsSsePattern) {
    const std::vector<v128_t> vs = sample_vectors();
    for (size_t i = 0; i < vs.size(); i += 7) {
        const v128_t a = vs[i], b = vs[(i * 31 + 7) % vs.size()];
        SCOPED_TRACE(i);
        EXPECT_TRUE(same_bits(shuffle_f32<1, 0, 3, 2>(a, b), simde_mm_shuffle_ps(a, b, 0xB1)));
        EXPECT_TRUE(same_bits(shuffle_f32<0, 3, 0, 2>(a, b), simde_mm_shuffle_ps(a, b, 0x8C)));
        EXPECT_TRUE(same_bits(shuffle_i32<1, 2, 3, 0>(a), simde_mm_shuffle_epi32(a, 0x39)));
        EXPECT_TRUE(same_bits(shuffle_f64<1, 0>(a, b), simde_mm_shuffle_pd(a, b, 1)));
        EXPECT_TRUE(same_bits(shuffle_lo_i16<1, 0, 3, 2>(a), simde_mm_shufflelo_epi16(a, 0xB1)));
        EXPECT_TRUE(same_bits(shuffle_hi_i16<1, 0, 3, 2>(a), simde_mm_shufflehi_epi16(a, 0xB1)));
        EXPECT_TRUE(same_bits(highs_f32(a, b), simde_mm_movehl_ps(b, a)));
        EXPECT_TRUE(same_bits(lows_f32(a, b), simde_mm_movelh_ps(a, b)));
        EXPECT_TRUE(same_bits(interleave_lo_f32(a, b), simde_mm_unpacklo_ps(a, b)));
        EXPECT_TRUE(same_bits(interleave_hi_f32(a, b), simde_mm_unpackhi_ps(a, b)));
        EXPECT_TRUE(same_bits(interleave_lo_i8(a, b), simde_mm_unpacklo_epi8(a, b)));
        EXPECT_TRUE(same_bits(interleave_lo_i16(a, b), simde_mm_unpacklo_epi16(a, b)));
        EXPECT_TRUE(same_bits(interleave_lo_i32(a, b), simde_mm_unpacklo_epi32(a, b)));
        EXPECT_TRUE(same_bits(interleave_hi_i32(a, b), simde_mm_unpackhi_epi32(a, b)));
        EXPECT_TRUE(same_bits(interleave_lo_i64(a, b), simde_mm_unpacklo_epi64(a, b)));
        EXPECT_TRUE(same_bits(interleave_hi_i64(a, b), simde_mm_unpackhi_epi64(a, b)));
    }
}

// The cases whose x86 results differ from SIMD128's plain instructions, by value.
TEST(WasmLanes, KeepX86sChoicesAtTheEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t ints[4];
    wasm_v128_store(ints, to_int_trunc(from_floats({0x1p31f, nan, -0x1p31f, 2147483520.0f})));
    EXPECT_EQ(ints[0], INT32_MIN);
    EXPECT_EQ(ints[1], INT32_MIN);
    EXPECT_EQ(ints[2], INT32_MIN);
    EXPECT_EQ(ints[3], 2147483520);
    float floats[4];
    wasm_v128_store(floats, max_f32(from_floats({nan, 1.0f, 0.0f, -0.0f}), from_floats({2.0f, nan, -0.0f, 0.0f})));
    EXPECT_EQ(floats[0], 2.0f);  // the second operand where either is NaN
    EXPECT_TRUE(std::isnan(floats[1]));
    EXPECT_TRUE(std::signbit(floats[2]));  // and where they are equal
    EXPECT_FALSE(std::signbit(floats[3]));
    wasm_v128_store(ints, dot_pairs_i16(wasm_i16x8_splat(INT16_MIN), wasm_i16x8_splat(INT16_MIN)));
    EXPECT_EQ(ints[0], INT32_MIN);
}

#endif

}  // namespace
