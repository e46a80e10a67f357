// Reading the header of a PLY file.
#include "convert/ply_header.h"

namespace {

// Turns the text lines at the start of a PLY file into a PlyHeader that says how to read the data
// after them. read_ply_header splits each line into words and passes them to the reader for its
// keyword, which fills in the shared header. Order counts: a property joins the element declared
// last, and a format line must come before end_header. The type table serves both ways, from a
// name to a type and back to a name for messages.
struct TypeName {
    const char* name;
    PlyType type;
};

// The names of the PLY format, and the sized names most tools also write.
const TypeName TYPE_NAMES[] = {
    {"char", PlyType::Int8},     {"int8", PlyType::Int8},      {"uchar", PlyType::UInt8},
    {"uint8", PlyType::UInt8},   {"short", PlyType::Int16},    {"int16", PlyType::Int16},
    {"ushort", PlyType::UInt16}, {"uint16", PlyType::UInt16},  {"int", PlyType::Int32},
    {"int32", PlyType::Int32},   {"uint", PlyType::UInt32},    {"uint32", PlyType::UInt32},
    {"float", PlyType::Float32}, {"float32", PlyType::Float32}, {"double", PlyType::Float64},
    {"float64", PlyType::Float64},
};

PlyType type_named(const TextLines& lines, std::string_view word) {
    for (const TypeName& t : TYPE_NAMES) {
        if (word == t.name) return t.type;
    }
    lines.fail("unknown PLY type " + quoted(word));
}

void read_format(const TextLines& lines, const std::vector<std::string_view>& words, PlyHeader& header) {
    if (words.size() != 3) lines.fail("a format line needs a format and a version");
    if (words[1] == "ascii") {
        header.binary = false;
    } else if (words[1] == "binary_little_endian") {
        header.binary = true;
    } else if (words[1] == "binary_big_endian") {
        // Big-endian data is binary too; the second flag only changes the order in which the bytes
        // of a value are put together.
        header.binary = true;
        header.big_endian = true;
    } else {
        lines.fail("unknown PLY format " + quoted(words[1]));
    }
}

void read_element(const TextLines& lines, const std::vector<std::string_view>& words, PlyHeader& header) {
    int64_t count = 0;
    if (words.size() != 3) lines.fail("an element line needs a name and a count");
    // The count is parsed as a signed number so that a negative one is refused here rather than
    // turning into a huge unsigned count.
    if (!parse_integer(words[2], count) || count < 0) lines.fail("malformed element count " + quoted(words[2]));
    // Starts with no properties; the property lines that follow fill them in. The name is copied
    // because words holds only views.
    header.elements.push_back(PlyElement{std::string(words[1]), static_cast<uint64_t>(count), {}});
}

void read_property(const TextLines& lines, const std::vector<std::string_view>& words, PlyHeader& header) {
    if (header.elements.empty()) lines.fail("a property before the first element");
    PlyProperty property;
    // "property list uchar int vertex_indices" has five words: the type of the length, the type of
    // the items, then the name. A plain property such as "property float x" has three.
    if (words.size() >= 2 && words[1] == "list") {
        if (words.size() != 5) lines.fail("a list property needs a count type, an item type and a name");
        property.is_list = true;
        property.count_type = type_named(lines, words[2]);
        property.type = type_named(lines, words[3]);
        property.name = std::string(words[4]);
        // The length is used to count items, so a fraction would have no meaning.
        if (!ply_type_is_integer(property.count_type)) lines.fail("a list count of a floating type");
    } else {
        if (words.size() != 3) lines.fail("a property needs a type and a name");
        property.type = type_named(lines, words[1]);
        property.name = std::string(words[2]);
    }
    header.elements.back().properties.push_back(property);
}

// "comment body_N: V vertices from A, F faces from B" keeps B.
void read_body_comment(const std::vector<std::string_view>& words, PlyHeader& header) {
    int64_t first_face = 0;
    // In "comment body_1: 8 vertices from 8, 12 faces from 12" the words at 7, 8 and 9 are
    // "faces", "from" and "12", so 12 is kept. A comment of any other form is ignored without a
    // failure, since comments are free text.
    if (words.size() == 10 && words[1].starts_with("body_") && words[7] == "faces" && words[8] == "from" &&
        parse_integer(words[9], first_face) && first_face >= 0) {
        header.body_face_starts.push_back(static_cast<uint64_t>(first_face));
    }
}

}  // namespace

PlyHeader read_ply_header(TextLines& lines) {
    if (!lines.next() || lines.line() != "ply") lines.fail("not a PLY file: it does not begin with \"ply\"");
    PlyHeader header;
    bool has_format = false;
    std::vector<std::string_view> words;
    while (lines.next()) {
        split_words(lines.line(), words);
        // Comes before the line below, which skips comments together with blank and obj_info
        // lines.
        if (!words.empty() && words[0] == "comment") read_body_comment(words, header);
        if (words.empty() || words[0] == "comment" || words[0] == "obj_info") continue;
        if (words[0] == "end_header") {
            if (!has_format) lines.fail("end_header before the format line");
            // Taken while end_header is the current line, so the offset is where the data begins;
            // the binary reader starts there.
            header.data_offset = lines.end_offset();
            return header;
        }
        if (words[0] == "format") {
            read_format(lines, words, header);
            has_format = true;
        } else if (words[0] == "element") {
            read_element(lines, words, header);
        } else if (words[0] == "property") {
            read_property(lines, words, header);
        } else {
            lines.fail("unknown header line " + quoted(words[0]));
        }
    }
    lines.fail("the header has no end_header");
}

size_t ply_type_size(PlyType type) {
    switch (type) {
        case PlyType::Int8:
        case PlyType::UInt8: return 1;
        case PlyType::Int16:
        case PlyType::UInt16: return 2;
        case PlyType::Int32:
        case PlyType::UInt32:
        case PlyType::Float32: return 4;
        case PlyType::Float64: return 8;
    }
    return 1;
}

bool ply_type_is_integer(PlyType type) { return type != PlyType::Float32 && type != PlyType::Float64; }

const char* ply_type_name(PlyType type) {
    // The first entry with the type wins, so the order of the table decides the name: Int8 is
    // reported as "char", not "int8".
    for (const TypeName& t : TYPE_NAMES) {
        if (t.type == type) return t.name;
    }
    return "?";
}
