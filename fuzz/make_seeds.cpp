// Writes the seed corpus of the scene reader's fuzz target: scene files saved by the
// program itself, of every primitive, an empty one and one of more bodies than fit.
#include <cstdio>
#include <string>

#include "app/program_state.h"
#include "io/scene_writer.h"
#include "scene/body_store.h"
#include "scene/generators.h"

namespace {

bool save(const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    if (save_scene(path.c_str()) == SAVE_OK) return true;
    std::fprintf(stderr, "fuzz_scene_seeds: cannot write %s\n", path.c_str());
    return false;
}

// The smallest sound body: one vertex and one triangle on it.
Body tiny_body(uint8_t color) {
    Body body{};
    if (body_alloc(body, 1, 1) != BODY_ALLOC_OK) return body;
    body_set_counts(body, 1, 1);
    body.faces[0].corner_count = 3;
    body.faces[0].color = color;
    return body;
}

// The table holds 100 bodies at most, so the file's extra body is written by hand:
// the saved count is raised by one and a copy of the last record appended.
bool save_overfull(const std::string& folder) {
    for (int i = 0; i < MAX_BODIES; ++i) body_table_append(tiny_body(static_cast<uint8_t>(i)));
    if (!save(folder, "overfull.3d")) return false;
    const std::string path = folder + "/overfull.3d";
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return false;
    const unsigned char count[2] = {MAX_BODIES + 1, 0};
    const unsigned char record[26] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    const bool written = std::fseek(file, 2, SEEK_SET) == 0 && std::fwrite(count, 1, 2, file) == 2 &&
                         std::fseek(file, 0, SEEK_END) == 0 && std::fwrite(record, 1, 26, file) == 26;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_scene_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    reset_program_state();
    bool ok = save(folder, "empty.3d");
    body_table_append(make_cube(Vertex{0, 0, 0}, 1));
    ok = ok && save(folder, "cube.3d");
    body_table_append(make_tetrahedron(Vertex{1, 0, 0}, 1));
    body_table_append(make_cylinder(Vertex{0, 1, 0}, 1, 1, 5));
    ok = ok && save(folder, "three.3d");
    body_table_clear();
    body_table_append(make_sphere(Vertex{0, 0, 0}, 1, 4, 6));
    body_table_append(make_torus(Vertex{0, 0, 0}, 2, 1, 4, 6));
    ok = ok && save(folder, "round.3d");
    body_table_clear();
    ok = ok && save_overfull(folder);
    return ok ? 0 : 1;
}
