// The converter against real tools: assimp and admesh read what it writes without
// complaint, and what they write comes back into the program, loads and renders. Each
// test is skipped where its tool is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "io/scene_writer.h"
#include "files/png_io.h"
#include "play/play.h"
#include "scene/generators.h"

namespace {

// The lines of assimp's log that report a problem. Its post-processing asks for tangents,
// which need texture coordinates that no file of the program has: that one is assimp's
// own and is passed over.
std::vector<std::string> assimp_complaints(const std::string& file) {
    const Outcome run = shell("assimp info '" + file + "' --show-log");
    std::vector<std::string> complaints;
    if (run.status != 0) complaints.push_back("exit status " + std::to_string(run.status));
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const bool problem = line.rfind("Error,", 0) == 0 || line.rfind("Warn,", 0) == 0;
        if (problem && !contains(line, "Failed to compute tangents; need UV data")) complaints.push_back(line);
    }
    return complaints;
}

// The first number after "label :" in a tool's report, or -1.
double reported(const std::string& report, const std::string& label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    const size_t colon = report.find(':', at + label.size());
    return colon == std::string::npos ? -1 : std::atof(report.c_str() + colon + 1);
}

// The volume a body's triangles enclose, positive when their windings face outwards.
double volume_of(const std::vector<BodyCopy>& bodies) {
    double volume = 0;
    for (const BodyCopy& body : bodies) {
        for (const Triangle& t : triangles_of(body)) {
            volume += (double{t.a.x} * (double{t.b.y} * t.c.z - double{t.b.z} * t.c.y) +
                       double{t.a.y} * (double{t.b.z} * t.c.x - double{t.b.x} * t.c.z) +
                       double{t.a.z} * (double{t.b.x} * t.c.y - double{t.b.y} * t.c.x)) /
                      6;
        }
    }
    return volume;
}

// The test of assimp's log must find a broken file, or its silence would prove nothing.
TEST_F(ConvertTest, AssimpReadsEveryExportWithoutComplaint) {
    REQUIRE_TOOL("assimp");
    write_text("broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n");
    EXPECT_FALSE(assimp_complaints("broken.ply").empty());
    save_primitives("scene.3d");
    for (const char* file : {"scene.obj", "scene.stl", "scene.ply"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(convert({"scene.3d", file}).status, CONVERT_OK);
        EXPECT_EQ(assimp_complaints(file), std::vector<std::string>{});
        // Without post-processing assimp shows the faces as the file has them.
        const Outcome raw = shell(std::string("assimp info ") + file + " --raw");
        // The STL is closed: the sphere's south pole gains a fan of 16 triangles, and
        // the band at its north pole, welded onto one point there, is written as 16
        // triangles where 8 of its quads had two.
        EXPECT_EQ(reported(raw.out, "\nFaces"), std::string(file) == "scene.stl" ? 1072 : 554) << raw.out;
    }
    const Outcome obj = shell("assimp info scene.obj --raw");
    for (int b = 0; b < 5; ++b) EXPECT_TRUE(contains(obj.out, "body_" + std::to_string(b) + " (mesh")) << b;
}

// admesh finds the closed primitives closed, every facet facing out (a positive volume,
// no edge walked the wrong way, no facet to turn) and every normal as the winding has
// it. The sphere is open where the program makes it so: its first ring lies 0.001
// radian above the south pole, with no cap, so the 16 facets of that ring each have an
// edge without a neighbour.
TEST_F(ConvertTest, AdmeshFindsTheClosedBodiesClosedAndFacingOut) {
    REQUIRE_TOOL("admesh");
    const std::vector<BodyCopy> closed = save_primitives("closed.3d", true);
    ASSERT_EQ(convert({"--raw", "closed.3d", "closed.stl"}).status, CONVERT_OK);
    const Outcome report = shell("admesh --exact --normal-directions --normal-values closed.stl");
    ASSERT_EQ(report.status, 0) << report.out;
    EXPECT_EQ(reported(report.out, "Number of parts"), 4) << report.out;
    for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets reversed",
                             "Backwards edges", "Normals fixed"}) {
        EXPECT_EQ(reported(report.out, zero), 0) << zero;
    }
    EXPECT_NEAR(reported(report.out, "Volume"), volume_of(closed), 1e-5);
    EXPECT_GT(volume_of(closed), 1.0);

    body_table_clear();
    save_primitives("all.3d");
    ASSERT_EQ(convert({"--as-drawn", "all.3d", "all.stl"}).status, CONVERT_OK);
    const Outcome all = shell("admesh --exact --normal-directions all.stl");
    EXPECT_EQ(reported(all.out, "Number of parts"), 5) << all.out;
    EXPECT_EQ(reported(all.out, "Facets with 1 disconnected edge"), 16) << all.out;
    EXPECT_EQ(reported(all.out, "Facets with 2 disconnected edges"), 0) << all.out;
    for (const char* zero : {"Degenerate facets", "Facets reversed", "Backwards edges"}) {
        EXPECT_EQ(reported(all.out, zero), 0) << zero;
    }
}

