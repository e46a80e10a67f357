// The header of a PLY file: its format and its elements with their properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/text_scan.h"

enum class PlyType { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

struct PlyProperty {
    std::string name;
    bool is_list = false;
    PlyType count_type = PlyType::UInt8;  // lists only
    PlyType type = PlyType::Float32;      // the value, or each item of a list
};

struct PlyElement {
    std::string name;
    uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

struct PlyHeader {
    bool binary = false;      // binary; ASCII otherwise
    bool big_endian = false;  // binary big-endian
    std::vector<PlyElement> elements;
    size_t data_offset = 0;  // the first byte after end_header's line
    // The first face of each body, from the comments "body_N: ... faces from F" the
    // converter writes, in their order.
    std::vector<uint64_t> body_face_starts;
};

// Reads the header from the start of lines up to and including end_header. Fails on
// a file that does not begin with "ply", an unknown format or type, a property outside
// an element, or a header without end_header.
PlyHeader read_ply_header(TextLines& lines);

size_t ply_type_size(PlyType type);
bool ply_type_is_integer(PlyType type);
const char* ply_type_name(PlyType type);
