// Models as other tools write them, made here (never downloaded): 3DS, COLLADA, glTF,
// OFF, 3MF and z-up STL, at millimetre and at metre scale, come in upright, facing the
// observer, fitted to the start-up view where they would not show whole, with their
// colours; damaged copies of them give exit status 2 or a sound scene, never a crash;
// and a model too detailed for a scene is refused, or simplified with --simplify.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert/convert_cli.h"
#include "convert_fixture.h"
#include "scene/body_store.h"

namespace {

// A square pyramid of side s and height h, its apex above the front edge of its base,
// in a tool's own axes: right, front (towards the viewer) and up.
struct ToolPoint {
    double right, front, up;
};

std::vector<ToolPoint> pyramid(double s, double h) {
    return {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {s / 2, s, h}};
}
// Outward faces of the pyramid, in the tools' right-handed axes below.
const std::vector<std::vector<int>> PYRAMID_FACES = {{0, 1, 2, 3}, {0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}};

// A z-up tool has its front at -y; a y-up one at +z.
Vertex tool_vertex(const ToolPoint& p, bool z_up) {
    return z_up ? Vertex{static_cast<float>(p.right), static_cast<float>(-p.front), static_cast<float>(p.up)}
                : Vertex{static_cast<float>(p.right), static_cast<float>(p.up), static_cast<float>(p.front)};
}

std::vector<std::vector<int>> triangles() {
    std::vector<std::vector<int>> out;
    for (const std::vector<int>& f : PYRAMID_FACES) {
        for (size_t k = 1; k + 1 < f.size(); ++k) out.push_back({f[0], f[k], f[k + 1]});
    }
    return out;
}

// The palette's yellow, 14, FFFF55.
constexpr double YELLOW_BLUE = 85.0 / 255.0;

Bytes stl_of(const std::vector<Vertex>& v) {
    Bytes b(80, ' ');
    const std::vector<std::vector<int>> t = triangles();
    add_u32(b, static_cast<uint32_t>(t.size()));
    for (const std::vector<int>& tri : t) {
        for (int i = 0; i < 3; ++i) add_f32(b, 0);
        for (int k : tri) {
            add_f32(b, v[k].x);
            add_f32(b, v[k].y);
            add_f32(b, v[k].z);
        }
        const int bits = 0x8000 | 31 << 10 | 31 << 5 | 10;  // VisCAM's colour of FFFF55
        add_u8(b, bits & 0xFF);
        add_u8(b, bits >> 8);
    }
    return b;
}

std::string off_of(const std::vector<Vertex>& v) {
    std::string text = "OFF\n5 5 8\n";
    for (const Vertex& p : v) text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    for (const std::vector<int>& f : PYRAMID_FACES) {
        text += std::to_string(f.size());
        for (int k : f) text += " " + std::to_string(k);
        text += "\n";
    }
    return text;
}

void add_u16(Bytes& b, int value) { add_i16(b, value); }

// A 3DS chunk: its id, its length with the header, then the payload.
Bytes chunk(int id, const Bytes& payload) {
    Bytes b;
    add_u16(b, id);
    add_u32(b, static_cast<uint32_t>(6 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes three_ds_of(const std::vector<Vertex>& v) {
    Bytes points;
    add_u16(points, static_cast<int>(v.size()));
    for (const Vertex& p : v) {
        add_f32(points, p.x);
        add_f32(points, p.y);
        add_f32(points, p.z);
    }
    Bytes faces;
    const std::vector<std::vector<int>> t = triangles();
    add_u16(faces, static_cast<int>(t.size()));
    for (const std::vector<int>& tri : t) {
        for (int k : tri) add_u16(faces, k);
        add_u16(faces, 7);
    }
    const std::string name = "pyramid";
    Bytes object(name.begin(), name.end());
    object.push_back(0);
    Bytes version;
    add_u32(version, 3);
    const Bytes mesh = chunk(0x4100, chunk(0x4110, points) + chunk(0x4120, faces));
    return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, chunk(0x4000, object + mesh)));
}

std::string base64(const Bytes& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) n |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        text += digits[n >> 18];
        text += digits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return text;
}

// A glTF file of the pyramid at metre size, put in place by its node: scaled by scale
// and moved right by shift. Its base colour is the palette's yellow in glTF's linear
// space.
std::string gltf_of(double scale, double shift) {
    const std::vector<ToolPoint> points = pyramid(1, 2);
    Bytes buffer;
    for (const ToolPoint& p : points) {
        const Vertex v = tool_vertex(p, false);
        add_f32(buffer, v.x);
        add_f32(buffer, v.y);
        add_f32(buffer, v.z);
    }
    const std::vector<std::vector<int>> t = triangles();
    for (const std::vector<int>& tri : t) {
        for (int k : tri) add_u16(buffer, k);
    }
    const double blue = std::pow((YELLOW_BLUE + 0.055) / 1.055, 2.4);
    const std::string s = std::to_string(scale);
    return "{\"asset\":{\"version\":\"2.0\",\"generator\":\"a test\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
           "\"nodes\":[{\"mesh\":0,\"translation\":[" + std::to_string(shift) + ",0,0],\"scale\":[" + s + "," + s +
           "," + s + "]}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1,"
           "\"material\":0}]}],\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1," +
           std::to_string(blue) + ",1]}}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":5,"
           "\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[1,2,1]},{\"bufferView\":1,\"componentType\":5123,\"count\":" +
           std::to_string(3 * t.size()) + ",\"type\":\"SCALAR\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,"
           "\"byteLength\":60},{\"buffer\":0,\"byteOffset\":60,\"byteLength\":" + std::to_string(6 * t.size()) +
           "}],\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
           ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) + "\"}]}";
}

