// The tick clock, read from the backend.
#include "platform/clock.h"

#include "platform/backend.h"

uint32_t clock_ticks() { return backend().ticks(); }
