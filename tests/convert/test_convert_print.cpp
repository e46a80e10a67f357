// What the converter writes for printers and for glTF readers: every primitive, at its
// default and extreme segment counts, and the README's scenes come out closed as admesh
// sees them and valid as the Khronos glTF Validator sees them; and scenes with bodies
// cut for size come back from OBJ, PLY and glb as the same bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "io/scene_writer.h"
#include "play/play.h"
#include "scene/generators.h"

namespace {

// The first number after "label :" in admesh's report, or -1.
double reported(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const size_t colon = report.find(':', at + label.size());
    return colon == std::string::npos ? -1 : std::atof(report.c_str() + colon + 1);
}

struct SceneCase {
    std::string name;
    std::function<void()> build;  // fills the empty body table
    int parts;                     // the solids admesh must find
};

void run_keys(const std::string& keys) {
    PlayOptions options;
    options.from_file = true;
    options.keys_file = keys;
    ASSERT_EQ(play_run(options), PLAY_DONE) << keys;
}

// Each primitive at its default segment counts and at the smallest and the largest the
// body store takes, and the scenes the README makes with the program's own keys.
std::vector<SceneCase> scene_cases() {
    const Vertex at{0.4f, -0.3f, 0.2f};
    return {
        {"cube", [=] { body_table_append(make_cube(at, 1.5f)); }, 1},
        {"tetrahedron", [=] { body_table_append(make_tetrahedron(at, 2.0f)); }, 1},
        {"sphere", [=] { body_table_append(make_sphere(at, 1.1f, 15, 16)); }, 1},
        {"sphere_fewest", [=] { body_table_append(make_sphere(at, 1.1f, 2, 3)); }, 1},
        {"sphere_most_bands", [=] { body_table_append(make_sphere(at, 1.1f, 72, 74)); }, 1},
        {"sphere_most_segments", [=] { body_table_append(make_sphere(at, 1.1f, 2, 1805)); }, 1},
        {"torus", [=] { body_table_append(make_torus(at, 1.2f, 0.4f, 8, 32)); }, 1},
        {"torus_fewest", [=] { body_table_append(make_torus(at, 1.2f, 0.4f, 4, 6)); }, 1},
        {"torus_most", [=] { body_table_append(make_torus(at, 1.2f, 0.4f, 72, 75)); }, 1},
        {"cylinder", [=] { body_table_append(make_cylinder(at, 0.9f, 1.1f, 16)); }, 1},
        {"cylinder_fewest", [=] { body_table_append(make_cylinder(at, 0.9f, 1.1f, 3)); }, 1},
        {"cylinder_most", [=] { body_table_append(make_cylinder(at, 0.9f, 1.1f, 2166)); }, 1},
        {"first_scene", [] { run_keys(KV_SOURCE_DIR "/docs/first_scene.keys"); }, 1},
        {"torus_and_sphere", [] { run_keys(KV_SOURCE_DIR "/packaging/examples/torus-and-sphere.keys"); }, 2},
    };
}

// Saves the case's scene as NAME.3d with the program's own Save.
void save_case(const SceneCase& c) {
    body_table_clear();
    c.build();
    ASSERT_GT(scene_state.table.body_count, 0);
    ASSERT_EQ(save_scene((c.name + ".3d").c_str()), SAVE_OK);
}

// admesh finds the STL file closed and facing out and changes nothing in it.
void expect_closed(const std::string& stl, int parts) {
    const Outcome report = shell("admesh --exact --normal-directions --normal-values '" + stl + "'");
    ASSERT_EQ(report.status, 0) << report.out;
    EXPECT_EQ(reported(report.out, "Number of parts"), parts) << report.out;
    for (const char* zero : {"Facets with 1 disconnected edge", "Facets with 2 disconnected edges",
                             "Facets with 3 disconnected edges", "Total disconnected facets", "Degenerate facets",
                             "Edges fixed", "Facets removed", "Facets added", "Facets reversed", "Backwards edges",
                             "Normals fixed"}) {
        EXPECT_EQ(reported(report.out, zero), 0) << zero << "\n" << report.out;
    }
    EXPECT_GT(reported(report.out, "Volume"), 0) << report.out;
}

TEST_F(ConvertTest, EveryPrimitiveAndReadmeSceneIsWrittenClosedForPrinting) {
    REQUIRE_TOOL("admesh");
    for (const SceneCase& c : scene_cases()) {
        SCOPED_TRACE(c.name);
        save_case(c);
        const std::string scene = c.name + ".3d";
        ASSERT_EQ(convert({scene, c.name + ".stl"}).status, CONVERT_OK);
        expect_closed(c.name + ".stl", c.parts);
        // --watertight gives OBJ, PLY and glb the same closed mesh: each, written back
        // to STL exactly as it holds it, is closed too.
        for (const char* ending : {".obj", ".ply", ".glb"}) {
            const std::string file = c.name + "_closed" + ending, back = c.name + "_closed" + ending + ".stl";
            ASSERT_EQ(convert({"--watertight", scene, file}).status, CONVERT_OK) << ending;
            const Outcome run = convert({"--as-drawn", "--raw", file, back});
            ASSERT_EQ(run.status, CONVERT_OK) << run.err;
            expect_closed(back, c.parts);
        }
    }
    // As drawn, the sphere keeps its open south pole.
    save_case(scene_cases()[2]);
    ASSERT_EQ(convert({"--as-drawn", "sphere.3d", "drawn.stl"}).status, CONVERT_OK);
    const Outcome drawn = shell("admesh --exact drawn.stl");
    EXPECT_GE(reported(drawn.out, "Facets with 1 disconnected edge"), 16) << drawn.out;
}

// The validator's counts of errors and warnings for each file, and its messages.
struct Validation {
    std::vector<std::tuple<std::string, int, int>> counts;
    std::string text;
};

Validation validate(const std::vector<std::string>& files) {
    std::string command = "node '" KV_SOURCE_DIR "/tests/convert/validate_gltf.js' '" KV_SOURCE_DIR "/.npm-tools/node_modules'";
    for (const std::string& file : files) command += " '" + file + "'";
    Validation v;
    const Outcome run = shell(command);
    v.text = run.out;
    EXPECT_EQ(run.status, 0) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string file;
        int errors = -1, warnings = -1;
        if (line[0] != ' ' && words >> file >> errors >> warnings) v.counts.emplace_back(file, errors, warnings);
    }
    return v;
}