// An OBJ file of the points, yellow, from which assimp writes COLLADA and 3MF.
void write_obj_for_assimp(const std::string& name, const std::vector<Vertex>& v) {
    write_text(name + ".mtl", "newmtl yellow\nKd 1 1 " + std::to_string(YELLOW_BLUE) + "\n");
    std::string text = "mtllib " + name + ".mtl\no pyramid\nusemtl yellow\n";
    for (const Vertex& p : v) text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
    for (const std::vector<int>& f : PYRAMID_FACES) {
        text += "f";
        for (int k : f) text += " " + std::to_string(k + 1);
        text += "\n";
    }
    write_text(name + ".obj", text);
}

struct ModelCase {
    std::string file;
    bool metres;      // at metre scale (it shows whole as it is); at millimetres otherwise
    int color;        // of every face: 14 where the file holds the yellow
    double x_low;     // where the model's left side lies when it is not fitted
};

// Writes the case's file; false when the tool it needs is not installed.
bool make_model(const ModelCase& c) {
    const double s = c.metres ? 1 : 1000, h = 2 * s;
    std::vector<Vertex> z_up, y_up;
    for (const ToolPoint& p : pyramid(s, h)) {
        z_up.push_back(tool_vertex(p, true));
        y_up.push_back(tool_vertex(p, false));
    }
    const std::string ending = c.file.substr(c.file.rfind('.'));
    const std::string stem = c.file.substr(0, c.file.rfind('.'));
    if (ending == ".stl") write_bytes(c.file, stl_of(z_up));
    if (ending == ".off") write_text(c.file, off_of(z_up));
    if (ending == ".3ds") write_bytes(c.file, three_ds_of(z_up));
    if (ending == ".gltf") write_text(c.file, gltf_of(c.metres ? 1 : 1000, c.x_low));
    if (ending == ".dae" || ending == ".3mf") {
        if (!installed("assimp")) return false;
        write_obj_for_assimp(stem + "_source", ending == ".dae" ? y_up : z_up);
        const Outcome made = shell("assimp export " + stem + "_source.obj " + c.file);
        EXPECT_EQ(made.status, 0) << made.out;
    }
    return true;
}

std::vector<ModelCase> model_cases() {
    std::vector<ModelCase> cases;
    for (const bool metres : {true, false}) {
        const std::string scale = metres ? "_m" : "_mm";
        // Without materials, OFF faces get assimp's light grey and 3DS ones its dark grey.
        cases.push_back({"pyramid" + scale + ".stl", metres, 14, 0});
        cases.push_back({"pyramid" + scale + ".off", metres, 7, 0});
        cases.push_back({"pyramid" + scale + ".3ds", metres, 8, 0});
        cases.push_back({"pyramid" + scale + ".gltf", metres, 14, 0.25});
        cases.push_back({"pyramid" + scale + ".dae", metres, 14, 0});
        cases.push_back({"pyramid" + scale + ".3mf", metres, 14, 0});
    }
    return cases;
}

