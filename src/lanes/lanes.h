// The lane operations of the fast paths: 128-bit vectors of floats, doubles and integers
// and the operations on them that the fast paths use, each named by what it does.
//
// Every operation gives x86's SSE result, bit for bit, on every processor:
// - on x86-64 it is the compiler's own SSE2 / SSE4.1 intrinsic, so the machine code is
//   what the intrinsic gives (the AVX2 builds of the face kernels included);
// - in the browser build the operations for which SIMD128 has one instruction with x86's
//   result are spelled in SIMD128 (wasm_simd128.h), the rest through SIMDe;
// - elsewhere (arm64, or any processor with KV_PORTABLE_LANES, the CMake option
//   KV_LANES=portable) SIMDe (Debian's libsimde-dev) gives each one, mapped to NEON, to
//   SIMD128 or to plain C.
// x86-64 and SIMDe share one spelling of each operation, the SSE intrinsic's name, which
// SIMDe gives with its own prefix.
//
// SIMDe gives every operation the result x86 gives, bit for bit, as long as none of
// its SIMDE_FAST_* shortcuts is on: the conversions to integers return INT32_MIN out of
// range and for NaN, min and max take their second operand when one is NaN, division
// is IEEE division. The exactness arguments of the fast paths rely on that, so the
// shortcuts, and -ffast-math that turns them all on, are refused here. Two more things
// keep the lanes exact: the build's -ffp-contract=off, without which the compiler may
// fuse a NEON multiply and add into one rounding, and, on 32-bit ARM, SIMDe's plain
// code, as its NEON there divides through a reciprocal estimate.
#pragma once

#include <cstdint>

#if defined(__FAST_MATH__)
#error "the fast paths are exact only under IEEE arithmetic: build without -ffast-math"
#endif

#if defined(__x86_64__) && !defined(KV_PORTABLE_LANES)

#include <immintrin.h>

// The AVX2 builds of the face kernels and their choice at run time exist on x86-64 only.
#define KV_LANES_X86 1
#define KV_LANES_WASM 0
#define KV_SSE(op) _mm_##op

using f32x4 = __m128;
using f64x2 = __m128d;
using i32x4 = __m128i;

#else

#if defined(SIMDE_FAST_MATH) || defined(SIMDE_FAST_NANS) || defined(SIMDE_FAST_CONVERSION_RANGE) || \
    defined(SIMDE_FAST_ROUND_MODE) || defined(SIMDE_FAST_ROUND_TIES) || defined(SIMDE_FAST_EXCEPTIONS)
#error "SIMDe's fast shortcuts change results the fast paths rely on"
#endif

#if defined(KV_PORTABLE_LANES) || (defined(__arm__) && !defined(__aarch64__))
#define SIMDE_NO_NATIVE
#endif
#include <simde/x86/sse4.1.h>

#define KV_LANES_X86 0
#if defined(SIMDE_WASM_SIMD128_NATIVE)
#define KV_LANES_WASM 1
#else
#define KV_LANES_WASM 0
#endif
#define KV_SSE(op) simde_mm_##op

using f32x4 = simde__m128;
using f64x2 = simde__m128d;
using i32x4 = simde__m128i;

#endif

// i32x4 holds integer lanes of any width: each operation's name says which it reads.

#define KV_LANE [[gnu::always_inline]] inline

// ---- Making vectors ------------------------------------------------------------------
KV_LANE i32x4 zero_i32() { return KV_SSE(setzero_si128)(); }
KV_LANE f32x4 splat_f32(float a) { return KV_SSE(set1_ps)(a); }
KV_LANE f64x2 splat_f64(double a) { return KV_SSE(set1_pd)(a); }
KV_LANE i32x4 splat_i32(int32_t a) { return KV_SSE(set1_epi32)(a); }
KV_LANE i32x4 splat_i16(int16_t a) { return KV_SSE(set1_epi16)(a); }
KV_LANE i32x4 splat_i8(char a) { return KV_SSE(set1_epi8)(a); }
KV_LANE i32x4 splat_i64(int64_t a) { return KV_SSE(set1_epi64x)(a); }
// The lanes in order, lane 0 first.
KV_LANE i32x4 make_i32(int32_t a0, int32_t a1, int32_t a2, int32_t a3) { return KV_SSE(set_epi32)(a3, a2, a1, a0); }
KV_LANE f32x4 make_f32(float a0, float a1, float a2, float a3) { return KV_SSE(set_ps)(a3, a2, a1, a0); }
KV_LANE f64x2 make_f64(double a0, double a1) { return KV_SSE(set_pd)(a1, a0); }
// a in lane 0, zeros above.
KV_LANE i32x4 from_i32(int32_t a) { return KV_SSE(cvtsi32_si128)(a); }

