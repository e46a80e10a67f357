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

#endif
