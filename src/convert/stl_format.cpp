// Reading binary and ASCII STL files, and writing binary ones.
#include "convert/stl_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "convert/convert_error.h"
#include "convert/point_weld.h"
#include "convert/palette_match.h"
#include "convert/text_scan.h"
#include "io/scene_codec.h"

namespace {

// Turns STL bytes into a SourceMesh and a MeshScene into binary STL bytes. read_stl first decides
// between the two forms: the binary path checks the size against the announced count before it
// reads fixed-size records, while the ASCII path walks the words with a small recursive parser.
// Both pass their corners through a PointWelder, so that triangles share vertices. Writing runs
// the same triangle walk twice, once to size the buffer and once to fill it, so the two runs must
// agree.
constexpr size_t COUNT_OFFSET = STL_HEADER_BYTES;
constexpr size_t FIRST_TRIANGLE = STL_HEADER_BYTES + 4;
// Its meaning depends on the header: facet_color takes a set bit as "has its own colour" in one
// convention and a clear bit in the other.
constexpr uint16_t COLOR_BIT = 0x8000;

// Puts the bytes together lowest first, whatever the byte order of the machine. The caller must
// make sure that four bytes are there.
uint32_t get_u32(const uint8_t* in) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

void put_u32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool starts_with_solid(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    // i never passes the size, so the subtraction cannot wrap, even for an empty file.
    if (bytes.size() - i < 5) return false;
    const std::string_view start(reinterpret_cast<const char*>(bytes.data() + i), 5);
    return same_word_ignoring_case(start, "solid");
}

bool is_binary(const std::vector<uint8_t>& bytes) {
    // The size test comes first so that a binary file whose header happens to begin with "solid"
    // is still read as binary. With a count of 2 the size must be 84 + 2 * 50 = 184. The product
    // is taken in 64 bits, as a large count would overflow 32.
    if (bytes.size() >= FIRST_TRIANGLE &&
        FIRST_TRIANGLE + uint64_t{get_u32(bytes.data() + COUNT_OFFSET)} * STL_TRIANGLE_BYTES == bytes.size()) {
        return true;
    }
    // A file that does not begin with "solid" counts as binary whatever its size; check_size then
    // reports what is wrong with it. The search for a zero byte runs only on files that do begin
    // with it, so never on an empty one.
    return !starts_with_solid(bytes) || std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

// The facet colours of a binary file's header: Materialise's when it holds "COLOR=".
struct FacetColors {
    // True when the header names a colour: red is then in the low bits, and a clear bit 15 marks a
    // facet's own colour.
    bool red_low = false;
    // Used only while red_low is set; without a header colour facet_color returns the default
    // itself.
    uint8_t fallback = DEFAULT_FACE_COLOR;
};

FacetColors facet_colors(const uint8_t* header) {
    FacetColors colors;
    const char key[] = "COLOR=";
    // The last start tried is 74, where the key just fits into the 80 bytes.
    for (size_t i = 0; i + 6 <= STL_HEADER_BYTES; ++i) {
        if (std::memcmp(header + i, key, 6) != 0) continue;
        colors.red_low = true;
        // The three colour bytes need a start of 71 or less. A key found later still switches the
        // convention but leaves the default as fallback.
        if (i + 9 <= STL_HEADER_BYTES) {
            colors.fallback = nearest_palette_color(header[i + 6], header[i + 7], header[i + 8]);
        }
        break;
    }
    return colors;
}

uint8_t facet_color(uint16_t attribute, const FacetColors& colors) {
    // The same word can mean opposite things: 0x001F is a colour of its own under this convention,
    // but has no colour under the next, as its bit 15 is clear.
    if (colors.red_low) return (attribute & COLOR_BIT) == 0 ? rgb555_to_palette(attribute, true) : colors.fallback;
    return (attribute & COLOR_BIT) != 0 ? rgb555_to_palette(attribute, false) : DEFAULT_FACE_COLOR;
}

void check_size(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() < FIRST_TRIANGLE) {
        fail_at_byte(name, bytes.size(),
                     "not an STL file: too short for the 84 bytes of a binary header, and no \"solid\" to begin "
                     "an ASCII one");
    }
    const uint64_t count = get_u32(bytes.data() + COUNT_OFFSET);
    // 64-bit arithmetic holds the product for every 32-bit count.
    const uint64_t need = FIRST_TRIANGLE + count * STL_TRIANGLE_BYTES;
    if (bytes.size() < need) {
        // Rounds down to whole triangles, so the error points at the first incomplete one. With 3
        // announced, 234 bytes are needed; a file of 200 has 116 / 50 = 2 whole ones and fails at
        // byte 184.
        const uint64_t whole = (bytes.size() - FIRST_TRIANGLE) / STL_TRIANGLE_BYTES;
        fail_at_byte(name, FIRST_TRIANGLE + whole * STL_TRIANGLE_BYTES,
                     "cut off: the header announces " + std::to_string(count) + " triangles (" + std::to_string(need) +
                         " bytes), the file has " + std::to_string(bytes.size()) + " bytes");
    }
    if (bytes.size() > need) {
        fail_at_byte(name, need,
                     std::to_string(bytes.size() - need) + " bytes after the " + std::to_string(count) +
                         " triangles the header announces");
    }
}

SourceMesh read_binary(const std::vector<uint8_t>& bytes, const std::string& name) {
    // Must run before anything else: the reserves trust the count, and the reads below have no
    // bounds checks of their own.
    check_size(bytes, name);
    const uint32_t count = get_u32(bytes.data() + COUNT_OFFSET);
    const FacetColors colors = facet_colors(bytes.data());
    SourceMesh mesh;
    mesh.polygons.reserve(count);
    mesh.corners.reserve(size_t{count} * 3);
    PointWelder welder(mesh);
    for (size_t t = 0; t < count; ++t) {
        const size_t at = FIRST_TRIANGLE + t * STL_TRIANGLE_BYTES;
        uint32_t corners[3];
        for (size_t k = 0; k < 3; ++k) {
            // A record holds 12 bytes of normal, which are skipped, then corners at 12, 24 and 36
            // and the attribute word at 48.
            const uint8_t* p = bytes.data() + at + 12 + 12 * k;
            const Vertex v{get_f32(p), get_f32(p + 4), get_f32(p + 8)};
            // Checked before welding, so no infinite or undefined coordinate gets into the mesh.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                fail_at_byte(name, at + 12 + 12 * k,
                             "triangle " + std::to_string(t) + " has a corner that is not a finite point");
            }
            corners[k] = welder.vertex_at(v);
        }
        // Back to unsigned, so that bit 15 is a plain flag and not a sign.
        const auto attribute = static_cast<uint16_t>(get_i16(bytes.data() + at + 48));
        add_polygon(mesh, corners, 3, facet_color(attribute, colors));
    }
    return mesh;
}

