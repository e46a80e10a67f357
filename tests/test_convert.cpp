// The converter: the five primitives through OBJ, STL and PLY and back, the half turn,
// winding and colours of what it writes, the files of other tools' kinds it reads,
// large meshes cut into bodies, bad input refused without a trace, and its command line.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <filesystem>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "io/scene_writer.h"
#include "platform/palette.h"
#include "scene/body_store.h"

namespace fs = std::filesystem;

namespace {

// ---- Round trips ----------------------------------------------------------------------------

// A face as the other formats hold it: corners one after the other on one point count
// once, so the sphere's quads at its pole, two of whose corners meet there, are triangles.
Face outline_of(const BodyCopy& body, Face face) {
    int16_t kept[4];
    int count = 0;
    for (int k = 0; k < face.corner_count; ++k) {
        const int16_t c = face.corners[k];
        if (count > 0 && same_point(body.vertices[kept[count - 1]], body.vertices[c])) continue;
        kept[count++] = c;
    }
    while (count > 1 && same_point(body.vertices[kept[0]], body.vertices[kept[count - 1]])) --count;
    face.corner_count = static_cast<int8_t>(count);
    std::copy(kept, kept + count, face.corners);
    return face;
}

struct RoundTrip {
    const char* ending;
    bool raw;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.ending << (c.raw ? " --raw" : ""); }

class RoundTripTest : public ConvertTest, public ::testing::WithParamInterface<RoundTrip> {};

// OBJ and PLY keep bodies, vertex order, faces, corner order and colours; the two half
// turns give back every coordinate bit for bit.
TEST_P(RoundTripTest, ThePrimitivesComeBackAsTheyWere) {
    const RoundTrip& c = GetParam();
    const std::vector<BodyCopy> original = save_primitives("scene.3d");
    const std::string file = std::string("scene.") + c.ending;
    std::vector<std::string> out_args = {"scene.3d", file}, back_args = {file, "back.3d"};
    if (c.raw) {
        out_args.insert(out_args.begin(), "--raw");
        back_args.insert(back_args.begin() + 1, "--raw");
    }
    const Outcome out = convert(out_args);
    ASSERT_EQ(out.status, CONVERT_OK) << out.err;
    const Outcome back = convert(back_args);
    ASSERT_EQ(back.status, CONVERT_OK) << back.err;
    EXPECT_EQ(back.err, "");
    const std::vector<BodyCopy> loaded = load_alone("back.3d");
    ASSERT_EQ(loaded.size(), original.size());
    int reduced = 0;
    for (size_t b = 0; b < original.size(); ++b) {
        ASSERT_EQ(loaded[b].vertices.size(), original[b].vertices.size()) << "body " << b;
        for (size_t i = 0; i < original[b].vertices.size(); ++i) {
            EXPECT_TRUE(same_bits(loaded[b].vertices[i], original[b].vertices[i])) << "body " << b << " vertex " << i;
        }
        ASSERT_EQ(loaded[b].faces.size(), original[b].faces.size()) << "body " << b;
        for (size_t f = 0; f < original[b].faces.size(); ++f) {
            const Face& got = loaded[b].faces[f];
            const Face want = outline_of(original[b], original[b].faces[f]);
            reduced += want.corner_count < original[b].faces[f].corner_count ? 1 : 0;
            ASSERT_EQ(got.corner_count, want.corner_count) << "body " << b << " face " << f;
            for (int k = 0; k < want.corner_count; ++k) EXPECT_EQ(got.corners[k], want.corners[k]);
            EXPECT_EQ(got.color, want.color) << "body " << b << " face " << f;
        }
    }
    // The sphere sits off the origin, where its pole's corners round onto each other.
    EXPECT_GT(reduced, 0);
    const std::string note = "; " + std::to_string(reduced) + " faces with corners on one point written as triangles";
    EXPECT_TRUE(contains(out.out, note)) << out.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTrip{"obj", false}, RoundTrip{"obj", true}, RoundTrip{"ply", false},
                                           RoundTrip{"ply", true}),
                         [](const auto& info) { return std::string(info.param.ending) + (info.param.raw ? "Raw" : ""); });