// ---- Memory: 16 bytes anywhere (or at a multiple of 16), or the low 8 ---------------
KV_LANE i32x4 load128(const void* p) { return KV_SSE(loadu_si128)(static_cast<const i32x4*>(p)); }
KV_LANE i32x4 load128_aligned(const void* p) { return KV_SSE(load_si128)(static_cast<const i32x4*>(p)); }
KV_LANE i32x4 load64(const void* p) { return KV_SSE(loadl_epi64)(static_cast<const i32x4*>(p)); }
KV_LANE f32x4 load_f32x4(const float* p) { return KV_SSE(loadu_ps)(p); }
KV_LANE void store128(void* p, i32x4 v) { KV_SSE(storeu_si128)(static_cast<i32x4*>(p), v); }
KV_LANE void store128_aligned(void* p, i32x4 v) { KV_SSE(store_si128)(static_cast<i32x4*>(p), v); }
KV_LANE void store64(void* p, i32x4 v) { KV_SSE(storel_epi64)(static_cast<i32x4*>(p), v); }
KV_LANE void store_f32x4(float* p, f32x4 v) { KV_SSE(storeu_ps)(p, v); }

// ---- Single lanes --------------------------------------------------------------------
KV_LANE int32_t lane0_i32(i32x4 v) { return KV_SSE(cvtsi128_si32)(v); }
KV_LANE int64_t lane0_i64(i32x4 v) { return KV_SSE(cvtsi128_si64)(v); }
KV_LANE float lane0_f32(f32x4 v) { return KV_SSE(cvtss_f32)(v); }
// 16-bit lane i, zero-extended.
template <int i>
KV_LANE int lane_u16(i32x4 v) { return KV_SSE(extract_epi16)(v, i); }

// ---- The same bits read as other lanes ----------------------------------------------
KV_LANE f32x4 as_f32(i32x4 v) { return KV_SSE(castsi128_ps)(v); }
KV_LANE i32x4 as_i32(f32x4 v) { return KV_SSE(castps_si128)(v); }
KV_LANE f32x4 f64_as_f32(f64x2 v) { return KV_SSE(castpd_ps)(v); }

// ---- Bits ----------------------------------------------------------------------------
KV_LANE i32x4 and_bits(i32x4 a, i32x4 b) { return KV_SSE(and_si128)(a, b); }
KV_LANE i32x4 or_bits(i32x4 a, i32x4 b) { return KV_SSE(or_si128)(a, b); }
KV_LANE i32x4 xor_bits(i32x4 a, i32x4 b) { return KV_SSE(xor_si128)(a, b); }
// v with the bits of mask cleared.
KV_LANE i32x4 mask_off(i32x4 mask, i32x4 v) { return KV_SSE(andnot_si128)(mask, v); }
KV_LANE f32x4 and_f32(f32x4 a, f32x4 b) { return KV_SSE(and_ps)(a, b); }
KV_LANE f32x4 or_f32(f32x4 a, f32x4 b) { return KV_SSE(or_ps)(a, b); }
KV_LANE f32x4 xor_f32(f32x4 a, f32x4 b) { return KV_SSE(xor_ps)(a, b); }
KV_LANE f32x4 mask_off_f32(f32x4 mask, f32x4 v) { return KV_SSE(andnot_ps)(mask, v); }
KV_LANE f64x2 xor_f64(f64x2 a, f64x2 b) { return KV_SSE(xor_pd)(a, b); }