TEST_F(ConvertTest, ModelsOfOtherToolsComeInUprightFacingUsAndFitted) {
    for (const ModelCase& c : model_cases()) {
        SCOPED_TRACE(c.file);
        if (!make_model(c)) {
            std::printf("skipped %s: assimp is not installed\n", c.file.c_str());
            continue;
        }
        const Outcome run = convert({c.file, "model.3d"});
        ASSERT_EQ(run.status, CONVERT_OK) << run.err;
        const std::vector<BodyCopy> bodies = load_alone("model.3d");
        ASSERT_EQ(bodies.size(), 1u);
        const std::vector<Vertex>& v = bodies[0].vertices;
        ASSERT_EQ(v.size(), 5u);
        // The apex is the one highest point (the program's up is -y) and lies at the
        // front (towards the observer, -z); the base is level below it.
        const auto apex = std::min_element(v.begin(), v.end(), [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
        float low_x = v[0].x, high_y = v[0].y, high_z = v[0].z;
        for (const Vertex& p : v) {
            low_x = std::min(low_x, p.x);
            high_y = std::max(high_y, p.y);
            high_z = std::max(high_z, p.z);
        }
        for (const Vertex& p : v) {
            if (&p == &*apex) continue;
            EXPECT_NEAR(p.y, high_y, 1e-4 * std::abs(high_y - apex->y)) << "the base is level";
            EXPECT_LE(apex->z, p.z + 1e-4);
        }
        const double height = high_y - apex->y;
        if (c.metres) {
            EXPECT_FALSE(contains(run.out, "scaled")) << run.out;
            EXPECT_NEAR(height, 2.0, 1e-5);
            EXPECT_NEAR(low_x, c.x_low, 1e-5);
        } else {
            EXPECT_TRUE(contains(run.out, "scaled by 0.002 and centred to show whole at the program's start-up view"))
                << run.out;
            EXPECT_NEAR(height, 4.0, 1e-4);
            EXPECT_NEAR((high_y + apex->y) / 2, 0.0, 1e-4);
            EXPECT_NEAR(low_x, -1.0, 1e-4);
        }
        for (const Face& f : bodies[0].faces) EXPECT_EQ(int{f.color}, c.color);
        // --keep-size keeps every model where the file has it.
        const Outcome kept = convert({"--keep-size", c.file, "kept.3d"});
        ASSERT_EQ(kept.status, CONVERT_OK) << kept.err;
        EXPECT_FALSE(contains(kept.out, "scaled")) << kept.out;
    }
}

// --up overrides the usual axis of the format: a y-up model in an STL file stands up.
TEST_F(ConvertTest, UpChoosesTheAxisThatPointsUp) {
    std::vector<Vertex> y_up;
    for (const ToolPoint& p : pyramid(1, 2)) y_up.push_back(tool_vertex(p, false));
    write_bytes("y_up.stl", stl_of(y_up));
    for (const char* up : {"z", "y"}) {
        SCOPED_TRACE(up);
        ASSERT_EQ(convert({"--up", up, "y_up.stl", "model.3d"}).status, CONVERT_OK);
        const std::vector<Vertex> v = load_alone("model.3d")[0].vertices;
        float low_y = v[0].y, high_y = v[0].y;
        for (const Vertex& p : v) {
            low_y = std::min(low_y, p.y);
            high_y = std::max(high_y, p.y);
        }
        // Read with the right axis, the model is as tall as its apex is high.
        EXPECT_EQ(std::string(up) == "y", std::abs(high_y - low_y - 2.0f) < 1e-5) << high_y - low_y;
    }
    // Written with --up y, the scene gives the y-up file's points back.
    ASSERT_EQ(convert({"--up", "y", "--as-drawn", "model.3d", "again.stl"}).status, CONVERT_OK);
    const Bytes again = read_bytes("again.stl");
    const std::vector<std::vector<int>> t = triangles();
    ASSERT_EQ(get_u32_at(again, 80), t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const size_t at = 84 + 50 * i + 12 + 12 * static_cast<size_t>(k);
            const Vertex got{get_f32_at(again, at), get_f32_at(again, at + 4), get_f32_at(again, at + 8)};
            EXPECT_TRUE(same_bits(got, y_up[t[i][k]])) << "triangle " << i << " corner " << k;
        }
    }
}

// Truncated and damaged copies of every model that assimp reads, and of a glb the
// converter wrote: a clean failure of one line, or a scene whose bodies the program
// loads without a word.
TEST_F(ConvertTest, DamagedModelsOnTheAssimpPathFailCleanly) {
    std::vector<std::string> files;
    for (const ModelCase& c : model_cases()) {
        if (!c.metres || contains(c.file, ".stl") || !make_model(c)) continue;
        files.push_back(c.file);
    }
    add_primitives();
    save_primitives("scene.3d");
    ASSERT_EQ(convert({"scene.3d", "scene.glb"}).status, CONVERT_OK);
    files.push_back("scene.glb");
    int failures = 0, successes = 0;
    for (const std::string& file : files) {
        const Bytes bytes = read_bytes(file);
        const std::string ending = file.substr(file.rfind('.'));
        std::vector<Bytes> damaged;
        for (int eighth = 0; eighth < 8; ++eighth) damaged.emplace_back(bytes.begin(), bytes.begin() + bytes.size() * eighth / 8);
        for (int i = 0; i < 24; ++i) {
            Bytes copy = bytes;
            const size_t at = (bytes.size() * static_cast<size_t>(i) * 7919 / 24 + 13) % bytes.size();
            copy[at] = static_cast<uint8_t>(i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0x00 : copy[at] ^ 0x5A);
            damaged.push_back(copy);
        }
        for (size_t d = 0; d < damaged.size(); ++d) {
            SCOPED_TRACE(file + " damaged copy " + std::to_string(d));
            const std::string name = "damaged" + ending;
            write_bytes(name, damaged[d]);
            std::filesystem::remove("damaged.3d");
            const Outcome run = convert({name, "damaged.3d"});
            if (run.status == CONVERT_OK) {
                ++successes;
                load_alone("damaged.3d");
                continue;
            }
            ++failures;
            EXPECT_EQ(run.status, CONVERT_BAD_INPUT);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.err.rfind("kestrovarinda-convert: " + name + ": ", 0), 0u) << run.err;
            EXPECT_FALSE(std::filesystem::exists("damaged.3d"));
        }
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(successes, 0);
}

// A binary PLY grid of n x n points on a gently waving surface, as quads.
Bytes grid_ply(int n) {
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(n * n) +
                               "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                               std::to_string((n - 1) * (n - 1)) + "\nproperty list uchar int vertex_indices\nend_header\n";
    Bytes b(header.begin(), header.end());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            add_f32(b, static_cast<float>(i) / n);
            add_f32(b, static_cast<float>(j) / n);
            add_f32(b, static_cast<float>(0.05 * std::sin(i * 0.05) * std::cos(j * 0.03)));
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            add_u8(b, 4);
            for (const int v : {i * n + j, (i + 1) * n + j, (i + 1) * n + j + 1, i * n + j + 1}) {
                add_u32(b, static_cast<uint32_t>(v));
            }
        }
    }
    return b;
}

