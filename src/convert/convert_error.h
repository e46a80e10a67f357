// The one kind of failure every reader and writer of the converter reports.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// What went wrong, so that callers can tell an empty or oversized mesh from damage.
enum class ConvertFault {
    Malformed,      // the file is not what its name says, or is damaged
    NoFaces,        // the file is sound but leaves no face to convert
    TooManyBodies,  // the mesh needs more bodies than a scene holds
    Unwritable,     // the scene cannot be written in the chosen format
};

// The message is one line and names the file and the place in it.
class ConvertError : public std::runtime_error {
public:
    ConvertError(ConvertFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
    ConvertFault fault() const { return fault_; }

private:
    ConvertFault fault_;
};

// "name:line: what", the form compilers use, for the text formats.
[[noreturn]] void fail_at_line(const std::string& name, size_t line, const std::string& what);
// "name: byte offset: what" for the binary formats.
[[noreturn]] void fail_at_byte(const std::string& name, size_t offset, const std::string& what);
// "name: what" for a fault of the whole file.
[[noreturn]] void fail_file(const std::string& name, const std::string& what,
                            ConvertFault fault = ConvertFault::Malformed);
