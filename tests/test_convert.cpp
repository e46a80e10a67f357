// The converter: the five primitives through OBJ, STL and PLY and back, the half turn,
// winding and colours of what it writes, and its command line. Reading other tools'
// files is in convert/test_convert_import.cpp, the tools themselves in
// convert/test_convert_tools.cpp.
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
    for (int k = 0; k < count; ++k) face.corners[k] = kept[k];
    return face;
}

std::string test_name(const char* ending, bool raw) { return std::string(ending) + (raw ? "Raw" : ""); }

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
            // The face record is packed: its corners are copied before they are compared.
            for (int k = 0; k < want.corner_count; ++k) EXPECT_EQ(int{got.corners[k]}, int{want.corners[k]});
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
                         [](const auto& info) { return test_name(info.param.ending, info.param.raw); });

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
                         [](const auto& info) { return test_name(info.param.ending, info.param.raw); });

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

// ---- The command line -----------------------------------------------------------------------

TEST_F(ConvertTest, HelpAndVersionGoToStandardOutput) {
    const Outcome help = convert({"--help"});
    EXPECT_EQ(help.status, CONVERT_OK);
    EXPECT_EQ(help.out.rfind("Usage: kestrovarinda-convert [--raw] INPUT OUTPUT\n", 0), 0u) << help.out;
    for (const char* part : {".3d", ".obj", ".stl", ".ply", "--raw", "Exit status"}) {
        EXPECT_TRUE(contains(help.out, part)) << part;
    }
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
                             SYSTEM_FILE_OPS.fsync, SYSTEM_FILE_OPS.rename, SYSTEM_FILE_OPS.reserve};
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
