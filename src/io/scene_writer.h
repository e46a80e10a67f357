// Writing the whole body table to a scene file.
#pragma once

#include <cstdint>
#include <vector>

#include "files/save_target.h"

// The results of save_scene.
inline constexpr int16_t SAVE_CANNOT_CREATE = 0;  // nothing was written
inline constexpr int16_t SAVE_OK = 1;
inline constexpr int16_t SAVE_WRITE_FAILED = 2;   // the previous file, if any, is as it was

// The bytes of the scene file that holds every live body, in table order.
std::vector<uint8_t> encode_scene();
// Writes every live body, in table order, to the file name (as typed, relative to the
// current folder). The file is replaced only once the new one is completely on the disk.
// A save that succeeds notes that the table is in a file (io/kept_scene.h).
int16_t save_scene(const char* name);
// The same through the given system calls.
int16_t save_scene_with(const char* name, const FileOps& ops);
