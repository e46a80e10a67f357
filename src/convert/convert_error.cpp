// Formatting the converter's one-line error messages.
#include "convert/convert_error.h"

// Builds one-line messages that put the file's name first and the place after it, and throws them
// as ConvertError. The line and byte forms report Malformed; the whole-file form takes its fault
// from the caller.
void fail_at_line(const std::string& name, size_t line, const std::string& what) {
    throw ConvertError(ConvertFault::Malformed, name + ":" + std::to_string(line) + ": " + what);
}

void fail_at_byte(const std::string& name, size_t offset, const std::string& what) {
    throw ConvertError(ConvertFault::Malformed, name + ": byte " + std::to_string(offset) + ": " + what);
}

void fail_file(const std::string& name, const std::string& what, ConvertFault fault) {
    throw ConvertError(fault, name + ": " + what);
}
