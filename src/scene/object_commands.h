// The Object menu: creating the five primitives and removing bodies.
#pragma once

#include <cstdint>

void object_command(int16_t item);
