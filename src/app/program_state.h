// Bringing the whole program back to its state before start-up.
#pragma once

#include <cstddef>

#include "platform/heap.h"

// Resets every subsystem's state, the screen, the keyboard queue and the heap (with
// the given budget). Every test and every run of the player starts with it.
void reset_program_state(size_t heap_budget = HEAP_DEFAULT_BUDGET);
