// Reading a scene file and appending its bodies to the table.
#pragma once

#include <cstdint>
#include <cstdio>

// Shown when a file that begins with "3D" does not hold what it announces: a negative
// body count, a face with a corner count other than 3 or 4 or a corner outside its
// body, or an end before the last announced record.
inline constexpr const char* BROKEN_FILE_MESSAGE = "Broken scene file !";
inline constexpr int16_t BROKEN_FILE_X = 210;
inline constexpr int16_t BROKEN_FILE_Y = 160;
inline constexpr int16_t TOO_MANY_BODIES_X = 280;
inline constexpr int16_t TOO_MANY_BODIES_Y = 220;

// 0 when the file cannot be opened or does not begin with "3D"; otherwise 1, with every
// sound body of the file appended (all of them, or those before the first one that
// does not fit or is broken; at most one message box tells why the rest was left).
int16_t load_scene(const char* name);
// The same on a stream already open for reading; the caller closes it.
int16_t load_scene_stream(FILE* file);