// STL has only triangles and no vertex list: each body comes back as the connected part
// it is, with its triangles in order, their points and their colours.
TEST_F(ConvertTest, ThePrimitivesComeBackFromStlAsTheirTriangles) {
    const std::vector<BodyCopy> original = save_primitives("scene.3d");
    ASSERT_EQ(convert({"scene.3d", "scene.stl"}).status, CONVERT_OK);
    const Outcome back = convert({"scene.stl", "back.3d"});
    ASSERT_EQ(back.status, CONVERT_OK) << back.err;
    EXPECT_FALSE(contains(back.out, "degenerate")) << back.out;
    const std::vector<BodyCopy> loaded = load_alone("back.3d");
    ASSERT_EQ(loaded.size(), original.size());
    for (size_t b = 0; b < original.size(); ++b) {
        const std::vector<Triangle> want = triangles_of(original[b]);
        const std::vector<Triangle> got = triangles_of(loaded[b]);
        EXPECT_EQ(loaded[b].faces.size(), got.size()) << "body " << b;
        ASSERT_EQ(got.size(), want.size()) << "body " << b;
        for (size_t t = 0; t < want.size(); ++t) {
            EXPECT_TRUE(same_point(got[t].a, want[t].a) && same_point(got[t].b, want[t].b) &&
                        same_point(got[t].c, want[t].c))
                << "body " << b << " triangle " << t;
            EXPECT_EQ(got[t].color, want[t].color) << "body " << b << " triangle " << t;
        }
    }
}

// ---- What the files hold ---------------------------------------------------------------------

// The vertices and faces of an exported file, read here without the converter's code.
struct Exported {
    std::vector<Vertex> vertices;
    std::vector<std::vector<int>> faces;  // corner indices into vertices
    std::vector<size_t> body_starts;     // the first face of each body
    std::vector<float> stl_normals;       // three per triangle
};

Exported parse_obj(const std::string& text) {
    Exported e;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            Vertex v{};
            words >> v.x >> v.y >> v.z;
            e.vertices.push_back(v);
        } else if (keyword == "f") {
            std::vector<int> corners;
            int index;
            while (words >> index) corners.push_back(index - 1);
            e.faces.push_back(corners);
        } else if (keyword == "o") {
            e.body_starts.push_back(e.faces.size());
        }
    }
    return e;
}

Exported parse_ply(const Bytes& bytes) {
    Exported e;
    const std::string text(bytes.begin(), bytes.end());
    const size_t data = text.find("end_header\n") + 11;
    const auto count_after = [&text](const std::string& key) {
        return std::stoul(text.substr(text.find(key) + key.size()));
    };
    const size_t vertices = count_after("element vertex "), faces = count_after("element face ");
    size_t at = data;
    for (size_t i = 0; i < vertices; ++i, at += 12) {
        e.vertices.push_back(Vertex{get_f32_at(bytes, at), get_f32_at(bytes, at + 4), get_f32_at(bytes, at + 8)});
    }
    for (size_t f = 0; f < faces; ++f) {
        std::vector<int> corners(bytes.at(at++));
        for (int& c : corners) {
            c = static_cast<int>(get_u32_at(bytes, at));
            at += 4;
        }
        e.faces.push_back(corners);
        at += 3;
    }
    return e;
}

Exported parse_stl(const Bytes& bytes) {
    Exported e;
    const uint32_t count = get_u32_at(bytes, 80);
    for (uint32_t t = 0; t < count; ++t) {
        const size_t at = 84 + 50 * size_t{t};
        for (int i = 0; i < 3; ++i) e.stl_normals.push_back(get_f32_at(bytes, at + 4 * i));
        std::vector<int> corners;
        for (int k = 0; k < 3; ++k) {
            const size_t p = at + 12 + 12 * k;
            corners.push_back(static_cast<int>(e.vertices.size()));
            e.vertices.push_back(Vertex{get_f32_at(bytes, p), get_f32_at(bytes, p + 4), get_f32_at(bytes, p + 8)});
        }
        e.faces.push_back(corners);
    }
    return e;
}

Exported parse_exported(const std::string& file) {
    if (file.ends_with(".obj")) return parse_obj(read_text(file));
    if (file.ends_with(".ply")) return parse_ply(read_bytes(file));
    return parse_stl(read_bytes(file));
}

struct Point {
    double x, y, z;
};

