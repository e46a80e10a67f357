// What the converter's test suites share: files, runs of the converter and of other
// tools, copies of the body table, the five primitives, and a fixture in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/save_target.h"
#include "scene/body_store.h"
#include "scene_fixture.h"

using Bytes = std::vector<uint8_t>;

Bytes read_bytes(const std::filesystem::path& path);
std::string read_text(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);
// The names in the current folder, sorted.
std::vector<std::string> folder_entries();
bool contains(const std::string& text, const std::string& part);

// The test's own little-endian writers, independent of the program's.
void add_u8(Bytes& b, int value);
void add_i16(Bytes& b, int value);
void add_u32(Bytes& b, uint32_t value);
void add_f32(Bytes& b, float value);
float get_f32_at(const Bytes& b, size_t offset);
uint32_t get_u32_at(const Bytes& b, size_t offset);

struct Outcome {
    int status;
    std::string out, err;
};

// The converter in this process, its two streams caught.
Outcome convert(const std::vector<std::string>& args, const FileOps& ops = SYSTEM_FILE_OPS);
// A shell command, with both its streams (as far as it does not send them elsewhere) in
// out and its exit status.
Outcome shell(const std::string& command);
bool installed(const char* tool);

struct BodyCopy {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};
std::vector<BodyCopy> table_copy();

// The five primitives, apart from each other, at coordinates that are no round numbers;
// closed_only leaves out the sphere, which is open at its south pole.
void add_primitives(bool closed_only = false);

bool same_point(const Vertex& a, const Vertex& b);
bool same_bits(const Vertex& a, const Vertex& b);

// One triangle of a body: three points and a colour.
struct Triangle {
    Vertex a, b, c;
    uint8_t color;
};
// The fans of a body's faces from their first corners, without the triangles with two
// corners on one point.
std::vector<Triangle> triangles_of(const BodyCopy& body);
double area_of(const Triangle& t);

// A clean program in a fresh temporary folder, which becomes the current folder.
class ConvertTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves the five primitives with the program's own Save.
    std::vector<BodyCopy> save_primitives(const std::string& name, bool closed_only = false);
    // Loads a scene file into an empty table with the program's own Load, which must
    // take every body without a message.
    std::vector<BodyCopy> load_alone(const std::string& name);

    std::filesystem::path folder_, previous_;
};