struct ToolFile {
    const char* tool;
    const char* command;  // writes the file from scene.obj or scene.stl
    const char* file;
    bool keeps_colours;
};

// The bodies' triangles by area: in all and for each colour.
std::map<int, double> area_by_color(const std::vector<BodyCopy>& bodies) {
    std::map<int, double> areas;
    for (const BodyCopy& body : bodies) {
        for (const Triangle& t : triangles_of(body)) {
            areas[-1] += area_of(t);
            areas[t.color] += area_of(t);
        }
    }
    return areas;
}

// What assimp and admesh write from the converter's files comes back as the same
// surface, in the same place, with the same colours where the format holds them.
TEST_F(ConvertTest, FilesTheToolsWriteComeBackIntoTheProgram) {
    const std::vector<ToolFile> cases = {
        {"assimp", "assimp export scene.obj by_assimp.ply", "by_assimp.ply", false},
        {"assimp", "assimp export scene.obj by_assimp_binary.ply -fplyb", "by_assimp_binary.ply", false},
        {"assimp", "assimp export scene.obj by_assimp.stl", "by_assimp.stl", false},
        {"assimp", "assimp export scene.obj by_assimp_binary.stl -fstlb", "by_assimp_binary.stl", false},
        {"assimp", "assimp export scene.ply by_assimp.obj", "by_assimp.obj", false},
        {"assimp", "assimp export scene.obj by_assimp_2.obj", "by_assimp_2.obj", true},
        {"admesh", "admesh --no-check --write-ascii-stl=by_admesh.stl scene.stl", "by_admesh.stl", false},
        {"admesh", "admesh --no-check --write-binary-stl=by_admesh_binary.stl scene.stl", "by_admesh_binary.stl", true},
    };
    const std::vector<BodyCopy> original = save_primitives("scene.3d");
    const std::map<int, double> want = area_by_color(original);
    for (const char* file : {"scene.obj", "scene.stl", "scene.ply"}) {
        ASSERT_EQ(convert({"--as-drawn", "scene.3d", file}).status, 0);
    }
    for (const ToolFile& c : cases) {
        SCOPED_TRACE(c.command);
        if (!installed(c.tool)) {
            std::printf("skipped: %s is not installed\n", c.tool);
            continue;
        }
        const Outcome made = shell(c.command);
        ASSERT_EQ(made.status, 0) << made.out;
        const Outcome run = convert({"--keep-size", c.file, "back.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        const std::map<int, double> got = area_by_color(load_alone("back.3d"));
        EXPECT_NEAR(got.at(-1), want.at(-1), 1e-4 * want.at(-1));
        if (!c.keeps_colours) continue;
        EXPECT_EQ(got.size(), want.size());
        for (const auto& [color, area] : want) EXPECT_NEAR(got.count(color) ? got.at(color) : 0, area, 1e-4) << color;
    }
}

// The program's picture after File, Load of a scene file.
std::vector<uint8_t> picture_of_loaded(const std::string& scene) {
    PlayOptions options;
    options.script_text = "Enter Enter \"" + scene + "\" Enter";
    options.final_png = scene + ".png";
    EXPECT_EQ(play_run(options), PLAY_DONE);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(png_read_indexed(options.final_png, pixels, width, height));
    return pixels;
}

// A sphere that has been through assimp's PLY exporter loads in the program and draws
// exactly as the sphere it was made from.
TEST_F(ConvertTest, ASphereAssimpWroteRendersAsTheOriginal) {
    REQUIRE_TOOL("assimp");
    ASSERT_EQ(save_scene("empty.3d"), SAVE_OK);
    body_table_append(make_sphere(Vertex{0.3f, -3.7f, 0.2f}, 1.1f, 15, 16));
    ASSERT_EQ(save_scene("sphere.3d"), SAVE_OK);
    ASSERT_EQ(convert({"sphere.3d", "sphere.obj"}).status, CONVERT_OK);
    ASSERT_EQ(shell("assimp export sphere.obj by_assimp.ply").status, 0);
    // assimp keeps the OBJ's y-up coordinates in its PLY file, and the sphere lies
    // partly outside the start-up view, as the program can have it.
    ASSERT_EQ(convert({"--up", "y", "--keep-size", "by_assimp.ply", "by_assimp.3d"}).status, CONVERT_OK);
    const std::vector<uint8_t> original = picture_of_loaded("sphere.3d");
    const std::vector<uint8_t> through_assimp = picture_of_loaded("by_assimp.3d");
    const std::vector<uint8_t> empty = picture_of_loaded("empty.3d");
    ASSERT_EQ(original.size(), 640u * 480u);
    size_t drawn = 0;
    for (size_t i = 0; i < original.size(); ++i) drawn += original[i] != empty[i] ? 1 : 0;
    EXPECT_GT(drawn, 1000u);
    EXPECT_TRUE(through_assimp == original);
}

}  // namespace
