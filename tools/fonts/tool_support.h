// What the two font converters share: failing with a message, writing a byte of a table,
// and writing the output.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

[[noreturn]] inline void fail(const std::string& message) { throw std::runtime_error(message); }

// A byte as the tables spell it: 0x and two upper-case hex digits.
inline std::string hex_byte(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[(value >> 4) & 15] + digits[value & 15];
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    if (!out) fail("cannot write " + path);
}
