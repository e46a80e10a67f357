// The command line of kestrovarinda-convert.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "files/save_target.h"

// The exit statuses.
inline constexpr int CONVERT_OK = 0;
inline constexpr int CONVERT_USAGE = 1;         // a wrong command line
inline constexpr int CONVERT_BAD_INPUT = 2;     // the input cannot be read or converted
inline constexpr int CONVERT_WRITE_FAILED = 3;  // the output could not be written

// The largest input file read.
inline constexpr size_t CONVERT_MAX_INPUT_BYTES = size_t{1} << 30;

enum class FileFormat { Native, Obj, Stl, Ply, Unknown };

// The format a file's ending names, ignoring case: .3d, .obj, .stl or .ply.
FileFormat format_of(const std::string& path);

extern const char* const CONVERT_USAGE_TEXT;

// kestrovarinda-convert [--raw] INPUT OUTPUT, --help, --version. The summary of a
// conversion goes to out, warnings and errors (one line each) to err. Returns the exit
// status.
int convert_main(int argc, const char* const* argv, FILE* out, FILE* err);
// The same, writing the output through the given system calls.
int convert_main_with(int argc, const char* const* argv, FILE* out, FILE* err, const FileOps& ops);
