// Reading the data of PLY files in ASCII or binary little-endian, and writing binary
// little-endian ones.
#include "convert/ply_format.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "convert/convert_error.h"
#include "convert/palette_match.h"
#include "convert/ply_header.h"
#include "convert/text_scan.h"
#include "io/scene_codec.h"
#include "platform/palette.h"

namespace {

// The values of an ASCII file's data, word by word.
class AsciiValues {
public:
    // read_ply passes the same lines that read_ply_header has moved past end_header, so the first
    // word here is the first value of the data.
    explicit AsciiValues(TextLines& lines) : words_(lines) {}

    // Every type comes back as a double, which holds all 32-bit integers exactly, so the templates
    // below need no code for each type. The argument what names the entry being read and is used
    // only in failure messages.
    double read(PlyType type, const std::string& what) {
        std::string_view word;
        if (!words_.next(word)) words_.fail("the file ends inside " + what);
        if (ply_type_is_integer(type)) return integer(word, type, what);
        double value = 0;
        float single = 0;
        // A Float32 word is parsed straight to a float, so the result is already a
        // single-precision value before it is widened for the return.
        const bool ok = type == PlyType::Float32 ? parse_float(word, single) : parse_double(word, value);
        if (!ok) words_.fail(bad_number(word) + " in " + what);
        return type == PlyType::Float32 ? single : value;
    }
    [[noreturn]] void fail(const std::string& what) const { words_.fail(what); }
    // Called once the last element is read: a word still left means that the header and the data
    // disagree about the amount of data.
    void finish() {
        std::string_view word;
        if (words_.next(word)) words_.fail(quoted(word) + " after the last element");
    }

private:
    double integer(std::string_view word, PlyType type, const std::string& what) const {
        int64_t value = 0;
        if (!parse_integer(word, value)) words_.fail("malformed integer " + quoted(word) + " in " + what);
        // The limits follow from the width: Int8 has 8 bits and gives -128..127, UInt16 gives
        // 0..65535. The shifts are done in 64 bits because UInt32 needs 1 << 32.
        const int bits = static_cast<int>(ply_type_size(type)) * 8;
        const bool is_signed = type == PlyType::Int8 || type == PlyType::Int16 || type == PlyType::Int32;
        const int64_t low = is_signed ? -(int64_t{1} << (bits - 1)) : 0;
        const int64_t high = is_signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
        if (value < low || value > high) {
            words_.fail(quoted(word) + " is outside the range of " + ply_type_name(type) + " in " + what);
        }
        return static_cast<double>(value);
    }

    WordStream words_;
};

// The values of a binary little-endian file's data, byte by byte.
class BinaryValues {
public:
    // Keeps references to bytes and name, so both must outlive this object. The offset must not
    // lie beyond the end of bytes, or the subtractions from bytes_.size() would wrap round.
    BinaryValues(const std::vector<uint8_t>& bytes, size_t offset, bool big_endian, const std::string& name)
        : bytes_(bytes), at_(offset), big_endian_(big_endian), name_(name) {}

