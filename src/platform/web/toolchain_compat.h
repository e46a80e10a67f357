// Included first in every file of the browser build: it fills in what Debian's
// emscripten lacks. Its C++ library predates std::bit_cast.
#pragma once

#include <version>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
