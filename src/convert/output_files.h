// Putting the converter's output files in place all or nothing as far as the disk
// allows: each is written to a temporary file beside it and renamed over it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/save_target.h"

struct OutputFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Writes every file to a temporary beside it, then renames them in order, so that a
// file named by an earlier one (an OBJ's material library comes first) is in place
// before it. On a failure before the renames nothing is left behind and the files
// they were to replace are as they were; error says which file failed and why.
bool write_output_files(const std::vector<OutputFile>& files, const FileOps& ops, std::string& error);

// Reads a whole regular file of at most max_bytes; false with the reason in error.
bool read_input_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& error);