Point minus(const Vertex& a, const Vertex& b) { return {double{a.x} - b.x, double{a.y} - b.y, double{a.z} - b.z}; }
Point cross(const Point& u, const Point& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
double dot(const Point& u, const Point& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

Vertex centre_of(const std::vector<Vertex>& vertices, const std::vector<int>& corners) {
    double x = 0, y = 0, z = 0;
    for (int c : corners) {
        x += vertices[c].x;
        y += vertices[c].y;
        z += vertices[c].z;
    }
    const auto n = static_cast<double>(corners.size());
    return Vertex{static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

struct Export {
    const char* ending;
    bool raw;
};

void PrintTo(const Export& c, std::ostream* os) { *os << c.ending << (c.raw ? " --raw" : ""); }

class ExportTest : public ConvertTest, public ::testing::WithParamInterface<Export> {};

// The half turn (x, y, z) to (x, -y, -z) moves the points and keeps the winding: every
// face of the convex primitives turns its first corners' normal away from the body's
// centre, in the file's own coordinates. --raw leaves the points as they are.
TEST_P(ExportTest, PointsAreTurnedAndFacesStillLookOutwards) {
    const Export& c = GetParam();
    const std::vector<BodyCopy> original = save_primitives("scene.3d", true);
    const std::string file = std::string("scene.") + c.ending;
    const Outcome run = c.raw ? convert({"--raw", "scene.3d", file}) : convert({"scene.3d", file});
    ASSERT_EQ(run.status, CONVERT_OK) << run.err;
    const Exported e = parse_exported(file);
    const Vertex& first = original[0].vertices[0];
    const Vertex want = c.raw ? first : Vertex{first.x, -first.y, -first.z};
    ASSERT_FALSE(e.vertices.empty());
    EXPECT_TRUE(same_bits(e.vertices[0], want)) << e.vertices[0].x << " " << e.vertices[0].y << " " << e.vertices[0].z;
    // Cube, tetrahedron and cylinder are convex; the torus (body 2 here) is not.
    size_t face = 0;
    for (size_t b = 0; b < original.size(); ++b) {
        std::vector<int> all;
        const bool stl = std::string(c.ending) == "stl";
        const size_t faces = stl ? triangles_of(original[b]).size() : original[b].faces.size();
        for (size_t f = face; f < face + faces; ++f) all.insert(all.end(), e.faces[f].begin(), e.faces[f].end());
        const Vertex centre = centre_of(e.vertices, all);
        for (size_t f = face; f < face + faces && b != 2; ++f) {
            const std::vector<int>& k = e.faces[f];
            const Point normal =
                cross(minus(e.vertices[k[1]], e.vertices[k[0]]), minus(e.vertices[k[2]], e.vertices[k[0]]));
            EXPECT_GT(dot(normal, minus(centre_of(e.vertices, k), centre)), 0) << "body " << b << " face " << f;
        }
        face += faces;
    }
    EXPECT_EQ(face, e.faces.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportTest,
                         ::testing::Values(Export{"obj", false}, Export{"obj", true}, Export{"ply", false},
                                           Export{"ply", true}, Export{"stl", false}, Export{"stl", true}),
                         [](const auto& info) { return std::string(info.param.ending) + (info.param.raw ? "Raw" : ""); });

// Each STL facet carries the unit normal of its winding and its face's colour as VisCAM's
// 15 bits; the cube's first face (z = +size/2, colour 14, FFFF55) faces -z after the turn.
TEST_F(ConvertTest, StlFacetsCarryTheirWindingsNormalAndColour) {
    const std::vector<BodyCopy> original = save_primitives("scene.3d");
    ASSERT_EQ(convert({"scene.3d", "scene.stl"}).status, CONVERT_OK);
    const Bytes bytes = read_bytes("scene.stl");
    const Exported e = parse_stl(bytes);
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 5), "solid");
    EXPECT_EQ(e.stl_normals[0], 0.0f);
    EXPECT_EQ(e.stl_normals[1], 0.0f);
    EXPECT_EQ(e.stl_normals[2], -1.0f);
    EXPECT_EQ(bytes[84 + 48] | bytes[84 + 49] << 8, 0x8000 | 31 << 10 | 31 << 5 | 10);
    for (size_t t = 0; t < e.faces.size(); ++t) {
        const std::vector<int>& k = e.faces[t];
        Point n = cross(minus(e.vertices[k[1]], e.vertices[k[0]]), minus(e.vertices[k[2]], e.vertices[k[0]]));
        const double length = std::sqrt(dot(n, n));
        const Point stored{e.stl_normals[3 * t], e.stl_normals[3 * t + 1], e.stl_normals[3 * t + 2]};
        EXPECT_NEAR(dot(n, stored) / length, 1.0, 1e-6) << "triangle " << t;
    }
}

// The material library holds the 16 palette colours as c0 to c15; each face of the OBJ
// file and of the PLY file names or holds its own colour.
TEST_F(ConvertTest, ColoursGoOutAsThePaletteColours) {
    const std::vector<BodyCopy> original = save_primitives("scene.3d");
    ASSERT_EQ(convert({"scene.3d", "scene.obj"}).status, CONVERT_OK);
    ASSERT_EQ(convert({"scene.3d", "scene.ply"}).status, CONVERT_OK);
    std::istringstream mtl(read_text("scene.mtl"));
    std::map<std::string, std::vector<double>> kd;
    std::string word, material;
    while (mtl >> word) {
        if (word == "newmtl") mtl >> material;
        if (word == "Kd") {
            double r, g, b;
            mtl >> r >> g >> b;
            kd[material] = {r, g, b};
        }
    }
    ASSERT_EQ(kd.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const std::vector<double>& rgb = kd["c" + std::to_string(i)];
        ASSERT_EQ(rgb.size(), 3u) << i;
        EXPECT_NEAR(rgb[0] * 255, palette[i].r, 1e-6) << "c" << i;
        EXPECT_NEAR(rgb[1] * 255, palette[i].g, 1e-6) << "c" << i;
        EXPECT_NEAR(rgb[2] * 255, palette[i].b, 1e-6) << "c" << i;
    }
    // The OBJ file's faces, each under the usemtl of its colour.
    std::istringstream obj(read_text("scene.obj"));
    std::vector<int> obj_colors;
    std::string line;
    int current = -1;
    while (std::getline(obj, line)) {
        if (line.rfind("usemtl c", 0) == 0) current = std::stoi(line.substr(8));
        if (line.rfind("f ", 0) == 0) obj_colors.push_back(current);
    }
    // The PLY file's faces: the three bytes after each list of corners.
    const Bytes ply = read_bytes("scene.ply");
    const Exported e = parse_ply(ply);
    std::vector<int> want;
    for (const BodyCopy& body : original) {
        for (const Face& f : body.faces) want.push_back(f.color);
    }
    EXPECT_EQ(obj_colors, want);
    size_t at = std::string(ply.begin(), ply.end()).find("end_header\n") + 11 + 12 * e.vertices.size();
    for (size_t f = 0; f < want.size(); ++f) {
        at += 1 + 4 * size_t{ply[at]};
        const PaletteColor& p = palette[want[f]];
        EXPECT_TRUE(ply[at] == p.r && ply[at + 1] == p.g && ply[at + 2] == p.b) << "face " << f;
        at += 3;
    }
}

// ---- Reading the other tools' kinds of files --------------------------------------------

// The bodies of a table as "v3[0,1,2:7 ...] ...": vertex count, then each face's corners
// and colour.
std::string describe(const std::vector<BodyCopy>& bodies) {
    std::string text;
    for (const BodyCopy& body : bodies) {
        if (!text.empty()) text += ' ';
        text += "v" + std::to_string(body.vertices.size()) + "[";
        for (size_t f = 0; f < body.faces.size(); ++f) {
            const Face& face = body.faces[f];
            if (f > 0) text += ' ';
            for (int k = 0; k < face.corner_count; ++k) text += (k > 0 ? "," : "") + std::to_string(face.corners[k]);
            text += ":" + std::to_string(face.color);
        }
        text += "]";
    }
    return text;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

const std::string FOUR_POINTS = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const std::string PLY_XYZ = "property float x\nproperty float y\nproperty float z\n";

// A binary STL file of triangles with the given attribute words; the header as given.
Bytes binary_stl(const std::string& header, const std::vector<uint16_t>& attributes) {
    Bytes b(header.begin(), header.end());
    b.resize(80, ' ');
    add_u32(b, static_cast<uint32_t>(attributes.size()));
    for (size_t t = 0; t < attributes.size(); ++t) {
        for (int i = 0; i < 3; ++i) add_f32(b, 0);
        const auto x = static_cast<float>(2 * t);
        for (const float v : {x, 0.0f, 0.0f, x + 1, 0.0f, 0.0f, x, 1.0f, 0.0f}) add_f32(b, v);
        add_i16(b, attributes[t]);
    }
    return b;
}

// A binary little-endian PLY file: three vertices as doubles and faces of uint16
// indices after a count of uint8.
Bytes binary_ply(const std::vector<std::vector<int>>& faces) {
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty double x\n"
                               "property double y\nproperty double z\nelement face " +
                               std::to_string(faces.size()) + "\nproperty list uint8 uint16 vertex_indices\nend_header\n";
    Bytes b(header.begin(), header.end());
    for (const double v : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0}) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    for (const std::vector<int>& face : faces) {
        add_u8(b, static_cast<int>(face.size()));
        for (int c : face) add_i16(b, c);
    }
    return b;
}

struct ReadCase {
    const char* what;
    const char* name;
    Bytes bytes;
    std::string bodies;  // as describe() gives them
};

// Polygons of more than four corners become fans; objects, groups, solids and the
// connected parts of each start bodies of their own with the vertices they use, in
// the file's order; runs of a repeated corner count once.
TEST_F(ConvertTest, OtherKindsOfFilesBecomeTheBodiesTheyDescribe) {
    const std::vector<ReadCase> cases = {
        {"a pentagon", "fan.obj", text_bytes(FOUR_POINTS + "v 0.5 2 0\nf 1 2 3 5 4\n"),
         "v5[0,1,2:7 0,2,4:7 0,4,3:7]"},
        {"relative indices and texture and normal indices", "relative.obj",
         text_bytes(FOUR_POINTS + "vt 0 0\nvn 0 0 1\nf -4/1/1 -3//1 -2/1 -1\n"), "v4[0,1,2,3:7]"},
        {"an index to a later vertex", "later.obj", text_bytes("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"), "v3[0,1,2:7]"},
        {"objects and groups share a vertex", "groups.obj",
         text_bytes(FOUR_POINTS + "o first\nf 1 2 3\ng second\nf 1 3 4\n"), "v3[0,1,2:7] v3[0,1,2:7]"},
        {"two parts of one object", "parts.obj", text_bytes(FOUR_POINTS + FOUR_POINTS + "f 1 2 3\nf 5 6 8 7\n"),
         "v3[0,1,2:7] v4[0,1,3,2:7]"},
        {"only the vertices faces use", "unused.obj", text_bytes(FOUR_POINTS + "v 2 2 2\nf 4 2 5\n"), "v3[1,0,2:7]"},
        {"repeated corners", "repeats.obj", text_bytes(FOUR_POINTS + "f 1 2 2 3 1\nf 1 1 2\nf 1 2 1 3\n"),
         "v3[0,1,2:7]"},
        {"CRLF, a byte order mark, comments and smoothing", "dos.obj",
         text_bytes("\xEF\xBB\xBF# made elsewhere\r\ns off\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n"),
         "v3[0,1,2:7]"},
        {"two ASCII solids that touch", "solids.stl",
         text_bytes("SOLID one\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
                    "endfacet\nendsolid one\nsolid two\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
                    "   vertex 0 1 0\n   vertex -1 0 0\n  endloop\n endfacet\nendsolid\n"),
         "v3[0,1,2:7] v3[0,1,2:7]"},
        {"a binary STL whose header begins with solid", "binary.stl", binary_stl("solid but binary", {0, 0}),
         "v3[0,1,2:7] v3[0,1,2:7]"},
        {"ASCII PLY with other properties and elements", "ascii.ply",
         text_bytes("ply\nformat ascii 1.0\ncomment made elsewhere\nelement vertex 5\n" + PLY_XYZ +
                    "property float nx\nproperty list uchar float extra\nelement edge 1\nproperty int a\n"
                    "element face 1\nproperty uchar flags\nproperty list uchar uint vertex_index\nend_header\n"
                    "0 0 0 1 0\n1 0 0 1 1 9\n1 1 0 1 2 9 9\n0.5 2 0 1 0\n0 1 0 1 0\n7\n0 5 0 1 2 3 4\n"),
         "v5[0,1,2:7 0,2,3:7 0,3,4:7]"},
        {"binary PLY of doubles and 16-bit indices", "binary.ply", binary_ply({{0, 1, 2, 3}, {3, 2, 1}}),
         "v4[0,1,2,3:7 3,2,1:7]"},
        {"an element without properties", "empty_element.ply",
         text_bytes("ply\nformat ascii 1.0\nelement nothing 4000000000\nelement vertex 3\n" + PLY_XYZ +
                    "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n"
                    "3 0 1 2\n"),
         "v3[0,1,2:7]"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(c.name, c.bytes);
        const Outcome run = convert({c.name, "out.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(describe(load_alone("out.3d")), c.bodies);
    }
}

// A dropped face is counted in the summary; a run of one corner only shortens its face.
TEST_F(ConvertTest, TheSummaryCountsWhatWasWrittenAndTheDroppedFaces) {
    write_text("repeats.obj", FOUR_POINTS + "f 1 2 2 3 1\nf 1 1 2\nf 1 2 1 3\nf 1 3 4\n");
    const Outcome run = convert({"repeats.obj", "out.3d"});
    ASSERT_EQ(run.status, CONVERT_OK) << run.err;
    EXPECT_EQ(run.out, "wrote out.3d: 1 body, 4 vertices, 2 faces; 2 degenerate faces dropped\n");
    write_bytes("scene.stl", binary_stl("two", {0, 0}));
    EXPECT_EQ(convert({"scene.stl", "scene.obj"}).out,
              "wrote scene.obj and scene.mtl: 2 bodies, 6 vertices, 2 faces\n");
}

// ---- Colours in ---------------------------------------------------------------------------------

struct ColorCase {
    const char* what;
    const char* name;
    Bytes bytes;
    std::vector<int> colors;  // of the faces, in order
    const char* warning;      // a part of the one warning expected, or null for none
};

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
    write_text("my colours.mtl",
               "# materials\nnewmtl yellowish\nKa 0 0 0\nKd 1 1 0.3\nnewmtl grey\nKd 0.3\nnewmtl spectral\n"
               "Kd spectral light.rfl\nnewmtl magenta\nKd 0.98 0.35 0.97\n");
    const std::string triangle = "f 1 2 3\n";
    const std::string obj = "mtllib my colours.mtl\n" + FOUR_POINTS + triangle + "usemtl yellowish\n" + triangle +
                            "usemtl grey\n" + triangle + "usemtl magenta\n" + triangle + "usemtl spectral\n" + triangle;
    const std::string ply_head = "ply\nformat ascii 1.0\nelement vertex 3\n" + PLY_XYZ;
    const std::string ply_face = "element face 2\nproperty list uchar int vertex_indices\n";
    const std::vector<ColorCase> cases = {
        {"OBJ materials", "materials.obj", text_bytes(obj), {7, 14, 8, 13, 7}, "'spectral' has no diffuse colour"},
        {"an OBJ library that is not there", "lost.obj", text_bytes("mtllib lost.mtl\nusemtl x\n" + FOUR_POINTS + triangle),
         {7}, "material library 'lost.mtl' not read (cannot read lost.mtl: No such file or directory)"},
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
        EXPECT_EQ(face_colors(load_alone("out.3d")), c.colors);
        if (c.warning == nullptr) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(run.err.rfind(std::string("kestrovarinda-convert: ") + c.name + ":", 0) == 0) << run.err;
            EXPECT_TRUE(contains(run.err, c.warning)) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

// ---- Bad input ------------------------------------------------------------------------------

// A scene file of one body: three vertices and the given face records.
Bytes scene_bytes(int bodies, const std::vector<std::vector<int>>& faces) {
    Bytes b = {'3', 'D'};
    add_i16(b, bodies);
    add_i16(b, 3);
    add_i16(b, static_cast<int>(faces.size()));
    for (int i = 0; i < 9; ++i) add_f32(b, static_cast<float>(i));
    for (const std::vector<int>& f : faces) {
        add_u8(b, f[0]);
        for (int k = 1; k <= 4; ++k) add_i16(b, f[k]);
        add_u8(b, f[5]);
    }
    return b;
}

Bytes cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes with_nan(Bytes bytes, size_t offset) {
    const float nan = std::nanf("");
    std::memcpy(bytes.data() + offset, &nan, 4);
    return bytes;
}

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
    const std::string ply_binary = "ply\nformat binary_little_endian 1.0\nelement vertex 3\n" + PLY_XYZ +
                                   "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    const std::string loop = "solid s\nfacet normal 0 0 1\nouter loop\n";
    const Bytes stl_two = binary_stl("two", {0, 0});
    const Bytes scene = scene_bytes(1, {{3, 0, 1, 2, 0, 7}});
    const std::vector<BadCase> cases = {
        {"number.obj", text_bytes("v 1 2 x\nf 1 1 1\n"), "number.obj:1: ", "malformed number 'x'"},
        {"range.obj", text_bytes("v 1 2 1e39\n"), "range.obj:1: ", "malformed number '1e39'"},
        {"beyond.obj", text_bytes(FOUR_POINTS + "f 1 2 5\n"), "beyond.obj:5: ", "vertex index 5 beyond the file's 4"},
        {"before.obj", text_bytes(FOUR_POINTS + "f 1 2 -5\n"), "before.obj:5: ", "vertex index -5 reaches before"},
        {"zero.obj", text_bytes(FOUR_POINTS + "f 0 1 2\n"), "zero.obj:5: ", "vertex index 0"},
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
                          return b; }(),
         "cut.ply: byte " + std::to_string(ply_binary.size() + 45) + ": ", "the file ends inside face 0"},
        {"count.ply", text_bytes("ply\nformat ascii 1.0\nelement vertex 4000000000\n" + PLY_XYZ + "end_header\n0 0 0\n"),
         "count.ply: ", "announces 4000000000 entries of element 'vertex'"},
        {"big.ply", text_bytes("ply\nformat binary_big_endian 1.0\n"), "big.ply:2: ", "big-endian PLY files are not read"},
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
        const std::vector<std::string> before = folder_entries();
        const std::string output = std::string(c.name).ends_with(".3d") ? "out.obj" : "out.3d";
        const Outcome run = convert({c.name, output});
        EXPECT_EQ(run.status, CONVERT_BAD_INPUT);
        EXPECT_EQ(run.out, "");
        const std::string start = "kestrovarinda-convert: " + c.place;
        EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
        EXPECT_TRUE(contains(run.err, c.what)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(folder_entries(), before);
    }
}

// The file that was to be replaced is left as it was.
TEST_F(ConvertTest, AFailedConversionKeepsThePreviousOutput) {
    write_text("scene.obj", "v 0 0 0\nf 1 1 x\n");
    write_text("old.3d", "kept");
    EXPECT_EQ(convert({"scene.obj", "old.3d"}).status, CONVERT_BAD_INPUT);
    EXPECT_EQ(read_text("old.3d"), "kept");
}

// ---- Large meshes ---------------------------------------------------------------------------

// An n x n grid of points in one object, as quads or as two triangles a cell.
std::string grid_obj(int n, bool triangles) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) text += "v " + std::to_string(j) + " " + std::to_string(i) + " 0\n";
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            const int a = i * n + j + 1, b = a + 1, c = a + n + 1, d = a + n;
            const auto corner = [](int k) { return " " + std::to_string(k); };
            if (triangles) {
                text += "f" + corner(a) + corner(b) + corner(c) + "\nf" + corner(a) + corner(c) + corner(d) + "\n";
            } else {
                text += "f" + corner(a) + corner(b) + corner(c) + corner(d) + "\n";
            }
        }
    }
    return text;
}

struct GridCase {
    int n;
    bool triangles;
    size_t bodies;
};

// A part with more vertices or faces than a body holds is cut into bodies in the order
// of its faces; a vertex on a cut belongs to the bodies on both sides.
TEST_F(ConvertTest, AMeshTooLargeForOneBodyIsCutIntoSeveral) {
    const std::vector<GridCase> cases = {{80, false, 2}, {60, true, 2}, {160, true, 8}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE("a grid of " + std::to_string(c.n) + (c.triangles ? " with triangles" : " with quads"));
        write_text("grid.obj", grid_obj(c.n, c.triangles));
        const Outcome run = convert({"--raw", "grid.obj", "grid.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        const std::vector<BodyCopy> bodies = load_alone("grid.3d");
        EXPECT_EQ(bodies.size(), c.bodies);
        std::vector<Triangle> got;
        size_t vertices = 0;
        for (const BodyCopy& body : bodies) {
            EXPECT_LE(body.vertices.size(), size_t{MAX_BODY_VERTICES});
            EXPECT_LE(body.faces.size(), size_t{MAX_BODY_FACES});
            const std::vector<Triangle> t = triangles_of(body);
            got.insert(got.end(), t.begin(), t.end());
            vertices += body.vertices.size();
        }
        EXPECT_GT(vertices, size_t(c.n * c.n));
        // The faces in the file's order, each with the points of its corners.
        const size_t cells = size_t(c.n - 1) * size_t(c.n - 1);
        ASSERT_EQ(got.size(), 2 * cells);
        for (size_t cell = 0; cell < cells; cell += 97) {
            const float x = static_cast<float>(cell % size_t(c.n - 1)), y = static_cast<float>(cell / size_t(c.n - 1));
            EXPECT_TRUE(same_point(got[2 * cell].a, Vertex{x, y, 0}) && same_point(got[2 * cell].b, Vertex{x + 1, y, 0}) &&
                        same_point(got[2 * cell].c, Vertex{x + 1, y + 1, 0}))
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
    b.reserve(b.size() + triangles * (36 + 13));
    for (size_t t = 0; t < triangles; ++t) {
        const auto x = static_cast<float>(t);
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
    const size_t per_body = MAX_BODY_VERTICES / 3;
    write_bytes("fits.ply", triangle_soup_ply(100 * per_body));
    const Outcome fits = convert({"fits.ply", "fits.3d"});
    ASSERT_EQ(fits.status, CONVERT_OK) << fits.err;
    const std::vector<BodyCopy> bodies = load_alone("fits.3d");
    ASSERT_EQ(bodies.size(), size_t{MAX_BODIES});
    for (const BodyCopy& body : bodies) EXPECT_EQ(body.faces.size(), per_body);

    write_bytes("over.ply", triangle_soup_ply(100 * per_body + 1));
    const Outcome over = convert({"over.ply", "over.3d"});
    EXPECT_EQ(over.status, CONVERT_BAD_INPUT);
    EXPECT_EQ(over.err,
              "kestrovarinda-convert: over.ply: the mesh needs 101 bodies of at most 5416 vertices and 6500 faces, "
              "and a scene holds 100\n");
    EXPECT_FALSE(fs::exists("over.3d"));
}

// ---- The command line -----------------------------------------------------------------------

TEST_F(ConvertTest, HelpAndVersionGoToStandardOutput) {
    const Outcome help = convert({"--help"});
    EXPECT_EQ(help.status, CONVERT_OK);
    EXPECT_EQ(help.out.rfind("Usage: kestrovarinda-convert [--raw] INPUT OUTPUT\n", 0), 0u) << help.out;
    for (const char* part : {".3d", ".obj", ".stl", ".ply", "--raw", "Exit status"}) EXPECT_TRUE(contains(help.out, part));
    EXPECT_EQ(help.err, "");
    const Outcome version = convert({"--version"});
    EXPECT_EQ(version.status, CONVERT_OK);
    EXPECT_EQ(version.out.rfind("kestrovarinda-convert ", 0), 0u) << version.out;
    EXPECT_TRUE(version.out.size() > 23 && std::isdigit(static_cast<unsigned char>(version.out[22]))) << version.out;
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
    std::string err;
};

TEST_F(ConvertTest, AWrongCommandLineIsRefusedBeforeAnyFileIsRead) {
    write_text("scene.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::vector<UsageCase> cases = {
        {{}, CONVERT_USAGE, "give an INPUT and an OUTPUT file (try --help)"},
        {{"scene.obj"}, CONVERT_USAGE, "give an INPUT and an OUTPUT file (try --help)"},
        {{"scene.obj", "a.3d", "b.3d"}, CONVERT_USAGE, "give an INPUT and an OUTPUT file (try --help)"},
        {{"--bogus", "scene.obj", "out.3d"}, CONVERT_USAGE, "unknown option '--bogus' (try --help)"},
        {{"scene.obj", "out.dxf"}, CONVERT_USAGE, "out.dxf: the name must end in .3d, .obj, .stl or .ply"},
        {{"missing.obj", "out.3d"}, CONVERT_BAD_INPUT, "cannot read missing.obj: No such file or directory"},
        {{".", "out.3d"}, CONVERT_USAGE, ".: the name must end in .3d, .obj, .stl or .ply"},
    };
    for (const UsageCase& c : cases) {
        const Outcome run = convert(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, "kestrovarinda-convert: " + c.err + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"scene.obj"});
    // "--" ends the options, and endings are told apart whatever their case.
    write_text("-dash.OBJ", read_text("scene.obj"));
    EXPECT_EQ(convert({"--", "-dash.OBJ", "OUT.3D"}).status, CONVERT_OK);
}

// A write that fails leaves neither the new files nor a temporary one, and the files
// they were to replace as they were.
TEST_F(ConvertTest, AnOutputThatCannotBeWrittenIsStatusThree) {
    save_primitives("scene.3d");
    write_text("out.obj", "old obj");
    write_text("out.mtl", "old mtl");
    const FileOps failing = {[](int, const void*, size_t) -> ssize_t {
                                 errno = ENOSPC;
                                 return -1;
                             },
                             SYSTEM_FILE_OPS.fsync, SYSTEM_FILE_OPS.rename};
    const Outcome run = convert({"scene.3d", "out.obj"}, failing);
    EXPECT_EQ(run.status, CONVERT_WRITE_FAILED);
    EXPECT_EQ(run.err, "kestrovarinda-convert: cannot write out.mtl: No space left on device\n");
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"out.mtl", "out.obj", "scene.3d"}));
    EXPECT_EQ(read_text("out.obj"), "old obj");
    EXPECT_EQ(read_text("out.mtl"), "old mtl");
    const Outcome nowhere = convert({"scene.3d", "no/such/folder/out.stl"});
    EXPECT_EQ(nowhere.status, CONVERT_WRITE_FAILED);
    EXPECT_EQ(nowhere.err, "kestrovarinda-convert: cannot create no/such/folder/out.stl: No such file or directory\n");
}

// The installed program: its exit statuses and its two streams.
TEST_F(ConvertTest, TheExecutableReportsThroughItsExitStatus) {
    save_primitives("scene.3d");
    const std::string exe = KV_CONVERT_EXE;
    const Outcome good = shell("'" + exe + "' scene.3d scene.ply 2>/dev/null");
    EXPECT_EQ(good.status, CONVERT_OK);
    EXPECT_EQ(good.out.rfind("wrote scene.ply: 5 bodies, 558 vertices, 554 faces", 0), 0u) << good.out;
    write_text("bad.stl", "solid s\nfacet normal 0 0 x\n");
    const Outcome bad = shell("'" + exe + "' bad.stl bad.3d 2>&1 >/dev/null");
    EXPECT_EQ(bad.status, CONVERT_BAD_INPUT);
    EXPECT_EQ(bad.out, "kestrovarinda-convert: bad.stl:2: malformed number 'x' in a facet normal\n");
    EXPECT_FALSE(fs::exists("bad.3d"));
    EXPECT_EQ(shell("'" + exe + "' --nothing").status, CONVERT_USAGE);
}

}  // namespace