    double read(PlyType type, const std::string& what) {
        const size_t size = ply_type_size(type);
        // Compares with the bytes that remain instead of adding to at_, and at_ moves only after
        // this check, so it never passes the end.
        if (bytes_.size() - at_ < size) fail_at_byte(name_, bytes_.size(), "the file ends inside " + what);
        const uint8_t* p = bytes_.data() + at_;
        at_ += size;
        uint64_t bits = 0;
        // Puts the least significant byte in the low bits, whatever the byte order of the machine.
        // The little-endian bytes 2C 01 give 0x2C | 0x01 << 8 = 300; with big_endian_ set the
        // index runs backwards, so 01 2C gives 300 too.
        for (size_t i = 0; i < size; ++i) bits |= uint64_t{p[big_endian_ ? size - 1 - i : i]} << (8 * i);
        // The cast to the exact width restores the sign: the byte FF is -1 as Int8 and 255 as
        // UInt8. The floating types reinterpret the bits instead of converting the number.
        switch (type) {
            case PlyType::Int8: return static_cast<int8_t>(bits);
            case PlyType::UInt8: return static_cast<uint8_t>(bits);
            case PlyType::Int16: return static_cast<int16_t>(bits);
            case PlyType::UInt16: return static_cast<uint16_t>(bits);
            case PlyType::Int32: return static_cast<int32_t>(bits);
            case PlyType::UInt32: return static_cast<uint32_t>(bits);
            case PlyType::Float32: return std::bit_cast<float>(static_cast<uint32_t>(bits));
            case PlyType::Float64: return std::bit_cast<double>(bits);
        }
        return 0;
    }
    [[noreturn]] void fail(const std::string& what) const { fail_at_byte(name_, at_, what); }
    void finish() const {
        if (at_ < bytes_.size()) {
            fail_at_byte(name_, at_, std::to_string(bytes_.size() - at_) + " bytes after the last element");
        }
    }
    size_t left() const { return bytes_.size() - at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_;
    bool big_endian_;
    const std::string& name_;
};

// Where the properties this program keeps sit in an element; -1 for none.
struct Roles {
    int x = -1, y = -1, z = -1, red = -1, green = -1, blue = -1, indices = -1;
    // Colour counts only when all three components are there; with one or two of them the element
    // is treated as having none and they are passed over.
    bool has_color() const { return red >= 0 && green >= 0 && blue >= 0; }
};

// Finds the properties by name and records their positions, which the readers then compare with
// the position they are at. If two properties claim the same role, the later one wins.
Roles roles_of(const PlyElement& element) {
    Roles roles;
    for (size_t i = 0; i < element.properties.size(); ++i) {
        const PlyProperty& p = element.properties[i];
        const int at = static_cast<int>(i);
        if (p.is_list) {
            if (p.name == "vertex_indices" || p.name == "vertex_index") roles.indices = at;
            // A list never serves as a coordinate or a colour, even if it is named x or red;
            // likewise a single value named vertex_indices is not taken for the index list.
            continue;
        }
        if (p.name == "x") roles.x = at;
        if (p.name == "y") roles.y = at;
        if (p.name == "z") roles.z = at;
        if (p.name == "red" || p.name == "diffuse_red") roles.red = at;
        if (p.name == "green" || p.name == "diffuse_green") roles.green = at;
        if (p.name == "blue" || p.name == "diffuse_blue") roles.blue = at;
    }
    return roles;
}

using Rgb = std::array<uint8_t, 3>;

// The declared type decides the scale: a floating 1.0 is full intensity and becomes 255, while an
// integer 1 stays 1. Integers of wider types are clamped, so 300 becomes 255 and -5 becomes 0.
uint8_t color_component(double value, PlyType type) {
    if (!ply_type_is_integer(type)) return static_cast<uint8_t>(unit_to_byte(value));
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The file's data as it is read: the vertices, the polygons and the colours given.
struct PlyData {
    SourceMesh mesh;
    uint64_t vertex_count = 0;      // announced by the header
    std::vector<Rgb> vertex_colors;  // one per vertex, when the vertices have colours
    bool face_colors = false;
};

// The smallest number of bytes one entry of element can take up in the data.
uint64_t smallest_entry(const PlyElement& element, bool binary) {
    uint64_t bytes = 0;
    for (const PlyProperty& p : element.properties) {
        // A binary list counts only its length field, since the list may be empty. In ASCII each
        // property needs at least one character. A binary vertex of three floats gives 12; a face
        // with a uchar-counted list and three uchar colours gives 1 + 3 = 4.
        bytes += binary ? ply_type_size(p.is_list ? p.count_type : p.type) : 1;
    }
    return bytes;
}

template <class Values>
float coordinate(Values& in, const PlyProperty& p, const std::string& what) {
    const double value = in.read(p.type, what);
    // A Float64 or a large value may not fit a float, so the range is tested before the cast,
    // whose result would otherwise be undefined. NaN and infinities fail here as well.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) in.fail(what + " is not a finite 32-bit number");
    return static_cast<float>(value);
}

// Reads values and drops them, because the position in the data can only move on by reading. The
// length of a list is known only from its own count, so it is read here too.
template <class Values>
void pass_over(Values& in, const PlyProperty& p, const std::string& what) {
    if (!p.is_list) {
        in.read(p.type, what);
        return;
    }
    const double count = in.read(p.count_type, what);
    // Signed count types can hold a negative length. A length of zero reads no items, and one
    // larger than the data ends with the failure of read.
    if (count < 0) in.fail("a negative list length in " + what);
    for (double i = 0; i < count; ++i) in.read(p.type, what);
}

std::string entry_label(const PlyElement& element, uint64_t i) {
    return element.name + " " + std::to_string(i);
}

// Walks the properties in the order the header declares them, since the data carries no names.
// Appends one vertex for each entry and, when the element has colours, one Rgb, so that both
// vectors share the same index.
template <class Values>
void read_vertices(Values& in, const PlyElement& element, const Roles& roles, PlyData& data) {
    const bool colored = roles.has_color();
    // Reserving the announced count is reasonable only because check_header has already measured
    // it against the size of the data.
    if (colored) data.vertex_colors.reserve(element.count);
    data.mesh.vertices.reserve(element.count);
    for (uint64_t i = 0; i < element.count; ++i) {
        const std::string what = entry_label(element, i);
        float xyz[3] = {0, 0, 0};
        Rgb rgb = {0, 0, 0};
        for (size_t j = 0; j < element.properties.size(); ++j) {
            const PlyProperty& p = element.properties[j];
            const int at = static_cast<int>(j);
            if (at == roles.x || at == roles.y || at == roles.z) {
                // The nested choice turns the matching role into the slot 0, 1 or 2, so the
                // properties may stand in any order in the file.
                xyz[at == roles.x ? 0 : at == roles.y ? 1 : 2] = coordinate(in, p, what);
            } else if (colored && (at == roles.red || at == roles.green || at == roles.blue)) {
                rgb[at == roles.red ? 0 : at == roles.green ? 1 : 2] = color_component(in.read(p.type, what), p.type);
            } else {
                // Normals, an alpha value or an incomplete colour end up here; they still have to
                // be read to reach the next property.
                pass_over(in, p, what);
            }
        }
        data.mesh.vertices.push_back(Vertex{xyz[0], xyz[1], xyz[2]});
        if (colored) data.vertex_colors.push_back(rgb);
    }
}

// Reads one index list and appends its corners to the mesh; read_faces works out afterwards how
// many were added.
template <class Values>
void read_corners(Values& in, const PlyProperty& p, const std::string& what, PlyData& data) {
    const double count = in.read(p.count_type, what);
    // This also catches a negative count from a signed count type.
    if (count < 3) {
        in.fail(what + " has " + std::to_string(static_cast<int64_t>(count)) + " corners: a face needs three");
    }
    for (double k = 0; k < count; ++k) {
        const double index = in.read(p.type, what);
        // Checked against the count the header announces, not the vertices read so far, because
        // the face element may come before the vertex element.
        if (index < 0 || index >= static_cast<double>(data.vertex_count)) {
            in.fail(what + ": vertex index " + std::to_string(static_cast<int64_t>(index)) + " outside the file's " +
                    std::to_string(data.vertex_count) + " vertices");
        }
        // The cast is exact: check_header accepts only integer index types and at most UINT32_MAX
        // vertices, and the range was tested just above.
        data.mesh.corners.push_back(static_cast<uint32_t>(index));
    }
}

template <class Values>
void read_faces(Values& in, const PlyElement& element, const Roles& roles, PlyData& data) {
    data.face_colors = roles.has_color();
    data.mesh.polygons.reserve(element.count);
    for (uint64_t i = 0; i < element.count; ++i) {
        const std::string what = entry_label(element, i);
        // The corners of all polygons share one vector. Noting its size before the entry and
        // subtracting it afterwards gives this face's range, wherever the index list stands among
        // the properties.
        const auto first = static_cast<uint32_t>(data.mesh.corners.size());
        Rgb rgb = {0, 0, 0};
        for (size_t j = 0; j < element.properties.size(); ++j) {
            const PlyProperty& p = element.properties[j];
            const int at = static_cast<int>(j);
            if (at == roles.indices) {
                read_corners(in, p, what, data);
            } else if (data.face_colors && (at == roles.red || at == roles.green || at == roles.blue)) {
                rgb[at == roles.red ? 0 : at == roles.green ? 1 : 2] = color_component(in.read(p.type, what), p.type);
            } else {
                pass_over(in, p, what);
            }
        }
        const auto count = static_cast<uint32_t>(data.mesh.corners.size() - first);
        // Without face colours this is a placeholder that color_from_vertices replaces when the
        // vertices have colours; otherwise it stays.
        const uint8_t color = data.face_colors ? nearest_palette_color(rgb[0], rgb[1], rgb[2]) : DEFAULT_FACE_COLOR;
        data.mesh.polygons.push_back(SourcePolygon{first, count, color});
    }
}

// The one element of that name; a second one would make the indices ambiguous.
const PlyElement* element_named(const PlyHeader& header, const char* name, const std::string& file) {
    // The result points into header.elements, so it is valid only as long as the header is. It is
    // null when no element has the name; other elements may repeat their names freely.
    const PlyElement* found = nullptr;
    for (const PlyElement& element : header.elements) {
        if (element.name != name) continue;
        if (found != nullptr) fail_file(file, std::string("more than one ") + name + " element");
        found = &element;
    }
    return found;
}

// The vertex and face elements must have what a mesh needs, and no element may
// announce more entries than the data has room for.
void check_header(const PlyHeader& header, const std::vector<uint8_t>& bytes, const std::string& name) {
    const uint64_t room = bytes.size() - header.data_offset;
    for (const PlyElement& element : header.elements) {
        const uint64_t smallest = smallest_entry(element, header.binary);
        // Dividing the room avoids the overflow that multiplying a huge count could cause. With
        // 1000 bytes and entries of at least 12, 1000 / 12 = 83, so 83 entries pass and 84 are
        // refused. An element without properties has a smallest size of 0 and is left out of the
        // test.
        if (smallest > 0 && element.count > room / smallest) {
            fail_file(name, "the header announces " + std::to_string(element.count) + " entries of element " +
                                quoted(element.name) + ", more than the " + std::to_string(room) +
                                " bytes of data can hold");
        }
    }
    const PlyElement* vertex = element_named(header, "vertex", name);
    if (vertex == nullptr) fail_file(name, "no vertex element");
    const Roles vertex_roles = roles_of(*vertex);
    if (vertex_roles.x < 0 || vertex_roles.y < 0 || vertex_roles.z < 0) {
        fail_file(name, "the vertex element lacks an x, y or z property");
    }
    // Corners are stored as 32-bit indices, so a larger vertex count could not be addressed.
    if (vertex->count > UINT32_MAX) fail_file(name, "too many vertices: " + std::to_string(vertex->count));
    const PlyElement* face = element_named(header, "face", name);
    // Carries a fault kind of its own, so that a caller can tell a file without faces from a
    // broken one.
    if (face == nullptr || face->count == 0) fail_file(name, "no faces to convert", ConvertFault::NoFaces);
    const Roles face_roles = roles_of(*face);
    if (face_roles.indices < 0) fail_file(name, "the face element has no vertex_indices list");
    // read_corners casts each index to an integer, which would silently drop a fraction.
    if (!ply_type_is_integer(face->properties[static_cast<size_t>(face_roles.indices)].type)) {
        fail_file(name, "the vertex indices are of a floating type");
    }
}

// Values is AsciiValues or BinaryValues; the template relies on their read, fail and finish.
// Elements are taken in header order because their data follows in that order, and the ones this
// program has no use for must be read through to reach the next.
template <class Values>
void read_data(Values& in, const PlyHeader& header, PlyData& data) {
    for (const PlyElement& element : header.elements) {
        // An element without properties takes no room, however many entries it has.
        if (element.properties.empty()) continue;
        const Roles roles = roles_of(element);
        if (element.name == "vertex") {
            read_vertices(in, element, roles, data);
        } else if (element.name == "face") {
            read_faces(in, element, roles, data);
        } else {
            for (uint64_t i = 0; i < element.count; ++i) {
                for (const PlyProperty& p : element.properties) pass_over(in, p, entry_label(element, i));
            }
        }
    }
    in.finish();
}

// A face without a colour of its own takes the average of its corners' colours.
void color_from_vertices(PlyData& data) {
    for (SourcePolygon& polygon : data.mesh.polygons) {
        // Sums the corners' original colours and matches the palette once at the end, since an
        // average of palette indices would mean nothing.
        int64_t sum[3] = {0, 0, 0};
        for (uint32_t k = 0; k < polygon.corner_count; ++k) {
            const Rgb& rgb = data.vertex_colors[data.mesh.corners[polygon.first_corner + k]];
            for (int c = 0; c < 3; ++c) sum[c] += rgb[static_cast<size_t>(c)];
        }
        const int64_t n = polygon.corner_count;
        // Adding n / 2 rounds to nearest: reds of 10, 11 and 11 sum to 32, and (32 + 1) / 3 = 11.
        // n is at least 3, because read_corners refuses smaller faces.
        const auto mean = [n](int64_t total) { return static_cast<int>((total + n / 2) / n); };
        polygon.color = nearest_palette_color(mean(sum[0]), mean(sum[1]), mean(sum[2]));
    }
}

// A file the converter wrote names the faces of each body: each body is a piece, so
// that it comes back whole. Starts out of order or beyond the faces are passed over.
void split_at_bodies(const PlyHeader& header, SourceMesh& mesh) {
    const std::vector<uint64_t>& starts = header.body_face_starts;
    // Without a first body at face 0, the faces before the first start would belong to none.
    if (starts.empty() || starts[0] != 0) return;
    for (size_t i = 1; i < starts.size(); ++i) {
        // One start that repeats, goes back or lies past the last polygon discards the whole list,
        // and the mesh stays one piece.
        if (starts[i] <= starts[i - 1] || starts[i] >= mesh.polygons.size()) return;
    }
    // The start at 0 is implied and left out: starts 0, 12 and 20 are stored as 12 and 20, which
    // gives three pieces.
    mesh.piece_starts.assign(starts.begin() + 1, starts.end());
}

}  // namespace

// The order matters: the header must be read and checked before any data, since the readers rely
// on the counts and types that check_header accepts. Colours and pieces come last because they
// need all vertices and polygons.
SourceMesh read_ply(const std::vector<uint8_t>& bytes, const std::string& name) {
    TextLines lines(bytes.data(), bytes.size(), name);
    const PlyHeader header = read_ply_header(lines);
    check_header(header, bytes, name);
    PlyData data;
    // Not null here: check_header has failed already if there is no vertex element.
    data.vertex_count = element_named(header, "vertex", name)->count;
    if (header.binary) {
        BinaryValues in(bytes, header.data_offset, header.big_endian, name);
        read_data(in, header, data);
    } else {
        AsciiValues in(lines);
        read_data(in, header, data);
    }
    // Has to wait until all data is read, as the faces may come before the vertices. A face's own
    // colour takes precedence.
    if (!data.face_colors && !data.vertex_colors.empty()) color_from_vertices(data);
    split_at_bodies(header, data.mesh);
    // A member of a local is not moved implicitly on return, so without std::move the whole mesh
    // would be copied.
    return std::move(data.mesh);
}

namespace {

void append_text(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Builds the ASCII header. Its counts and property order must match the bytes write_ply appends
// after it, because a reader has nothing else to go by.
std::string ply_heading(const MeshScene& scene, const std::string& heading, size_t vertices, size_t faces) {
    std::string text = "ply\nformat binary_little_endian 1.0\ncomment " + heading + "\n";
    size_t first_vertex = 0, first_face = 0;
    for (size_t b = 0; b < scene.bodies.size(); ++b) {
        const MeshBody& body = scene.bodies[b];
        // Faces without an outline are not written, so they are left out here as well; otherwise
        // the later bodies' first faces would be too high.
        const size_t faces_written = body.faces.size() - static_cast<size_t>(count_outlines(body).left_out);
        // read_body_comment recognises this line by its ten words and their places, so the wording
        // must change in both. With 8 vertices and 12 faces in body_0, the line of body_1 says
        // "vertices from 8" and "faces from 12".
        text += "comment body_" + std::to_string(b) + ": " + std::to_string(body.vertices.size()) +
                " vertices from " + std::to_string(first_vertex) + ", " + std::to_string(faces_written) +
                " faces from " + std::to_string(first_face) + "\n";
        first_vertex += body.vertices.size();
        first_face += faces_written;
    }
    text += "element vertex " + std::to_string(vertices) + "\nproperty float x\nproperty float y\nproperty float z\n";
    text += "element face " + std::to_string(faces) + "\nproperty list uchar int vertex_indices\n";
    text += "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n";
    return text;
}

}  // namespace

// Writes the heading, then the vertices of all bodies, then the faces of all bodies, since each
// PLY element is one unbroken block.
std::vector<uint8_t> write_ply(const MeshScene& scene, const std::string& heading) {
    const SceneTotals totals = scene_totals(scene);
    const int64_t faces = totals.faces - count_outlines(scene).left_out;
    std::vector<uint8_t> bytes;
    append_text(bytes, ply_heading(scene, heading, static_cast<size_t>(totals.vertices), static_cast<size_t>(faces)));
    for (const MeshBody& body : scene.bodies) {
        for (const Vertex& v : body.vertices) {
            // The record must have the layout the heading announces for a vertex: three floats x,
            // y and z.
            uint8_t record[VERTEX_RECORD_BYTES];
            encode_vertex(v, record);
            bytes.insert(bytes.end(), record, record + VERTEX_RECORD_BYTES);
        }
    }
    // Corners are numbered within their body, while the file has one vertex list. After a first
    // body of 8 vertices, corner 3 of the second is written as 11.
    int32_t first_vertex = 0;
    for (const MeshBody& body : scene.bodies) {
        for (const Face& face : body.faces) {
            int16_t corners[4];
            const int count = face_outline(body, face, corners);
            // Skips the faces that count_outlines counts as left out, which keeps the number of
            // records equal to the count in the heading.
            if (count == 0) continue;
            bytes.push_back(static_cast<uint8_t>(count));
            for (int k = 0; k < count; ++k) {
                const auto value = static_cast<uint32_t>(first_vertex + corners[k]);
                // Lowest byte first, on any machine: index 300 is written as 2C 01 00 00.
                for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
            }
            const PaletteColor& rgb = palette[face.color & 15];
            bytes.insert(bytes.end(), {rgb.r, rgb.g, rgb.b});
        }
        // Moves on only after all faces of the body are written, and also for a body without
        // faces, whose vertices are in the list all the same.
        first_vertex += static_cast<int32_t>(body.vertices.size());
    }
    return bytes;
}
