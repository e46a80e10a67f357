// The Object menu: creating the five primitives and removing bodies.
#pragma once

#include <cstdint>

// The Object menu adds bodies only while fewer than this many are in the table.
inline constexpr int16_t OBJECT_MENU_BODY_LIMIT = 99;

void object_command(int16_t item);
// Reads a whole number as the standard library's atol does (leading blanks, a sign,
// digits up to the first other character; 0 when there are none) and keeps its low
// 16 bits.
int16_t read_count(const char* text);
