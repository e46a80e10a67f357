// What the two font converters share: failing with a message, and writing the output.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

[[noreturn]] inline void fail(const std::string& message) { throw std::runtime_error(message); }

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    if (!out) fail("cannot write " + path);
}
