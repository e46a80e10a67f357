// The File menu: Load, Save and Exit.
#pragma once

#include <cstdint>

inline constexpr const char* NOT_FOUND_MESSAGE = "Not Found !";
inline constexpr const char* WRONG_NAME_MESSAGE = "Wrong Name !";
// A save whose file was made but could not be completely written and put in place.
inline constexpr const char* WRITE_ERROR_MESSAGE = "Write Error !";
inline constexpr int16_t FILE_MESSAGE_X = 210;
inline constexpr int16_t FILE_MESSAGE_Y = 160;

// Item 0 Load, 1 Save, 2 Exit; any other item does nothing.
void file_command(int16_t item);
// File, Load once the name is typed: appends the file's bodies and draws the scene, or
// shows "Not Found !".
void load_named_scene(const char* name);
