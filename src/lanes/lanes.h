// The lane operations of the fast paths: SSE2 and SSE4.1 intrinsics on every processor.
//
// The vector code is written once, in the SSE names (__m128, _mm_add_ps ...). On x86-64
// they are the compiler's own intrinsics, so that build is exactly what it always was.
// Elsewhere SIMDe (Debian's libsimde-dev) supplies the same names, mapped to NEON on
// arm64, to SIMD128 on WebAssembly, and to plain C on any other processor, or on any
// processor when KV_PORTABLE_LANES is defined (the CMake option KV_LANES=portable).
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

#if defined(__FAST_MATH__)
#error "the fast paths are exact only under IEEE arithmetic: build without -ffast-math"
#endif

#if defined(__x86_64__) && !defined(KV_PORTABLE_LANES)

#include <immintrin.h>

// The AVX2 builds of the face kernels and their choice at run time exist on x86-64 only.
#define KV_LANES_X86 1

#else

#if defined(SIMDE_FAST_MATH) || defined(SIMDE_FAST_NANS) || defined(SIMDE_FAST_CONVERSION_RANGE) || \
    defined(SIMDE_FAST_ROUND_MODE) || defined(SIMDE_FAST_ROUND_TIES) || defined(SIMDE_FAST_EXCEPTIONS)
#error "SIMDe's fast shortcuts change results the fast paths rely on"
#endif

#if defined(KV_PORTABLE_LANES) || (defined(__arm__) && !defined(__aarch64__))
#define SIMDE_NO_NATIVE
#endif
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse4.1.h>

#define KV_LANES_X86 0

#if defined(SIMDE_WASM_SIMD128_NATIVE)
// SIMDe's versions of these go through memory lane by lane, or build the result from
// eight shuffles, where SIMD128 has one instruction with x86's result. Each spelling
// below gives the SSE result bit for bit:
// - movemask: bitmask takes the top bit of each lane, in lane order, as movmsk does;
// - mullo_epi16: i16x8.mul keeps the low 16 bits of each product, as pmullw does;
// - madd_epi16: i32x4.dot_i16x8_s adds each pair of signed 16-bit products and wraps
//   the one sum that overflows (-32768 squared, twice) to INT32_MIN, as pmaddwd does;
// - max_ps: pmax(b, a) is a > b ? a : b, x86's choice for NaN and signed zeros alike;
// - cvttps_epi32: the saturating truncation is x86's below 2^31; from there on, and
//   for NaN, which fails the comparison too, x86 gives INT32_MIN.
inline int kv_wasm_movemask_ps(v128_t a) { return static_cast<int>(wasm_i32x4_bitmask(a)); }
inline int kv_wasm_movemask_epi8(v128_t a) { return static_cast<int>(wasm_i8x16_bitmask(a)); }
inline v128_t kv_wasm_mullo_epi16(v128_t a, v128_t b) { return wasm_i16x8_mul(a, b); }
inline v128_t kv_wasm_madd_epi16(v128_t a, v128_t b) { return wasm_i32x4_dot_i16x8(a, b); }
inline v128_t kv_wasm_max_ps(v128_t a, v128_t b) { return wasm_f32x4_pmax(b, a); }
inline v128_t kv_wasm_cvttps_epi32(v128_t a) {
    return wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(a), wasm_i32x4_splat(INT32_MIN),
                               wasm_f32x4_lt(a, wasm_f32x4_splat(0x1p31f)));
}
#undef _mm_movemask_ps
#undef _mm_movemask_epi8
#undef _mm_mullo_epi16
#undef _mm_madd_epi16
#undef _mm_max_ps
#undef _mm_cvttps_epi32
#define _mm_movemask_ps kv_wasm_movemask_ps
#define _mm_movemask_epi8 kv_wasm_movemask_epi8
#define _mm_mullo_epi16 kv_wasm_mullo_epi16
#define _mm_madd_epi16 kv_wasm_madd_epi16
#define _mm_max_ps kv_wasm_max_ps
#define _mm_cvttps_epi32 kv_wasm_cvttps_epi32

// Each shuffle keeps the whole of its own lane pattern. Left alone, the compiler drops
// the lanes that the next operation does not read and writes them as lane 0, which
// turns x86's unpacks and moves into patterns that the browser's compiler does not
// recognise and builds from two byte shuffles and their masks; kept, each one is
// again the single x86 instruction. The empty statement emits nothing.
inline v128_t kv_wasm_keep(v128_t v) {
    __asm__("" : "+r"(v));
    return v;
}
#undef _mm_shuffle_ps
#undef _mm_shuffle_pd
#undef _mm_shuffle_epi32
#undef _mm_shufflelo_epi16
#undef _mm_shufflehi_epi16
#undef _mm_movehl_ps
#undef _mm_movelh_ps
#undef _mm_unpacklo_ps
#undef _mm_unpackhi_ps
#undef _mm_unpacklo_epi8
#undef _mm_unpacklo_epi16
#undef _mm_unpacklo_epi32
#undef _mm_unpacklo_epi64
#undef _mm_unpackhi_epi32
#undef _mm_unpackhi_epi64
#define _mm_shuffle_ps(a, b, imm) kv_wasm_keep(simde_mm_shuffle_ps(a, b, imm))
#define _mm_shuffle_pd(a, b, imm) kv_wasm_keep(simde_mm_shuffle_pd(a, b, imm))
#define _mm_shuffle_epi32(a, imm) kv_wasm_keep(simde_mm_shuffle_epi32(a, imm))
#define _mm_shufflelo_epi16(a, imm) kv_wasm_keep(simde_mm_shufflelo_epi16(a, imm))
#define _mm_shufflehi_epi16(a, imm) kv_wasm_keep(simde_mm_shufflehi_epi16(a, imm))
#define _mm_movehl_ps(a, b) kv_wasm_keep(simde_mm_movehl_ps(a, b))
#define _mm_movelh_ps(a, b) kv_wasm_keep(simde_mm_movelh_ps(a, b))
#define _mm_unpacklo_ps(a, b) kv_wasm_keep(simde_mm_unpacklo_ps(a, b))
#define _mm_unpackhi_ps(a, b) kv_wasm_keep(simde_mm_unpackhi_ps(a, b))
#define _mm_unpacklo_epi8(a, b) kv_wasm_keep(simde_mm_unpacklo_epi8(a, b))
#define _mm_unpacklo_epi16(a, b) kv_wasm_keep(simde_mm_unpacklo_epi16(a, b))
#define _mm_unpacklo_epi32(a, b) kv_wasm_keep(simde_mm_unpacklo_epi32(a, b))
#define _mm_unpacklo_epi64(a, b) kv_wasm_keep(simde_mm_unpacklo_epi64(a, b))
#define _mm_unpackhi_epi32(a, b) kv_wasm_keep(simde_mm_unpackhi_epi32(a, b))
#define _mm_unpackhi_epi64(a, b) kv_wasm_keep(simde_mm_unpackhi_epi64(a, b))
#endif

#endif
