// The system timer: a tick count at 18.2 ticks per second.
#pragma once

#include <cstdint>

inline constexpr double TICKS_PER_SECOND = 18.2;

uint32_t clock_ticks();
