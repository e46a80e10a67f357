// The converter reading other tools' kinds of files: what becomes of their polygons,
// objects and parts, their colours, meshes too large for one body, and bad input, which
// is named where it goes wrong and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "scene/body_store.h"

namespace fs = std::filesystem;

namespace {

// ---- Reading the other tools' kinds of files --------------------------------------------

// The bodies of a table as "v3[0,1,2:7 ...] ...": vertex count, then each face's corners
// and colour.
std::string describe(const std::vector<BodyCopy>& bodies) {
    // Positions are left out: the text pins down how many vertices a body has, the order of its
    // faces and corners, and the colours. A body of four vertices with a quad and a triangle, both
    // of colour 7, reads "v4[0,1,2,3:7 3,2,1:7]".
    std::string text;
    for (const BodyCopy& body : bodies) {
        if (!text.empty()) text += ' ';
        text += "v" + std::to_string(body.vertices.size()) + "[";
        for (size_t f = 0; f < body.faces.size(); ++f) {
            const Face& face = body.faces[f];
            if (f > 0) text += ' ';
            // Stops at corner_count, so what a triangle holds in its unused fourth corner does not
            // show in the text.
            for (int k = 0; k < face.corner_count; ++k) text += (k > 0 ? "," : "") + std::to_string(face.corners[k]);
            text += ":" + std::to_string(face.color);
        }
        text += "]";
    }
    return text;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

const std::string FOUR_POINTS = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
// The same square moved 5 along x. After FOUR_POINTS these are vertices 5 to 8, and they touch
// none of the first four.
const std::string FOUR_MORE_POINTS = "v 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\n";
const std::string PLY_XYZ = "property float x\nproperty float y\nproperty float z\n";

// A binary STL file of triangles with the given attribute words; the header as given.
Bytes binary_stl(const std::string& header, const std::vector<uint16_t>& attributes) {
    Bytes b(header.begin(), header.end());
    // The header is exactly 80 bytes, filled up with blanks. The triangle count follows at byte 80
    // and the first record at byte 84; a record is 50 bytes: a normal of 12, three corners of 36
    // and an attribute word of 2.
    b.resize(80, ' ');
    add_u32(b, static_cast<uint32_t>(attributes.size()));
    for (size_t t = 0; t < attributes.size(); ++t) {
        for (int i = 0; i < 3; ++i) add_f32(b, 0);
        // Triangle t spans x from 2t to 2t + 1, so neighbours never touch: two triangles need six
        // vertices, with nothing to join.
        const auto x = static_cast<float>(2 * t);
        for (const float v : {x, 0.0f, 0.0f, x + 1, 0.0f, 0.0f, x, 1.0f, 0.0f}) add_f32(b, v);
        add_i16(b, attributes[t]);
    }
    return b;
}

// A binary little-endian PLY file: three vertices as doubles and faces of uint16
// indices after a count of uint8.
// Four points of doubles and faces of 16-bit indices, in either byte order.
Bytes binary_ply(const std::vector<std::vector<int>>& faces, bool big_endian = false) {
    const std::string header = std::string("ply\nformat binary_") + (big_endian ? "big" : "little") +
                               "_endian 1.0\nelement vertex 4\nproperty double x\n"
                               "property double y\nproperty double z\nelement face " + std::to_string(faces.size()) +
                               "\nproperty list uint8 uint16 vertex_indices\nend_header\n";
    Bytes b(header.begin(), header.end());
    const auto add = [&](uint64_t bits, int size) {
        // Writes the lowest byte first, or the highest first for big-endian. The 16-bit value
        // 0x0102 becomes 02 01 in a little-endian file and 01 02 in a big-endian one.
        for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * (big_endian ? size - 1 - i : i))));
    };
    for (const double v : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0}) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        add(bits, 8);
    }
    for (const std::vector<int>& face : faces) {
        // The corner count goes out as one byte and each index as two, matching the uint8 and
        // uint16 that the header declares for the list.
        add(face.size(), 1);
        for (int c : face) add(static_cast<uint64_t>(c), 2);
    }
    return b;
}

// One input file and the bodies expected from it. The field what only labels a failure; name is
// the file the bytes are written to, with the extension of its kind.
struct ReadCase {
    const char* what;
    const char* name;
    Bytes bytes;
    std::string bodies;  // as describe() gives them
};