// The ASCII form, word by word: solid [name] { facet normal x y z outer loop
// { vertex x y z } endloop endfacet } endsolid [name], any number of solids.
class AsciiReader {
public:
    explicit AsciiReader(TextLines& lines) : words_(lines), welder_(mesh_) {}
    SourceMesh read();

private:
    void solid();
    void facet();
    float number(const char* what);
    void expect(const char* keyword);
    bool next() { return words_.next(word_); }

    WordStream words_;
    // The current word, replaced by each next(), and so by expect() and number() too. solid() and
    // facet() are entered with their own keyword already in it.
    std::string_view word_;
    SourceMesh mesh_;
    // Holds a reference to mesh_, so a copied or moved reader would go on adding vertices to the
    // mesh of the old one.
    PointWelder welder_;
    // The loop being read, kept as a member to reuse its memory between facets.
    std::vector<uint32_t> corners_;
};

void AsciiReader::expect(const char* keyword) {
    if (!next()) words_.fail(std::string("the file ends where '") + keyword + "' should follow");
    if (!same_word_ignoring_case(word_, keyword)) {
        words_.fail(std::string("'") + keyword + "' expected, not " + quoted(word_));
    }
}

float AsciiReader::number(const char* what) {
    if (!next()) words_.fail(std::string("the file ends inside a ") + what);
    float value = 0;
    if (!parse_float(word_, value)) words_.fail(bad_number(word_) + " in a " + what);
    return value;
}

SourceMesh AsciiReader::read() {
    if (!next()) words_.fail("an empty file");
    while (true) {
        if (!same_word_ignoring_case(word_, "solid")) words_.fail("'solid' expected, not " + quoted(word_));
        solid();
        // Only here, between solids, may the file end; everywhere else running out of words is an
        // error.
        if (!next()) break;
    }
    // A member is not moved on return by itself, and without the move the whole mesh would be
    // copied. The reader is used up afterwards.
    return std::move(mesh_);
}

// The names after solid and endsolid, the rest of their lines, are passed over.
void AsciiReader::solid() {
    start_piece(mesh_);
    // A name may hold any words, even "facet", which would otherwise be taken for keywords.
    words_.skip_rest_of_line();
    while (true) {
        if (!next()) words_.fail("the file ends inside a solid, before 'endsolid'");
        if (same_word_ignoring_case(word_, "endsolid")) break;
        if (!same_word_ignoring_case(word_, "facet")) {
            words_.fail("'facet' or 'endsolid' expected, not " + quoted(word_));
        }
        facet();
    }
    words_.skip_rest_of_line();
}

