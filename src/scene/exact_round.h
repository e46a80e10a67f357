// Guards that let double arithmetic stand in for the extended precision our numbers are
// defined in: each says when a double result certainly gives the same 32-bit float,
// or the same integer, as the extended computation would. When a guard fails, the
// caller redoes that one value in extended precision.
//
// Extended precision is long double: x87's 80-bit format on x86-64 (a 64-bit
// significand), IEEE quadruple precision on arm64 and WebAssembly (113 bits). Both
// have 15 exponent bits, so every value exact in the first is exact in the second, and
// every bound here and in the callers charges an extended operation at most 2^-64 of
// its result, which quadruple precision meets with 2^-49 to spare. No guard relies on
// which value the extended arithmetic lands on, only on how far from the exact value
// it can be: so each holds for both formats, although the two definitions themselves
// may round differently at a boundary (DepthsNextToAFloatTieTakeTheExtendedSum has
// such a case). docs/exactness.md gives the derivations at length.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// s is a double within one ulp (of s's binade) of an exact real and of its extended
// value. The float midpoints of that binade are where the low 29 bits of the double
// are 0x10000000, and those of the neighbouring binades lie at least 2^27 ulps away.
// When the low bits are more than two ulps from that pattern, no rounding boundary
// separates s, the exact value and the extended one, so all three round to the same
// float. Zero, values outside the normal float range, infinities and NaN are refused.
// The caller shows the two one-ulp bounds; the extended format enters only there.
// Checked at a tie by DepthsNextToAFloatTieTakeTheExtendedSum.
inline bool near_double_rounds_like_extended(double s) {
    const uint64_t bits = std::bit_cast<uint64_t>(s);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    const int64_t from_midpoint = static_cast<int64_t>(bits & 0x1FFFFFFFu) - 0x10000000;
    return exponent >= -126 && exponent <= 126 && (from_midpoint > 2 || from_midpoint < -2);
}

// True when every real within tol of s (tol > 0) rounds to the same float as s: no
// rounding boundary of the float f nearest s lies in [s - tol, s + tol]. The
// boundaries are f +- half its ulp, or a quarter below f when f is a power of two,
// all exact doubles, so the strict comparisons of the rounded bounds stay sound.
// Zero, whose sign depends on the side, and results that overflow are refused. The
// caller shows that the exact and the extended value lie within tol of s. Checked at a
// tie by RotationsAreBitForBitTheExtendedOnes (a row of the axis matrix).
inline bool rounds_alike(double s, double tol) {
    const float f = static_cast<float>(s);
    const uint32_t fbits = std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu;
    if (fbits == 0 || fbits >= 0x7F800000u) return false;
    const uint32_t field = fbits >> 23;
    const double half = field == 0 ? 0x1p-150 : std::bit_cast<double>(uint64_t{field + 872u} << 52);
    const double half_below = (fbits & 0x7FFFFFu) == 0 && field > 1 ? half / 2 : half;
    const double a = std::fabs(s), m = std::fabs(static_cast<double>(f));
    return a + tol < m + half && a - tol > m - half_below;
}

// The screen coordinate that truncating an extended value v gives (toward zero, then
// saturated to 16 bits), from a double s with |s - v| < tol; NO_COORDINATE when an
// integer may lie between them, or s is not a number. Truncation with saturation is
// constant between consecutive integers, so an s farther than tol from every integer
// gives the same result as v. The caller shows |s - v| < tol. Checked next to integers
// by ProjectionsNextToAnIntegerTakeTheExtendedValue.
inline constexpr int32_t NO_COORDINATE = INT32_MIN;

inline int32_t truncated_coordinate(double s, double tol) {
    if (std::fabs(s) < 32768.0) {
        const int32_t t = static_cast<int32_t>(s);
        const double frac = std::fabs(s - t);  // exact: s and t share their leading bits
        return frac > tol && frac < 1.0 - tol ? t : NO_COORDINATE;
    }
    if (s - tol >= 32767.0) return INT16_MAX;
    if (s + tol <= -32768.0) return INT16_MIN;
    return NO_COORDINATE;
}