TEST_F(ConvertTest, AModelTooDetailedIsRefusedOrSimplifiedToFit) {
    write_bytes("grid.ply", grid_ply(740));
    const Outcome refused = convert({"grid.ply", "grid.3d"});
    EXPECT_EQ(refused.status, CONVERT_BAD_INPUT);
    EXPECT_TRUE(contains(refused.err, "bodies of at most 5416 vertices and 6500 faces, and a scene holds 100: "))
        << refused.err;
    EXPECT_TRUE(contains(refused.err, "% too many (--simplify reduces the mesh to fit)\n")) << refused.err;
    const Outcome simplified = convert({"--simplify", "--keep-size", "--raw", "grid.ply", "grid.3d"});
    ASSERT_EQ(simplified.status, CONVERT_OK) << simplified.err;
    EXPECT_TRUE(contains(simplified.out, "simplified from 1092242 triangles to ")) << simplified.out;
    const std::vector<BodyCopy> bodies = load_alone("grid.3d");
    EXPECT_LE(bodies.size(), size_t{MAX_BODIES});
    // The outline stays: the simplified surface spans the same square.
    float low[2] = {1, 1}, high[2] = {0, 0};
    for (const BodyCopy& body : bodies) {
        for (const Vertex& v : body.vertices) {
            low[0] = std::min(low[0], v.x);
            low[1] = std::min(low[1], v.y);
            high[0] = std::max(high[0], v.x);
            high[1] = std::max(high[1], v.y);
        }
    }
    for (int a = 0; a < 2; ++a) {
        EXPECT_NEAR(low[a], 0.0f, 1e-6);
        EXPECT_NEAR(high[a], 739.0f / 740, 1e-6);
    }
}

}  // namespace
