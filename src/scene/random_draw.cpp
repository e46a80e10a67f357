// The program's own pseudo-random sequence.
#include "scene/random_draw.h"

namespace {

uint32_t random_state = 1;

}  // namespace

int32_t random_draw() {
    // Unsigned arithmetic wraps modulo 2^32 on every processor.
    random_state = random_state * 22695477u + 1u;
    return static_cast<int32_t>((random_state >> 16) & 0x7FFFu);
}

void random_reset() { random_state = 1; }