void AsciiReader::facet() {
    expect("normal");
    // The values are dropped, but reading them through number() still rejects a normal that is
    // missing or malformed.
    for (int i = 0; i < 3; ++i) number("facet normal");
    expect("outer");
    expect("loop");
    corners_.clear();
    while (true) {
        if (!next()) words_.fail("the file ends inside a loop, before 'endloop'");
        if (same_word_ignoring_case(word_, "endloop")) break;
        if (!same_word_ignoring_case(word_, "vertex")) {
            words_.fail("'vertex' or 'endloop' expected, not " + quoted(word_));
        }
        // Each declarator is complete before the next begins, so the three words are taken in the
        // order x, y, z.
        const float x = number("vertex"), y = number("vertex"), z = number("vertex");
        corners_.push_back(welder_.vertex_at(Vertex{x, y, z}));
    }
    // Counts the vertices written, not distinct points. More than three are accepted and become
    // one polygon.
    if (corners_.size() < 3) {
        words_.fail("a loop of " + std::to_string(corners_.size()) + " vertices: a facet needs three");
    }
    expect("endfacet");
    add_polygon(mesh_, corners_.data(), corners_.size(), DEFAULT_FACE_COLOR);
}

}  // namespace

SourceMesh read_stl(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (is_binary(bytes)) return read_binary(bytes, name);
    TextLines lines(bytes.data(), bytes.size(), name);
    AsciiReader reader(lines);
    return reader.read();
}

namespace {

// The unit normal of the triangle's winding, or 0 for a triangle without area.
void put_normal(const Vertex& a, const Vertex& b, const Vertex& c, uint8_t* out) {
    // Widened before subtracting, so edges between close points keep their precision.
    const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
    const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
    // The cross product of the edges from a: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0,
    // 1). Swapping two corners turns it round.
    double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) put_f32(out + 4 * i, length > 0 ? static_cast<float>(n[i] / length) : 0.0f);
}

// Calls put(corners, colour) for each triangle the file holds, in order: the fan of
// each face's outline from its first corner.
template <class Put>
void for_each_triangle(const MeshScene& scene, Put put) {
    for (const MeshBody& body : scene.bodies) {
        for (const Face& face : body.faces) {
            int16_t outline[4];
            const int count = face_outline(body, face, outline);
            // An outline of fewer than three corners gives no triangle. Four corners give k = 1
            // and 2, so (0, 1, 2) and (0, 2, 3).
            for (int k = 1; k + 1 < count; ++k) {
                const Vertex corners[3] = {body.vertices[static_cast<size_t>(outline[0])],
                                           body.vertices[static_cast<size_t>(outline[k])],
                                           body.vertices[static_cast<size_t>(outline[k + 1])]};
                put(corners, face.color);
            }
        }
    }
}

}  // namespace

size_t stl_triangle_count(const MeshScene& scene) {
    size_t count = 0;
    // Counts through the walk that write_stl fills from, so faces without an outline are left out
    // of both.
    for_each_triangle(scene, [&count](const Vertex*, uint8_t) { ++count; });
    return count;
}

std::vector<uint8_t> write_stl(const MeshScene& scene, const std::string& heading) {
    const size_t count = stl_triangle_count(scene);
    // Filled with zeros, so a short heading is padded; one longer than 80 bytes is cut.
    std::vector<uint8_t> bytes(FIRST_TRIANGLE + count * STL_TRIANGLE_BYTES, 0);
    std::memcpy(bytes.data(), heading.data(), std::min(heading.size(), STL_HEADER_BYTES));
    put_u32(bytes.data() + COUNT_OFFSET, static_cast<uint32_t>(count));
    uint8_t* out = bytes.data() + FIRST_TRIANGLE;
    // out is captured by reference, as it has to move on by one record with each triangle.
    for_each_triangle(scene, [&out](const Vertex* corners, uint8_t color) {
        put_normal(corners[0], corners[1], corners[2], out);
        for (int k = 0; k < 3; ++k) encode_vertex(corners[k], out + 12 + 12 * k);
        // The set bit marks the colour as the facet's own. That holds only while heading does not
        // contain "COLOR=", which would make facet_color read the bit the other way.
        put_i16(out + 48, static_cast<int16_t>(palette_to_rgb555(color) | COLOR_BIT));
        out += STL_TRIANGLE_BYTES;
    });
    return bytes;
}
