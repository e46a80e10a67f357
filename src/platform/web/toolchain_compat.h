// Included first in every file of the browser build: it fills in what Debian's
// emscripten lacks. WebAssembly has no query of the processor's instruction sets, so
// the one for the AVX2 kernels answers "none"; its C++ library predates std::bit_cast.
#pragma once

#include <version>

#define __builtin_cpu_init() ((void)0)
#define __builtin_cpu_supports(feature) 0

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
