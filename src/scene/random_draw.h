// The program's own pseudo-random sequence, the one the sphere colours come from. It is
// the sequence of the C library the original program was built with, so that every
// platform draws the same spheres: a 32-bit state from 1, each draw
// state = state x 22695477 + 1 (mod 2^32), giving bits 16..30 of the new state.
#pragma once

#include <cstdint>

// The largest value random_draw() gives.
constexpr int32_t RANDOM_DRAW_MAX = 0x7FFF;

// The next value of the sequence, 0..RANDOM_DRAW_MAX.
int32_t random_draw();
// Starts the sequence again from its first value, as at program start.
void random_reset();