// ---- Arithmetic ----------------------------------------------------------------------
KV_LANE f32x4 add_f32(f32x4 a, f32x4 b) { return KV_SSE(add_ps)(a, b); }
KV_LANE f32x4 sub_f32(f32x4 a, f32x4 b) { return KV_SSE(sub_ps)(a, b); }
KV_LANE f32x4 mul_f32(f32x4 a, f32x4 b) { return KV_SSE(mul_ps)(a, b); }
KV_LANE f32x4 div_f32(f32x4 a, f32x4 b) { return KV_SSE(div_ps)(a, b); }
KV_LANE f64x2 add_f64(f64x2 a, f64x2 b) { return KV_SSE(add_pd)(a, b); }
KV_LANE f64x2 mul_f64(f64x2 a, f64x2 b) { return KV_SSE(mul_pd)(a, b); }
KV_LANE i32x4 add_i32(i32x4 a, i32x4 b) { return KV_SSE(add_epi32)(a, b); }
KV_LANE i32x4 sub_i32(i32x4 a, i32x4 b) { return KV_SSE(sub_epi32)(a, b); }
KV_LANE i32x4 add_i16(i32x4 a, i32x4 b) { return KV_SSE(add_epi16)(a, b); }
KV_LANE i32x4 sub_i16(i32x4 a, i32x4 b) { return KV_SSE(sub_epi16)(a, b); }
KV_LANE i32x4 min_i16(i32x4 a, i32x4 b) { return KV_SSE(min_epi16)(a, b); }
KV_LANE i32x4 max_i16(i32x4 a, i32x4 b) { return KV_SSE(max_epi16)(a, b); }

// ---- Shifts: of each lane by n bits, or of the whole vector by n bytes towards lane 0
KV_LANE i32x4 shift_left_i32(i32x4 v, int n) { return KV_SSE(slli_epi32)(v, n); }
KV_LANE i32x4 shift_right_u32(i32x4 v, int n) { return KV_SSE(srli_epi32)(v, n); }
KV_LANE i32x4 shift_right_i32(i32x4 v, int n) { return KV_SSE(srai_epi32)(v, n); }
KV_LANE i32x4 shift_left_i16(i32x4 v, int n) { return KV_SSE(slli_epi16)(v, n); }
KV_LANE i32x4 shift_right_u16(i32x4 v, int n) { return KV_SSE(srli_epi16)(v, n); }
template <int n>
KV_LANE i32x4 bytes_down(i32x4 v) { return KV_SSE(srli_si128)(v, n); }

// ---- Comparisons: all ones in each lane where true, zeros where false ---------------
KV_LANE i32x4 greater_i32(i32x4 a, i32x4 b) { return KV_SSE(cmpgt_epi32)(a, b); }
KV_LANE i32x4 less_i32(i32x4 a, i32x4 b) { return KV_SSE(cmplt_epi32)(a, b); }
KV_LANE i32x4 equal_i32(i32x4 a, i32x4 b) { return KV_SSE(cmpeq_epi32)(a, b); }
KV_LANE i32x4 greater_i16(i32x4 a, i32x4 b) { return KV_SSE(cmpgt_epi16)(a, b); }
KV_LANE i32x4 less_i16(i32x4 a, i32x4 b) { return KV_SSE(cmplt_epi16)(a, b); }
KV_LANE i32x4 equal_i8(i32x4 a, i32x4 b) { return KV_SSE(cmpeq_epi8)(a, b); }
KV_LANE f32x4 less_f32(f32x4 a, f32x4 b) { return KV_SSE(cmplt_ps)(a, b); }
KV_LANE f32x4 greater_f32(f32x4 a, f32x4 b) { return KV_SSE(cmpgt_ps)(a, b); }
KV_LANE f32x4 less_equal_f32(f32x4 a, f32x4 b) { return KV_SSE(cmple_ps)(a, b); }
KV_LANE f32x4 greater_equal_f32(f32x4 a, f32x4 b) { return KV_SSE(cmpge_ps)(a, b); }
// b's bytes where the top bit of mask's byte is set, a's elsewhere: SSE4.1, for the
// kernels built for wider processors only.
#if KV_LANES_X86
[[gnu::target("sse4.1")]]
#endif
KV_LANE i32x4 blend_bytes(i32x4 a, i32x4 b, i32x4 mask) { return KV_SSE(blendv_epi8)(a, b, mask); }

// ---- Conversions ---------------------------------------------------------------------
KV_LANE f32x4 to_f32(i32x4 v) { return KV_SSE(cvtepi32_ps)(v); }
// The two doubles rounded to floats in lanes 0 and 1, zeros above.
KV_LANE f32x4 f64_to_f32(f64x2 v) { return KV_SSE(cvtpd_ps)(v); }
// Lanes 0 and 1 as doubles.
KV_LANE f64x2 f32_to_f64(f32x4 v) { return KV_SSE(cvtps_pd)(v); }
// Each 32-bit lane of a, then of b, to 16 bits (or each 16-bit lane to 8 unsigned
// bits), saturated.
KV_LANE i32x4 narrow_sat_i16(i32x4 a, i32x4 b) { return KV_SSE(packs_epi32)(a, b); }
KV_LANE i32x4 narrow_sat_u8(i32x4 a, i32x4 b) { return KV_SSE(packus_epi16)(a, b); }