// Polygons of more than four corners become fans; objects, groups and solids (or the
// whole file where it names none) start bodies of their own with the vertices they
// use, in the file's order, corners on one point joined; runs of a repeated corner
// count once.
TEST_F(ConvertTest, OtherKindsOfFilesBecomeTheBodiesTheyDescribe) {
    // The expected indices count the vertices a body uses, in the file's order, from 0. In the
    // pentagon the corners 1 2 3 5 4 become 0,1,2,4,3, whose fan is 0,1,2 then 0,2,4 then 0,4,3.
    // In close.obj vertex 6 lies 0.0000009 from vertex 3 and joins it, while vertex 7 lies 0.00001
    // from vertex 4 and stays apart, which leaves five vertices. In unused.obj vertices 2, 4 and 5
    // become 0, 1 and 2, so the face 4 2 5 reads 1,0,2.
    const std::vector<ReadCase> cases = {
        {"a pentagon", "fan.obj", text_bytes(FOUR_POINTS + "v 0.5 2 0\nf 1 2 3 5 4\n"),
         "v5[0,1,2:7 0,2,4:7 0,4,3:7]"},
        {"relative indices and texture and normal indices", "relative.obj",
         text_bytes(FOUR_POINTS + "vt 0 0\nvn 0 0 1\nf -4/1/1 -3//1 -2/1 -1\n"), "v4[0,1,2,3:7]"},
        {"an index to a later vertex", "later.obj", text_bytes("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"), "v3[0,1,2:7]"},
        {"objects and groups share a vertex", "groups.obj",
         text_bytes(FOUR_POINTS + "o first\nf 1 2 3\ng second\nf 1 3 4\n"), "v3[0,1,2:7] v3[0,1,2:7]"},
        {"parts joined only through another group", "joined.obj",
         text_bytes(FOUR_POINTS + FOUR_MORE_POINTS + "g a\nf 1 2 5\ng b\nf 1 3 4\nf 5 6 7\n"),
         "v3[0,1,2:7] v6[0,1,2:7 3,4,5:7]"},
        {"two parts of one object", "parts.obj", text_bytes(FOUR_POINTS + FOUR_MORE_POINTS + "f 1 2 3\nf 5 6 8 7\n"),
         "v7[0,1,2:7 3,4,6,5:7]"},
        {"corners a millionth of the model's size apart", "close.obj",
         text_bytes(FOUR_POINTS + "v 1.0000009 0 0\nv 1 0.9999991 0\nv 0 1.00001 0\nf 1 2 3\nf 1 6 4\nf 1 3 7\n"),
         "v5[0,1,2:7 0,2,3:7 0,2,4:7]"},
        {"a vertex for every corner", "corners.obj",
         text_bytes(FOUR_POINTS + FOUR_POINTS + "f 1 2 3\nf 5 7 8\n"), "v4[0,1,2:7 0,2,3:7]"},
        {"only the vertices faces use", "unused.obj", text_bytes(FOUR_POINTS + "v 2 2 2\nf 4 2 5\n"), "v3[1,0,2:7]"},
        {"repeated corners", "repeats.obj", text_bytes(FOUR_POINTS + "f 1 2 2 3 1\nf 1 1 2\nf 1 2 1 3\n"),
         "v3[0,1,2:7]"},
        {"lines continued with a backslash", "continued.obj",
         text_bytes("v 0 0 \\\n0\nv 1 0 0\r\nv 0 1 0\nf 1 \\\r\n2 \\\n3\n"), "v3[0,1,2:7]"},
        {"CRLF, a byte order mark, comments and smoothing", "dos.obj",
         text_bytes("\xEF\xBB\xBF# made elsewhere\r\ns off\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n"),
         "v3[0,1,2:7]"},
        {"two ASCII solids that touch", "solids.stl",
         text_bytes("SOLID one\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
                    "endfacet\nendsolid one\nsolid two\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                    "   vertex 0 1 0\n   vertex -1 0 0\n  endloop\n endfacet\nendsolid\n"),
         "v3[0,1,2:7] v3[0,1,2:7]"},
        {"a binary STL whose header begins with solid", "binary.stl", binary_stl("solid but binary", {0, 0}),
         "v6[0,1,2:7 3,4,5:7]"},
        {"ASCII PLY with other properties and elements", "ascii.ply",
         text_bytes("ply\nformat ascii 1.0\ncomment made elsewhere\nelement vertex 5\n" + PLY_XYZ +
                    "property float nx\nproperty list uchar float extra\nelement edge 1\nproperty int a\n"
                    "element face 1\nproperty uchar flags\nproperty list uchar uint vertex_index\nend_header\n"
                    "0 0 0 1 0\n1 0 0 1 1 9\n1 1 0 1 2 9 9\n0.5 2 0 1 0\n0 1 0 1 0\n7\n0 5 0 1 2 3 4\n"),
         "v5[0,1,2:7 0,2,3:7 0,3,4:7]"},
        {"binary PLY of doubles and 16-bit indices", "binary.ply", binary_ply({{0, 1, 2, 3}, {3, 2, 1}}),
         "v4[0,1,2,3:7 3,2,1:7]"},
        {"big-endian binary PLY", "big.ply", binary_ply({{0, 1, 2, 3}, {3, 2, 1}}, true), "v4[0,1,2,3:7 3,2,1:7]"},
        {"an element without properties", "empty_element.ply",
         text_bytes("ply\nformat ascii 1.0\nelement nothing 4000000000\nelement vertex 3\n" + PLY_XYZ +
                    "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
                    "3 0 1 2\n"),
         "v3[0,1,2:7]"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(c.name, c.bytes);
        // Every case goes to the same scene file, which each run replaces; load_alone then empties
        // the table before reading it, so bodies do not pile up from case to case.
        const Outcome run = convert({c.name, "out.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        // None of these inputs may cause even a warning.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(describe(load_alone("out.3d")), c.bodies);
    }
}

// Numbers are read as the nearest float, whatever the locale; one too small for a float
// is 0 with its sign.
TEST_F(ConvertTest, CoordinatesAreTheFloatsNearestToTheirText) {
    // The second vertex tries the small end: 1e-50 lies below the smallest float and becomes 0,
    // -1e-50 becomes -0, and 1.40129846e-45 is the smallest float above 0. The third starts with
    // the largest finite float. A leading plus, a missing digit before the point and a capital E
    // must be accepted too.
    write_text("numbers.obj", "v +2.5 .5 -0\nv 1e-50 -1e-50 1.40129846e-45\nv 3.4028235e38 0.1 -7E-3\nf 1 2 3\n");
    ASSERT_EQ(convert({"--raw", "numbers.obj", "numbers.3d"}).status, CONVERT_OK);
    const std::vector<BodyCopy> bodies = load_alone("numbers.3d");
    ASSERT_EQ(bodies.size(), 1u);
    const std::vector<Vertex> want = {{2.5f, 0.5f, -0.0f}, {0.0f, -0.0f, 1.40129846e-45f}, {FLT_MAX, 0.1f, -7e-3f}};
    ASSERT_EQ(bodies[0].vertices.size(), want.size());
    // Compared bit by bit, because == would take 0 for -0 and miss a lost sign.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(same_bits(bodies[0].vertices[i], want[i])) << "vertex " << i;
}

// A dropped face is counted in the summary; a run of one corner only shortens its face.
TEST_F(ConvertTest, TheSummaryCountsWhatWasWrittenAndTheDroppedFaces) {
    // The first face loses its second 2 and its closing 1 and remains the triangle 1 2 3. The
    // second shrinks to two corners, and the third comes back to corner 1 after corner 2, so both
    // are dropped. With 1 3 4 that leaves two faces on four vertices.
    write_text("repeats.obj", FOUR_POINTS + "f 1 2 2 3 1\nf 1 1 2\nf 1 2 1 3\nf 1 3 4\n");
    const Outcome run = convert({"repeats.obj", "out.3d"});
    ASSERT_EQ(run.status, CONVERT_OK) << run.err;
    EXPECT_EQ(run.out, "wrote out.3d: 1 body, 4 vertices, 2 faces; 2 degenerate faces dropped\n");
    // Writing OBJ makes two files, and the summary names both. When no face was dropped it ends
    // after the face count.
    write_bytes("scene.stl", binary_stl("two", {0, 0}));
    EXPECT_EQ(convert({"scene.stl", "scene.obj"}).out,
              "wrote scene.obj and scene.mtl: 1 body, 6 vertices, 2 faces\n");
}

// ---- Colours in ---------------------------------------------------------------------------------

struct ColorCase {
    const char* what;
    const char* name;
    Bytes bytes;
    std::vector<int> colors;  // of the faces, in order
    const char* warning;      // a part of the one warning expected, or null for none
};

// Runs through the bodies in table order and forgets where one ends, so a list of expected colours
// says nothing about how the faces were divided into bodies.
std::vector<int> face_colors(const std::vector<BodyCopy>& bodies) {
    std::vector<int> colors;
    for (const BodyCopy& body : bodies) {
        for (const Face& f : body.faces) colors.push_back(f.color);
    }
    return colors;
}

// Diffuse colours of materials, colour properties of faces or of their corners, and
// STL's 15-bit facet colours go to the nearest palette colour; colour 7 where there
// are none.
TEST_F(ConvertTest, ColoursComeInAsTheNearestPaletteColours) {
    // The file name holds a blank, so mtllib must take the rest of its line as one name. The grey
    // material gives a single number for all three parts of its colour, and the spectral one gives
    // no numbers, which must lead to a warning and colour 7.
    write_text("my colours.mtl",
               "# materials\nnewmtl yellowish\nKa 0 0 0\nKd 1 1 0.3\nnewmtl grey\nKd 0.3\nnewmtl spectral\n"
               "Kd spectral light.rfl\nnewmtl magenta\nKd 0.98 0.35 0.97\n");
    const std::string triangle = "f 1 2 3\n";
    // The first triangle stands before any usemtl and so gets colour 7. All five faces use the
    // same three corners, and all five must survive: equal faces are not merged.
    const std::string obj = "mtllib my colours.mtl\n" + FOUR_POINTS + triangle + "usemtl yellowish\n" + triangle +
                            "usemtl grey\n" + triangle + "usemtl magenta\n" + triangle + "usemtl spectral\n" + triangle;
    const std::string ply_head = "ply\nformat ascii 1.0\nelement vertex 3\n" + PLY_XYZ;
    // Each case adds its colour properties after these lines, so in the data a face's colour
    // follows its corner indices.
    const std::string ply_face = "element face 2\nproperty list uchar int vertex_indices\n";
    // A missing material library costs only a warning, and its faces get colour 7. In corners.ply
    // the red parts 255, 255 and 0 average to 170, a dark red, colour 4; the second face closes on
    // its own first corner and is dropped, so one colour remains. VisCAM words hold red in the
    // high bits, and the top bit marks the colour as valid. Materialise words hold red in the low
    // bits, and a set top bit selects the colour in the header, here a blue. That header contains
    // zero bytes, so its length of 10 is given explicitly.
    const std::vector<ColorCase> cases = {
        {"OBJ materials", "materials.obj", text_bytes(obj), {7, 14, 8, 13, 7}, "'spectral' has no diffuse colour"},
        {"an OBJ library that is not there", "lost.obj",
         text_bytes("mtllib lost.mtl\nusemtl x\n" + FOUR_POINTS + triangle), {7},
         "material library 'lost.mtl' not read (cannot read lost.mtl: No such file or directory)"},
        {"PLY face colours, bytes and fractions", "faces.ply",
         text_bytes(ply_head + ply_face + "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
                    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2 250 250 80\n3 2 1 0 0 0 0\n"),
         {14, 0}, nullptr},
        {"PLY face colours as fractions", "fractions.ply",
         text_bytes(ply_head + ply_face + "property float red\nproperty float green\nproperty float blue\n"
                    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 0 0.65 0.68\n3 2 1 0 1.5 -1 0.9\n"),
         {3, 13}, nullptr},
        {"PLY vertex colours, averaged", "corners.ply",
         text_bytes("ply\nformat ascii 1.0\nelement vertex 3\n" + PLY_XYZ +
                    "property uchar red\nproperty uchar green\nproperty uchar blue\n" + ply_face +
                    "end_header\n0 0 0 255 0 0\n1 0 0 255 0 0\n0 1 0 0 0 0\n3 0 1 2\n3 0 1 0\n"),
         {4}, nullptr},
        {"STL: VisCAM colours", "viscam.stl", binary_stl("VisCAM", {0x8000 | 31 << 10 | 10 << 5 | 10, 31 << 10}),
         {12, 7}, nullptr},
        {"STL: Materialise colours", "magics.stl",
         binary_stl(std::string("COLOR=\x00\x00\xAA\xFF", 10), {31 | 31 << 5 | 10 << 10, 0x8000}), {14, 1},
         nullptr},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(c.name, c.bytes);
        const Outcome run = convert({c.name, "out.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        // Colours are read back from the written scene, so the test covers both the choice of the
        // palette colour and its way through the file.
        EXPECT_EQ(face_colors(load_alone("out.3d")), c.colors);
        if (c.warning == nullptr) {
            EXPECT_EQ(run.err, "");
        } else {
            // rfind with position 0 asks whether the text starts with this prefix: the program's
            // name, then the input file, even when the trouble lies in its material library.
            EXPECT_TRUE(run.err.rfind(std::string("kestrovarinda-convert: ") + c.name + ":", 0) == 0) << run.err;
            EXPECT_TRUE(contains(run.err, c.warning)) << run.err;
            // One newline means exactly one warning, also when several faces use the material
            // concerned.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

// ---- Bad input ------------------------------------------------------------------------------

// A scene file of one body: three vertices and the given face records.
Bytes scene_bytes(int bodies, const std::vector<std::vector<int>>& faces) {
    // The argument bodies is only the number announced; one body is written whatever it says, so 2
    // gives a file that ends too early. The body count is at byte 2, the vertex count at 4, the
    // face count at 6 and the coordinates at 8 to 43. Face records of 10 bytes start at byte 44,
    // so a file with one face has 54 bytes.
    Bytes b = {'3', 'D'};
    add_i16(b, bodies);
    add_i16(b, 3);
    add_i16(b, static_cast<int>(faces.size()));
    for (int i = 0; i < 9; ++i) add_f32(b, static_cast<float>(i));
    for (const std::vector<int>& f : faces) {
        // Each face must have six numbers: the corner count, four corner indices and the colour. A
        // triangle fills the fourth index too, as the record has a fixed size. Corner 2 of the
        // first face therefore lies at byte 44 + 1 + 2 * 2 = 49.
        add_u8(b, f[0]);
        for (int k = 1; k <= 4; ++k) add_i16(b, f[k]);
        add_u8(b, f[5]);
    }
    return b;
}

// Works on its own copy, so the whole file it is cut from can serve other cases as well.
Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes with_nan(Bytes bytes, size_t offset) {
    const float nan = std::nanf("");
    // Overwrites four bytes in place; offset + 4 must not exceed the size.
    std::memcpy(bytes.data() + offset, &nan, 4);
    return bytes;
}

// One broken file and the message it must cause. The field place holds the file's name, then the
// line or byte where there is one, and ends with a colon and a blank. For library.obj it names
// library.mtl, because the error is in there.
struct BadCase {
    const char* name;
    Bytes bytes;
    std::string place;  // what follows the program's name in the message
    std::string what;   // a part of the rest
};

// The message is one line that names the file, the line or byte and what is wrong;
// the status is 2 and nothing is written, not even a temporary file.
TEST_F(ConvertTest, BadInputIsNamedWhereItGoesWrongAndLeavesNothingBehind) {
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\n" + PLY_XYZ +
                            "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    // The same header for binary data: the three vertices take 36 bytes, and a face of three
    // corners 1 + 3 * 4 = 13.
    const std::string ply_binary = "ply\nformat binary_little_endian 1.0\nelement vertex 3\n" + PLY_XYZ +
                                   "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    const std::string loop = "solid s\nfacet normal 0 0 1\nouter loop\n";
    // 84 + 2 * 50 = 184 bytes, with the second triangle's record starting at byte 134.
    const Bytes stl_two = binary_stl("two", {0, 0});
    const Bytes scene = scene_bytes(1, {{3, 0, 1, 2, 0, 7}});
    // Some places worked out: cut.stl keeps 20 bytes of its second triangle, and the message gives
    // byte 134, where that record starts. In nan.stl the bad number is at byte 162, the y of a
    // corner that starts at 134 + 12 + 12 = 158, and the corner's start is what is named. In
    // max.stl the announced size is 84 + 50 * 4294967295 = 214748364834, which does not fit 32
    // bits.
    const std::vector<BadCase> cases = {
        {"number.obj", text_bytes("v 1 2 x\nf 1 1 1\n"), "number.obj:1: ", "malformed number 'x'"},
        {"range.obj", text_bytes("v 1 2 1e39\n"), "range.obj:1: ", "number '1e39' out of range"},
        {"nan.obj", text_bytes("v 1 2 nan\n"), "nan.obj:1: ", "malformed number 'nan'"},
        {"beyond.obj", text_bytes(FOUR_POINTS + "f 1 2 5\n"), "beyond.obj:5: ", "vertex index 5 beyond the file's 4"},
        {"joined.obj", text_bytes(FOUR_POINTS + "f 1 \\\n2 x\n"), "joined.obj:5: ", "malformed index 'x'"},
        {"before.obj", text_bytes(FOUR_POINTS + "f 1 2 -5\n"), "before.obj:5: ", "vertex index -5 reaches before"},
        {"zero.obj", text_bytes(FOUR_POINTS + "f 0 1 2\n"), "zero.obj:5: ", "vertex index 0"},
        // The extreme integers of each field: no negation, sum or product may overflow.
        {"min.obj", text_bytes(FOUR_POINTS + "f 1 2 -9223372036854775808\n"), "min.obj:5: ",
         "vertex index -9223372036854775808 reaches before the first vertex (4 read so far)"},
        {"max.obj", text_bytes(FOUR_POINTS + "f 1 2 9223372036854775807\n"), "max.obj:5: ",
         "vertex index 9223372036854775807 out of range"},
        {"wide.obj", text_bytes(FOUR_POINTS + "f 1 2 4294967297\n"), "wide.obj:5: ",
         "vertex index 4294967297 out of range"},
        {"int.obj", text_bytes(FOUR_POINTS + "f 1 2 -2147483648\n"), "int.obj:5: ",
         "vertex index -2147483648 reaches before"},
        {"past.obj", text_bytes(FOUR_POINTS + "f 1 2 -9223372036854775809\n"), "past.obj:5: ",
         "malformed index '-9223372036854775809'"},
        {"max.ply", text_bytes("ply\nformat ascii 1.0\nelement vertex 9223372036854775807\n" + PLY_XYZ +
                               "end_header\n0 0 0\n"),
         "max.ply: ", "announces 9223372036854775807 entries of element 'vertex'"},
        {"past.ply", text_bytes("ply\nformat ascii 1.0\nelement vertex 9223372036854775808\n"), "past.ply:3: ",
         "malformed element count '9223372036854775808'"},
        {"min.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 0\n3 0 1 -2147483648\n"), "min.ply:13: ",
         "face 0: vertex index -2147483648 outside the file's 3 vertices"},
        {"wide.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 0\n3 0 1 4294967297\n"), "wide.ply:13: ",
         "'4294967297' is outside the range of int"},
        {"max.stl", [] { Bytes b(80, 'x'); add_u32(b, 0xFFFFFFFFu); b.resize(b.size() + 50); return b; }(),
         "max.stl: byte 134: ", "the header announces 4294967295 triangles (214748364834 bytes)"},
        {"min.3d", [] { Bytes b = text_bytes("3D"); add_i16(b, -32768); return b; }(), "min.3d: byte 2: ",
         "a negative body count, -32768"},
        {"min-vertices.3d", [] { Bytes b = text_bytes("3D"); add_i16(b, 1); add_i16(b, -32768); add_i16(b, -32768);
                                 // The vertex count follows the body count at byte 4, and the face
                                 // count at byte 6 is just as bad; the message must be about the
                                 // vertices.
                                 return b; }(),
         "min-vertices.3d: byte 4: ", "body 0 has -32768 vertices, not 1 to 5416"},
        {"max-vertices.3d", [] { Bytes b = text_bytes("3D"); add_i16(b, 1); add_i16(b, 32767); add_i16(b, 32767);
                                 // The file ends right after the counts, yet the message must name
                                 // the limit on vertices and not the missing records.
                                 return b; }(),
         "max-vertices.3d: byte 4: ", "body 0 has 32767 vertices, not 1 to 5416"},
        {"slash.obj", text_bytes(FOUR_POINTS + "f 1/a 2 3\n"), "slash.obj:5: ", "malformed index '1/a'"},
        {"two.obj", text_bytes(FOUR_POINTS + "f 1 2\n"), "two.obj:5: ", "a face needs at least three corners"},
        {"binary.obj", text_bytes(std::string("v 0 0 0\n\0\1\2", 11)), "binary.obj:2: ",
         "a NUL byte: this is not a text file"},
        {"none.obj", text_bytes(FOUR_POINTS), "none.obj: ", "no faces to convert"},
        {"degenerate.obj", text_bytes(FOUR_POINTS + "f 1 1 2\n"), "degenerate.obj: ", "every face repeats a corner"},
        {"ply.obj", text_bytes(ply + "0 0 0\n"), "ply.obj:10: ", "'0' is not an OBJ statement"},
        {"library.obj", text_bytes("mtllib library.mtl\n" + FOUR_POINTS + "f 1 2 3\n"), "library.mtl:2: ",
         "malformed number 'zz'"},
        {"cut.stl", cut(stl_two, 84 + 50 + 20), "cut.stl: byte 134: ", "cut off: the header announces 2 triangles"},
        {"long.stl", [&] { Bytes b = stl_two; b.insert(b.end(), 3, 0); return b; }(), "long.stl: byte 184: ",
         "3 bytes after the 2 triangles"},
        {"nan.stl", with_nan(stl_two, 84 + 50 + 12 + 12 + 4), "nan.stl: byte 158: ",
         "triangle 1 has a corner that is not a finite point"},
        {"short.stl", text_bytes("hello\n"), "short.stl: byte 6: ", "not an STL file"},
        {"number.stl", text_bytes(loop + "vertex 0 0 q\n"), "number.stl:4: ", "malformed number 'q' in a vertex"},
        {"loop.stl", text_bytes(loop + "vertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\nendsolid\n"), "loop.stl:6: ",
         "a loop of 2 vertices"},
        {"ends.stl", text_bytes("solid s\nfacet normal 0 0 1\n"), "ends.stl:2: ", "the file ends where 'outer'"},
        {"word.stl", text_bytes(loop + "vertx 0 0 0\n"), "word.stl:4: ", "'vertex' or 'endloop' expected, not 'vertx'"},
        {"number.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 zz\n3 0 1 2\n"), "number.ply:12: ",
         "malformed number 'zz' in vertex 2"},
        {"index.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"), "index.ply:13: ",
         "face 0: vertex index 3 outside the file's 3 vertices"},
        {"corners.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 0\n2 0 1\n"), "corners.ply:13: ",
         "face 0 has 2 corners: a face needs three"},
        {"uchar.ply", text_bytes(ply + "0 0 0\n1 0 0\n0 1 0\n256 0 1 2\n"), "uchar.ply:13: ",
         "'256' is outside the range of uchar"},
        {"room.ply", [&] { Bytes b = text_bytes(ply_binary); b.resize(b.size() + 30); return b; }(), "room.ply: ",
         "announces 3 entries of element 'vertex', more than the 30 bytes"},
        {"cut.ply", [&] { Bytes b = text_bytes(ply_binary); b.resize(b.size() + 36 + 9, 0); b[b.size() - 9] = 3;
                          // After the vertices come 9 bytes: the corner count 3 and then 8 of the
                          // 12 bytes its indices need. The file ends 45 bytes after the header,
                          // and that end is the byte the message gives.
                          return b; }(),
         "cut.ply: byte " + std::to_string(ply_binary.size() + 45) + ": ", "the file ends inside face 0"},
        {"count.ply",
         text_bytes("ply\nformat ascii 1.0\nelement vertex 4000000000\n" + PLY_XYZ + "end_header\n0 0 0\n"),
         "count.ply: ", "announces 4000000000 entries of element 'vertex'"},
        {"middle.ply", text_bytes("ply\nformat binary_middle_endian 1.0\n"), "middle.ply:2: ",
         "unknown PLY format 'binary_middle_endian'"},
        {"kind.ply", text_bytes("solid s\n"), "kind.ply:1: ", "not a PLY file"},
        {"magic.3d", text_bytes("3E\1\0"), "magic.3d: byte 0: ", "not a scene file"},
        {"cut.3d", cut(scene, scene.size() - 1), "cut.3d: byte 53: ", "body 0 is cut off: its records need 46 bytes"},
        {"corner.3d", scene_bytes(1, {{3, 0, 1, 3, 0, 7}}), "corner.3d: byte 49: ",
         "body 0, face 0: corner 2 is vertex 3, outside the body's 3 vertices"},
        {"count.3d", scene_bytes(2, {{3, 0, 1, 2, 0, 7}}), "count.3d: byte 54: ", "body 1 is cut off"},
        {"quad.3d", scene_bytes(1, {{5, 0, 1, 2, 0, 7}}), "quad.3d: byte 44: ", "body 0, face 0 has 5 corners"},
        {"many.3d", scene_bytes(101, {{3, 0, 1, 2, 0, 7}}), "many.3d: byte 2: ", "101 bodies, and a scene holds 100"},
    };
    write_text("library.mtl", "newmtl m\nKd 0.5 zz 0.5\n");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(c.name, c.bytes);
        // Listed after the input is written, so any difference at the end is something the
        // conversion left in the folder. The inputs of earlier cases are in both listings.
        const std::vector<std::string> before = folder_entries();
        // Scene files are converted to OBJ and all other kinds to a scene file, so the output is
        // never of the input's kind.
        const std::string output = std::string(c.name).ends_with(".3d") ? "out.obj" : "out.3d";
        const Outcome run = convert({c.name, output});
        EXPECT_EQ(run.status, CONVERT_BAD_INPUT);
        EXPECT_EQ(run.out, "");
        const std::string start = "kestrovarinda-convert: " + c.place;
        // Only the start and one part of the message are compared; the full text is printed on
        // failure.
        EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
        EXPECT_TRUE(contains(run.err, c.what)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(folder_entries(), before);
    }
}

// The file that was to be replaced is left as it was.
TEST_F(ConvertTest, AFailedConversionKeepsThePreviousOutput) {
    // The bad index is on the second line, after a good vertex, so the conversion fails with part
    // of its input already read.
    write_text("scene.obj", "v 0 0 0\nf 1 1 x\n");
    write_text("old.3d", "kept");
    EXPECT_EQ(convert({"scene.obj", "old.3d"}).status, CONVERT_BAD_INPUT);
    // The contents are compared, since an emptied or rewritten file would still be there under its
    // name.
    EXPECT_EQ(read_text("old.3d"), "kept");
}

// ---- Large meshes ---------------------------------------------------------------------------

// An n x n grid of points in one object, as quads or as two triangles a cell.
std::string grid_obj(int n, bool triangles) {
    std::string text;
    // Row by row: the point in row i and column j is at x = j, y = i, and has the OBJ index i * n
    // + j + 1.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) text += "v " + std::to_string(j) + " " + std::to_string(i) + " 0\n";
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            // The four corners around a cell, counted from 1. With n = 3, the cell in row 1 and
            // column 0 has a = 4, b = 5, c = 8 and d = 7.
            const int a = i * n + j + 1, b = a + 1, c = a + n + 1, d = a + n;
            const auto corner = [](int k) { return " " + std::to_string(k); };
            // The cell is split along the line from a to c, just as triangles_of splits a quad
            // from its first corner. Both forms of the grid therefore give the same triangles in
            // the same order, and one check serves both.
            if (triangles) {
                text += "f" + corner(a) + corner(b) + corner(c) + "\nf" + corner(a) + corner(c) + corner(d) + "\n";
            } else {
                text += "f" + corner(a) + corner(b) + corner(c) + corner(d) + "\n";
            }
        }
    }
    return text;
}

// A grid of n x n points and the number of bodies it must be cut into.
struct GridCase {
    int n;
    bool triangles;
    size_t bodies;
};

// A part with more vertices or faces than a body holds is cut into bodies in the order
// of its faces; a vertex on a cut belongs to the bodies on both sides.
TEST_F(ConvertTest, AMeshTooLargeForOneBodyIsCutIntoSeveral) {
    // Each case passes a limit of 5416 vertices or 6500 faces. 80 x 80 points are 6400 vertices,
    // too many for one body, with only 6241 quads. 60 x 60 points are 3600 vertices, but 2 * 59 *
    // 59 = 6962 triangles. 160 x 160 points give 50562 triangles, which at 6500 a body need eight.
    const std::vector<GridCase> cases = {{80, false, 2}, {60, true, 2}, {160, true, 8}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE("a grid of " + std::to_string(c.n) + (c.triangles ? " with triangles" : " with quads"));
        write_text("grid.obj", grid_obj(c.n, c.triangles));
        const Outcome run = convert({"--raw", "grid.obj", "grid.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        const std::vector<BodyCopy> bodies = load_alone("grid.3d");
        EXPECT_EQ(bodies.size(), c.bodies);
        // The triangles of all bodies are strung together in table order, which must give back the
        // order of the file.
        std::vector<Triangle> got;
        size_t vertices = 0;
        for (const BodyCopy& body : bodies) {
            EXPECT_LE(body.vertices.size(), size_t{MAX_BODY_VERTICES});
            EXPECT_LE(body.faces.size(), size_t{MAX_BODY_FACES});
            const std::vector<Triangle> t = triangles_of(body);
            got.insert(got.end(), t.begin(), t.end());
            vertices += body.vertices.size();
        }
        // A vertex on a cut is counted in each body that uses it, so the sum must exceed the
        // number of grid points.
        EXPECT_GT(vertices, size_t(c.n * c.n));
        // The faces in the file's order, each with the points of its corners.
        const size_t cells = size_t(c.n - 1) * size_t(c.n - 1);
        // Asserted, because the loop below reads got by index.
        ASSERT_EQ(got.size(), 2 * cells);
        // Looks at every 97th cell. The rows have 79, 59 or 159 cells, none of which divides 97,
        // so the samples wander across the columns.
        for (size_t cell = 0; cell < cells; cell += 97) {
            // The remainder is the column and the quotient the row: with 79 cells a row, cell 97
            // is at x = 18, y = 1. Its two triangles are at 2 * cell and the one after; the first
            // is checked.
            const float x = static_cast<float>(cell % size_t(c.n - 1)), y = static_cast<float>(cell / size_t(c.n - 1));
            const Triangle& t = got[2 * cell];
            EXPECT_TRUE(same_point(t.a, Vertex{x, y, 0}) && same_point(t.b, Vertex{x + 1, y, 0}) &&
                        same_point(t.c, Vertex{x + 1, y + 1, 0}))
                << "cell " << cell;
        }
    }
}

// Triangles that share no corner, each three vertices of its own.
Bytes triangle_soup_ply(size_t triangles) {
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(3 * triangles) +
                               "\n" + PLY_XYZ + "element face " + std::to_string(triangles) +
                               "\nproperty list uchar int vertex_indices\nend_header\n";
    Bytes b(header.begin(), header.end());
    // A triangle takes 36 bytes for its three points and 13 for its face: a count of one byte and
    // three indices of four.
    b.reserve(b.size() + triangles * (36 + 13));
    for (size_t t = 0; t < triangles; ++t) {
        const auto x = static_cast<float>(t);
        // Triangle t lies in the plane x = t, so no two touch and each is a part of its own.
        for (const float v : {x, 0.0f, 0.0f, x, 1.0f, 0.0f, x, 0.0f, 1.0f}) add_f32(b, v);
    }
    for (size_t t = 0; t < triangles; ++t) {
        add_u8(b, 3);
        for (size_t k = 0; k < 3; ++k) add_u32(b, static_cast<uint32_t>(3 * t + k));
    }
    return b;
}

// More parts than a scene has bodies are packed together; a mesh that needs more than
// 100 full bodies all the same is refused.
TEST_F(ConvertTest, PartsArePackedIntoAtMostAHundredBodies) {
    // With 5416 vertices a body this is 1805 triangles, using 5415 of them; the face limit of 6500
    // is not reached. A hundred bodies thus hold 180500 triangles at most, and the first file has
    // exactly that many.
    const size_t per_body = MAX_BODY_VERTICES / 3;
    write_bytes("fits.ply", triangle_soup_ply(100 * per_body));
    const Outcome fits = convert({"fits.ply", "fits.3d"});
    ASSERT_EQ(fits.status, CONVERT_OK) << fits.err;
    const std::vector<BodyCopy> bodies = load_alone("fits.3d");
    ASSERT_EQ(bodies.size(), size_t{MAX_BODIES});
    // Every body must be full: one triangle fewer in any of them would leave a triangle without a
    // place.
    for (const BodyCopy& body : bodies) EXPECT_EQ(body.faces.size(), per_body);

    // A single triangle more needs a 101st body.
    write_bytes("over.ply", triangle_soup_ply(100 * per_body + 1));
    const Outcome over = convert({"over.ply", "over.3d"});
    EXPECT_EQ(over.status, CONVERT_BAD_INPUT);
    EXPECT_EQ(over.err,
              "kestrovarinda-convert: over.ply: the mesh needs 101 bodies of at most 5416 vertices and 6500 faces, "
              "and a scene holds 100: 1% too many (--simplify reduces the mesh to fit)\n");
    // The refusal must come without leaving an output file.
    EXPECT_FALSE(fs::exists("over.3d"));
}

// The OBJ text after its heading and its material library's name, which name the file.
std::string obj_body_text(const std::string& name) {
    const std::string text = read_text(name);
    // The inner search finds the mtllib line and the outer one its end, so the result starts with
    // that line's newline. Without an mtllib line both searches fail and substr throws.
    return text.substr(text.find("\n", text.find("mtllib")));
}

// A hundred parts apart from each other in groups of their own, and one more that shares
// a vertex with the first but lies in another group: packed into one body, they must
// not join there, or the body would read back as a hundred.
TEST_F(ConvertTest, PackedPartsReadBackAsTheSameBodies) {
    std::string text;
    // Part i takes the vertices 3i + 1 to 3i + 3, in the plane x = i. The last round makes
    // vertices 301 to 303, which no face of the next loop uses.
    for (int i = 0; i < 101; ++i) {
        const std::string x = std::to_string(i);
        text += "v " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\n";
    }
    for (int i = 0; i < 100; ++i) {
        text += "o p" + std::to_string(i) + "\nf " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) + " " +
                std::to_string(3 * i + 3) + "\n";
    }
    // The 101st part uses vertex 1 of the first part with 302 and 303, and leaves 301 unused.
    // Being one part too many for a scene, it forces the packing.
    write_text("parts.obj", text + "o p100\nf 1 302 303\n");
    ASSERT_EQ(convert({"parts.obj", "once.obj"}).status, CONVERT_OK);
    const Outcome again = convert({"once.obj", "twice.obj"});
    ASSERT_EQ(again.status, CONVERT_OK);
    // The 300 vertices of the first hundred parts and 3 for the last make 303: the shared point is
    // kept twice. Joined, it would be 302.
    EXPECT_TRUE(contains(again.out, "1 body, 303 vertices, 101 faces")) << again.out;
    // A second conversion must change nothing. The part up to the library's name is left out
    // because it differs between the two files.
    EXPECT_EQ(obj_body_text("once.obj"), obj_body_text("twice.obj"));
}

}  // namespace