bool validator_installed() {
    return std::filesystem::exists(KV_SOURCE_DIR "/.npm-tools/node_modules/gltf-validator/package.json");
}

TEST_F(ConvertTest, TheKhronosValidatorAcceptsEveryGltfFile) {
    if (!validator_installed()) {
        GTEST_SKIP() << "the glTF validator is not installed: scripts/setup-npm-tools.sh could not reach npm";
    }
    REQUIRE_TOOL("node");
    std::vector<std::string> files;
    for (const SceneCase& c : scene_cases()) {
        save_case(c);
        for (const std::string& out : {c.name + ".glb", c.name + ".gltf", c.name + "_closed.glb"}) {
            const bool closed = contains(out, "_closed");
            const Outcome run = closed ? convert({"--watertight", c.name + ".3d", out}) : convert({c.name + ".3d", out});
            ASSERT_EQ(run.status, CONVERT_OK) << run.err;
            files.push_back(out);
        }
    }
    body_table_clear();
    ASSERT_EQ(save_scene("empty.3d"), SAVE_OK);
    ASSERT_EQ(convert({"empty.3d", "empty.glb"}).status, CONVERT_OK);
    files.push_back("empty.glb");
    // The validator must find a broken file, or its silence would prove nothing.
    Bytes broken = read_bytes("cube.glb");
    broken[12] = 0xFF;
    write_bytes("broken.glb", broken);
    files.push_back("broken.glb");
    const Validation v = validate(files);
    ASSERT_EQ(v.counts.size(), files.size()) << v.text;
    for (const auto& [file, errors, warnings] : v.counts) {
        if (file == "broken.glb") {
            EXPECT_GT(errors, 0) << v.text;
        } else {
            EXPECT_EQ(errors, 0) << file << "\n" << v.text;
            EXPECT_EQ(warnings, 0) << file << "\n" << v.text;
        }
    }
}