#if KV_LANES_WASM
// SIMDe's versions of these go through memory lane by lane, or build the result from
// eight shuffles, where SIMD128 has one instruction with x86's result:
// - the masks: bitmask takes the top bit of each lane, in lane order, as movmsk does;
// - mul_lo_i16: i16x8.mul keeps the low 16 bits of each product, as pmullw does;
// - dot_pairs_i16: i32x4.dot_i16x8_s adds each pair of signed 16-bit products and
//   wraps the one sum that overflows (-32768 squared, twice) to INT32_MIN, as pmaddwd;
// - max_f32: pmax(b, a) is a > b ? a : b, x86's choice for NaN and signed zeros alike;
// - to_int_trunc: the saturating truncation is x86's below 2^31; from there on, and
//   for NaN, which fails the comparison too, x86 gives INT32_MIN.
KV_LANE int mask_of_f32(f32x4 v) { return static_cast<int>(wasm_i32x4_bitmask(v)); }
KV_LANE int mask_of_i8(i32x4 v) { return static_cast<int>(wasm_i8x16_bitmask(v)); }
KV_LANE i32x4 mul_lo_i16(i32x4 a, i32x4 b) { return wasm_i16x8_mul(a, b); }
KV_LANE i32x4 dot_pairs_i16(i32x4 a, i32x4 b) { return wasm_i32x4_dot_i16x8(a, b); }
KV_LANE f32x4 max_f32(f32x4 a, f32x4 b) { return wasm_f32x4_pmax(b, a); }
KV_LANE i32x4 to_int_trunc(f32x4 v) {
    return wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(v), wasm_i32x4_splat(INT32_MIN),
                               wasm_f32x4_lt(v, wasm_f32x4_splat(0x1p31f)));
}
#else
// The top bit of each lane, lane 0 in bit 0.
KV_LANE int mask_of_f32(f32x4 v) { return KV_SSE(movemask_ps)(v); }
KV_LANE int mask_of_i8(i32x4 v) { return KV_SSE(movemask_epi8)(v); }
// The low 16 bits of each 16-bit product.
KV_LANE i32x4 mul_lo_i16(i32x4 a, i32x4 b) { return KV_SSE(mullo_epi16)(a, b); }
// Each 32-bit lane the sum of the products of its two signed 16-bit halves in a and b.
KV_LANE i32x4 dot_pairs_i16(i32x4 a, i32x4 b) { return KV_SSE(madd_epi16)(a, b); }
// a > b ? a : b in each lane: b where either is NaN, and where they are equal.
KV_LANE f32x4 max_f32(f32x4 a, f32x4 b) { return KV_SSE(max_ps)(a, b); }
// Towards zero; INT32_MIN where the result is out of range, and for NaN.
KV_LANE i32x4 to_int_trunc(f32x4 v) { return KV_SSE(cvttps_epi32)(v); }
#endif

