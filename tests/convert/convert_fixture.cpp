// The helpers and the fixture of the converter's tests.
#include "convert_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "convert/assimp_format.h"
#include "convert/convert_cli.h"
#include "io/scene_reader.h"
#include "io/scene_writer.h"
#include "scene/generators.h"

namespace fs = std::filesystem;

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector rather than an error, so a missing file
    // looks like an empty one to the caller.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& path) {
    const Bytes bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    // The stream closes when the function returns, so the file is complete before a test runs the
    // converter on it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) { write_bytes(path, Bytes(text.begin(), text.end())); }

std::vector<std::string> folder_entries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    // The iterator gives the names in no fixed order; sorting lets two listings of an unchanged
    // folder compare equal.
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void add_u8(Bytes& b, int value) { b.push_back(static_cast<uint8_t>(value)); }

// Keeps the low 16 bits, so negative numbers and words above 32767 both work: -32768 and 0x8000
// each become the bytes 00 80.
void add_i16(Bytes& b, int value) {
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void add_u32(Bytes& b, uint32_t value) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void add_f32(Bytes& b, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    add_u32(b, bits);
}

uint32_t get_u32_at(const Bytes& b, size_t offset) {
    uint32_t value = 0;
    // at() throws when the four bytes reach past the end. Each byte is widened to uint32_t before
    // the shift, so that the top one does not run into the sign bit of an int.
    for (int i = 0; i < 4; ++i) value |= uint32_t{b.at(offset + i)} << (8 * i);
    return value;
}

float get_f32_at(const Bytes& b, size_t offset) {
    const uint32_t bits = get_u32_at(b, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

Outcome convert(const std::vector<std::string>& args, const FileOps& ops) {
    std::vector<const char*> argv = {"kestrovarinda-convert"};
    // The pointers borrow the characters of args, which outlives the call below.
    for (const std::string& a : args) argv.push_back(a.c_str());
    char *out_text = nullptr, *err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    Outcome run;
    run.status = convert_main_with(static_cast<int>(argv.size()), argv.data(), out, err, ops);
    // open_memstream settles the text pointers and sizes only on a flush or close, so both streams
    // are closed before their text is copied. The buffers belong to the caller, hence the free
    // calls.
    std::fclose(out);
    std::fclose(err);
    run.out.assign(out_text, out_size);
    run.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return run;
}

Outcome shell(const std::string& command) {
    Outcome run{-1, "", ""};
    // The parentheses make the redirection cover the whole command, even one of several steps.
    FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, as does a pipe that could not
    // be opened.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool installed(const char* tool) { return shell(std::string("command -v ") + tool + " >/dev/null").status == 0; }

std::vector<BodyCopy> table_copy() {
    // The copies own their vertices and faces, so they stay valid after the table is cleared or
    // loaded again.
    std::vector<BodyCopy> copy;
    const BodyTable& table = scene_state.table;
    for (int i = 0; i < table.body_count; ++i) {
        const Body& body = table.bodies[i];
        copy.push_back({std::vector<Vertex>(body.vertices, body.vertices + body.vertex_count),
                        std::vector<Face>(body.faces, body.faces + body.face_count)});
    }
    return copy;
}

void add_primitives(bool closed_only) {
    body_table_append(make_cube(Vertex{-3.1f, 0.2f, 0.7f}, 1.5f));
    body_table_append(make_tetrahedron(Vertex{3.3f, -0.4f, 0.1f}, 2.0f));
    if (!closed_only) body_table_append(make_sphere(Vertex{0.3f, -3.7f, 0.2f}, 1.1f, 15, 16));
    body_table_append(make_torus(Vertex{0.1f, 3.9f, -0.3f}, 1.2f, 0.4f, 8, 32));
    body_table_append(make_cylinder(Vertex{-0.2f, 0.1f, 3.6f}, 0.9f, 1.1f, 16));
}

// Compares values, so 0 and -0 are the same point and a NaN matches nothing; same_bits tells the
// two zeros apart.
bool same_point(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool same_bits(const Vertex& a, const Vertex& b) { return std::memcmp(&a, &b, sizeof(Vertex)) == 0; }

std::vector<Triangle> triangles_of(const BodyCopy& body) {
    std::vector<Triangle> triangles;
    for (const Face& f : body.faces) {
        // A quad gives the corners 0,1,2 and then 0,2,3; a face of fewer than three corners gives
        // nothing.
        for (int second = 1; second + 1 < f.corner_count; ++second) {
            const Triangle t{body.vertices[f.corners[0]], body.vertices[f.corners[second]],
                             body.vertices[f.corners[second + 1]], f.color};
            if (!same_point(t.a, t.b) && !same_point(t.b, t.c) && !same_point(t.a, t.c)) triangles.push_back(t);
        }
    }
    return triangles;
}

double area_of(const Triangle& t) {
    // Half the length of the cross product of two edges, widened to double before subtracting. For
    // (0,0,0), (1,0,0), (0,1,0) the product is (0,0,1) and the area 0.5.
    const double ux = double{t.b.x} - t.a.x, uy = double{t.b.y} - t.a.y, uz = double{t.b.z} - t.a.z;
    const double vx = double{t.c.x} - t.a.x, vy = double{t.c.y} - t.a.y, vz = double{t.c.z} - t.a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

void ConvertTest::SetUp() {
    SceneTest::SetUp();
    // The converter in this process reads assimp's formats through the converter's
    // executable, as the executable reads them through itself.
    set_assimp_reader_program(KV_CONVERT_EXE);
    // mkdtemp replaces the X's in place, so pattern holds the real name of the folder afterwards.
    std::string pattern = (fs::temp_directory_path() / "kv-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(folder_);
}

void ConvertTest::TearDown() {
    // The process leaves the folder before it is deleted, so that it does not stand in a removed
    // one.
    fs::current_path(previous_);
    fs::remove_all(folder_);
    SceneTest::TearDown();
}

std::vector<BodyCopy> ConvertTest::save_primitives(const std::string& name, bool closed_only) {
    add_primitives(closed_only);
    EXPECT_EQ(save_scene(name.c_str()), SAVE_OK);
    return table_copy();
}

std::vector<BodyCopy> ConvertTest::load_alone(const std::string& name) {
    body_table_clear();
    // Empties the log so that the count of waits below belongs to this load alone.
    message_log = MessageLog{};
    EXPECT_EQ(load_scene(name.c_str()), 1) << name;
    EXPECT_EQ(message_log.waits, 0) << "the program showed a message loading " << name;
    return table_copy();
}