// The faces of a body as a sorted list, for formats that group them by colour.
std::vector<std::vector<int>> face_list(const BodyCopy& body) {
    std::vector<std::vector<int>> faces;
    for (const Face& f : body.faces) {
        std::vector<int> face{f.color, f.corner_count};
        for (int k = 0; k < f.corner_count; ++k) face.push_back(f.corners[k]);
        faces.push_back(face);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The same vertices bit for bit, in order, and the same faces in any order.
void expect_same_bodies(const std::vector<BodyCopy>& got, const std::vector<BodyCopy>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t b = 0; b < want.size(); ++b) {
        ASSERT_EQ(got[b].vertices.size(), want[b].vertices.size()) << "body " << b;
        for (size_t i = 0; i < want[b].vertices.size(); ++i) {
            ASSERT_TRUE(same_bits(got[b].vertices[i], want[b].vertices[i])) << "body " << b << " vertex " << i;
        }
        EXPECT_EQ(face_list(got[b]), face_list(want[b])) << "body " << b;
    }
}

// A closed surface of rows x columns quads (a lat-long grid on a squashed sphere), one
// object of an OBJ file: too large for one body, so it is cut into several.
std::string grid_obj(int rows, int columns) {
    std::string text = "o big\n";
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double lat = 3.14159265 * (r + 0.5) / (rows + 1) - 1.5707963, lon = 6.2831853 * c / columns;
            text += "v " + std::to_string(std::cos(lat) * std::cos(lon)) + " " + std::to_string(std::sin(lat) * 0.6) +
                    " " + std::to_string(std::cos(lat) * std::sin(lon)) + "\n";
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int a = r * columns + c + 1, b = r * columns + (c + 1) % columns + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(b + columns) + " " +
                    std::to_string(a + columns) + "\n";
        }
    }
    return text;
}

TEST_F(ConvertTest, BodiesCutForSizeComeBackFromObjPlyAndGlbAsTheyWere) {
    write_text("big.obj", grid_obj(90, 80));
    const Outcome in = convert({"big.obj", "cut.3d"});
    ASSERT_EQ(in.status, CONVERT_OK) << in.err;
    std::vector<BodyCopy> cut = load_alone("cut.3d");
    ASSERT_GE(cut.size(), 2u) << in.out;
    // The cut scene with the primitives beside it.
    add_primitives();
    ASSERT_EQ(save_scene("scene.3d"), SAVE_OK);
    const std::vector<BodyCopy> original = table_copy();
    for (const char* ending : {"obj", "ply", "glb", "gltf"}) {
        SCOPED_TRACE(ending);
        const std::string file = std::string("scene.") + ending;
        ASSERT_EQ(convert({"scene.3d", file}).status, CONVERT_OK);
        const Outcome back = convert({file, "back.3d"});
        ASSERT_EQ(back.status, CONVERT_OK) << back.err;
        EXPECT_EQ(back.err, "");
        EXPECT_FALSE(contains(back.out, "scaled")) << back.out;
        std::vector<BodyCopy> want = original;
        // Faces whose corners meet on one point go out as the triangles the program
        // draws of them, in every format.
        for (BodyCopy& body : want) {
            std::vector<Face> kept;
            for (Face f : body.faces) {
                int corners[4], n = 0;
                for (int k = 0; k < f.corner_count; ++k) {
                    const int c = f.corners[k];
                    if (n == 0 || !same_point(body.vertices[corners[n - 1]], body.vertices[c])) corners[n++] = c;
                }
                while (n > 1 && same_point(body.vertices[corners[0]], body.vertices[corners[n - 1]])) --n;
                if (n < 3) continue;
                f.corner_count = static_cast<int8_t>(n);
                for (int k = 0; k < 4; ++k) f.corners[k] = static_cast<int16_t>(k < n ? corners[k] : 0);
                kept.push_back(f);
            }
            body.faces = kept;
        }
        std::vector<BodyCopy> got = load_alone("back.3d");
        for (BodyCopy& body : got) {
            for (Face& f : body.faces) {
                for (int k = f.corner_count; k < 4; ++k) f.corners[k] = 0;
            }
        }
        expect_same_bodies(got, want);
    }
}

}  // namespace