// ---- Moving lanes: shuffles take the lanes they give, in lane order ------------------
#if KV_LANES_WASM
// Each shuffle keeps the whole of its own lane pattern. Left alone, the compiler drops
// the lanes that the next operation does not read and writes them as lane 0, which
// turns x86's unpacks and moves into patterns that the browser's compiler does not
// recognise and builds from two byte shuffles and their masks; kept, each one is
// again the single x86 instruction. The empty statement emits nothing.
KV_LANE v128_t keep_lanes(v128_t v) {
    __asm__("" : "+r"(v));
    return v;
}
// a[i0], a[i1], b[i2], b[i3].
template <int i0, int i1, int i2, int i3>
KV_LANE f32x4 shuffle_f32(f32x4 a, f32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, i0, i1, 4 + i2, 4 + i3)); }
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_i32(i32x4 a) { return keep_lanes(wasm_i32x4_shuffle(a, a, i0, i1, i2, i3)); }
// a[i0], b[i1].
template <int i0, int i1>
KV_LANE f64x2 shuffle_f64(f64x2 a, f64x2 b) { return keep_lanes(wasm_i64x2_shuffle(a, b, i0, 2 + i1)); }
// The low four 16-bit lanes shuffled, the high four kept (or the other way round).
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_lo_i16(i32x4 a) { return keep_lanes(wasm_i16x8_shuffle(a, a, i0, i1, i2, i3, 4, 5, 6, 7)); }
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_hi_i16(i32x4 a) {
    return keep_lanes(wasm_i16x8_shuffle(a, a, 0, 1, 2, 3, 4 + i0, 4 + i1, 4 + i2, 4 + i3));
}
// a[2], a[3], b[2], b[3] (or lanes 0 and 1 of each).
KV_LANE f32x4 highs_f32(f32x4 a, f32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 2, 3, 6, 7)); }
KV_LANE f32x4 lows_f32(f32x4 a, f32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 0, 1, 4, 5)); }
// a[0], b[0], a[1], b[1], ... of the low half (or of the high half).
KV_LANE f32x4 interleave_lo_f32(f32x4 a, f32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 0, 4, 1, 5)); }
KV_LANE f32x4 interleave_hi_f32(f32x4 a, f32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 2, 6, 3, 7)); }
KV_LANE i32x4 interleave_lo_i8(i32x4 a, i32x4 b) {
    return keep_lanes(wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
KV_LANE i32x4 interleave_lo_i16(i32x4 a, i32x4 b) { return keep_lanes(wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11)); }
KV_LANE i32x4 interleave_lo_i32(i32x4 a, i32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 0, 4, 1, 5)); }
KV_LANE i32x4 interleave_hi_i32(i32x4 a, i32x4 b) { return keep_lanes(wasm_i32x4_shuffle(a, b, 2, 6, 3, 7)); }
KV_LANE i32x4 interleave_lo_i64(i32x4 a, i32x4 b) { return keep_lanes(wasm_i64x2_shuffle(a, b, 0, 2)); }
KV_LANE i32x4 interleave_hi_i64(i32x4 a, i32x4 b) { return keep_lanes(wasm_i64x2_shuffle(a, b, 1, 3)); }
#else
#define KV_SHUFFLE_BITS(i0, i1, i2, i3) ((i3) << 6 | (i2) << 4 | (i1) << 2 | (i0))
template <int i0, int i1, int i2, int i3>
KV_LANE f32x4 shuffle_f32(f32x4 a, f32x4 b) { return KV_SSE(shuffle_ps)(a, b, KV_SHUFFLE_BITS(i0, i1, i2, i3)); }
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_i32(i32x4 a) { return KV_SSE(shuffle_epi32)(a, KV_SHUFFLE_BITS(i0, i1, i2, i3)); }
template <int i0, int i1>
KV_LANE f64x2 shuffle_f64(f64x2 a, f64x2 b) { return KV_SSE(shuffle_pd)(a, b, (i1) << 1 | (i0)); }
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_lo_i16(i32x4 a) { return KV_SSE(shufflelo_epi16)(a, KV_SHUFFLE_BITS(i0, i1, i2, i3)); }
template <int i0, int i1, int i2, int i3>
KV_LANE i32x4 shuffle_hi_i16(i32x4 a) { return KV_SSE(shufflehi_epi16)(a, KV_SHUFFLE_BITS(i0, i1, i2, i3)); }
#undef KV_SHUFFLE_BITS
KV_LANE f32x4 highs_f32(f32x4 a, f32x4 b) { return KV_SSE(movehl_ps)(b, a); }
KV_LANE f32x4 lows_f32(f32x4 a, f32x4 b) { return KV_SSE(movelh_ps)(a, b); }
KV_LANE f32x4 interleave_lo_f32(f32x4 a, f32x4 b) { return KV_SSE(unpacklo_ps)(a, b); }
KV_LANE f32x4 interleave_hi_f32(f32x4 a, f32x4 b) { return KV_SSE(unpackhi_ps)(a, b); }
KV_LANE i32x4 interleave_lo_i8(i32x4 a, i32x4 b) { return KV_SSE(unpacklo_epi8)(a, b); }
KV_LANE i32x4 interleave_lo_i16(i32x4 a, i32x4 b) { return KV_SSE(unpacklo_epi16)(a, b); }
KV_LANE i32x4 interleave_lo_i32(i32x4 a, i32x4 b) { return KV_SSE(unpacklo_epi32)(a, b); }
KV_LANE i32x4 interleave_hi_i32(i32x4 a, i32x4 b) { return KV_SSE(unpackhi_epi32)(a, b); }
KV_LANE i32x4 interleave_lo_i64(i32x4 a, i32x4 b) { return KV_SSE(unpacklo_epi64)(a, b); }
KV_LANE i32x4 interleave_hi_i64(i32x4 a, i32x4 b) { return KV_SSE(unpackhi_epi64)(a, b); }
#endif

#undef KV_LANE
#undef KV_SSE
