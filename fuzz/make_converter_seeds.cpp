// Writes the seed corpora of the converter's fuzz targets, one folder per parser: small
// scenes of the primitives as the converter writes them in every format, and files in
// the forms other tools write (ASCII STL and PLY, OBJ groups, relative indices,
// colours), and for the assimp target small models in the formats it reads, written by
// the converter and by assimp's own exporters.
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "convert/mesh_model.h"
#include "convert/gltf_format.h"
#include "convert/native_format.h"
#include "convert/obj_format.h"
#include "convert/ply_format.h"
#include "convert/stl_format.h"
#include "scene/body_store.h"
#include "scene/generators.h"
#include "fuzz_assimp_endings.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "fuzz_convert_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool write_text(const std::string& path, const std::string& text) {
    return write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The table's bodies as the converter's scene.
MeshScene table_scene() {
    MeshScene scene;
    const BodyTable& table = scene_state.table;
    for (int i = 0; i < table.body_count; ++i) {
        const Body& b = table.bodies[i];
        scene.bodies.push_back({std::vector<Vertex>(b.vertices, b.vertices + b.vertex_count),
                                std::vector<Face>(b.faces, b.faces + b.face_count)});
    }
    return scene;
}

// One scene in every format, named after it.
bool write_all(const std::string& root, const std::string& name, const MeshScene& scene) {
    const ObjText obj = write_obj(scene, name + ".mtl", "seed");
    return write(root + "/native/" + name + ".3d", write_native(scene)) &&
           write_text(root + "/obj/" + name + ".obj", obj.obj) && write_text(root + "/mtl/palette.mtl", obj.mtl) &&
           write(root + "/stl/" + name + ".stl", write_stl(scene, "seed")) &&
           write(root + "/ply/" + name + ".ply", write_ply(scene, "seed"));
}

const char* const OTHER_TOOLS[][2] = {
    {"obj/groups.obj", "# groups\nmtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 2 0\no a\nusemtl red\n"
                       "f 1 2 3\ng b\nf -5/1/1 -4//2 -3/3 -2 -1\ns off\nvt 0 0\nvn 0 0 1\nf 1 1 2\n"},
    // Indices at the edges of the integers, each of which a negation or a sum could
    // carry past the vertex array.
    {"obj/extreme.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 -9223372036854775808\n"
                        "f 1 2 9223372036854775807\nf -1 -2 -4294967297\nf 4294967297 2 3\n"
                        "f -2147483648/1/1 2 3\nf 1/-9223372036854775808/9223372036854775807 2 -4\n"},
    {"obj/last.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf -4 -3 -2\nf 1 2 -1\n"},
    {"mtl/colours.mtl", "newmtl red\nKd 1 0 0\nKa 0 0 0\nnewmtl grey\nKd 0.5\nnewmtl s\nKd spectral a.rfl\n"},
    {"stl/ascii.stl", "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                      "   vertex 0 1 0\n  endloop\n endfacet\nendsolid a\nsolid b\nfacet normal 0 0 1\nouter loop\n"
                      "vertex 0 0 0\nvertex 0 1 0\nvertex -1 0 0\nvertex -1 -1 0\nendloop\nendfacet\nendsolid\n"},
    {"ply/ascii.ply", "ply\nformat ascii 1.0\ncomment seed\nelement vertex 4\nproperty float x\nproperty float y\n"
                      "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                      "element face 2\nproperty list uchar int vertex_indices\nproperty float red\n"
                      "property float green\nproperty float blue\nelement edge 1\nproperty list uchar int v\n"
                      "end_header\n0 0 0 255 0 0\n1 0 0 0 255 0\n1 1 0 0 0 255\n0 1 0 9 9 9\n"
                      "3 0 1 2 0.5 0.5 0\n4 0 1 2 3 1 1 1\n2 0 1\n"},
};

// More parts than a scene has bodies: 100 triangles apart from each other, each in a
// group of its own, and one more in the last group that shares a vertex with the first.
// The parts are packed, and the packed bodies must read back the same.
std::string packed_obj() {
    std::string text;
    for (int i = 0; i < 101; ++i) {
        const std::string x = std::to_string(i);
        text += "v " + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\n";
    }
    for (int i = 0; i < 100; ++i) {
        text += "o p" + std::to_string(i) + "\nf " + std::to_string(3 * i + 1) + " " + std::to_string(3 * i + 2) +
                " " + std::to_string(3 * i + 3) + "\n";
    }
    return text + "f 1 302 303\n";
}

// A seed of the assimp target: the index of its ending, then the file.
bool write_assimp_seed(const std::string& root, const std::string& name, const std::string& ending,
                       const std::vector<uint8_t>& bytes) {
    size_t index = 0;
    while (index < std::size(ASSIMP_ENDINGS) && ending != ASSIMP_ENDINGS[index]) ++index;
    std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return write(root + "/assimp/" + name + ending.substr(1), seed);
}

// The scene in assimp's exporters' formats, from the OBJ file the converter writes.
bool write_assimp_exports(const std::string& root, const std::string& name, const MeshScene& scene) {
    const ObjText obj = write_obj(scene, name + ".mtl", "seed");
    Assimp::Importer importer;
    const aiScene* read = importer.ReadFileFromMemory(obj.obj.data(), obj.obj.size(), 0, "obj");
    if (read == nullptr) return false;
    // (assimp writes 3MF only to files, never to memory.)
    const char* const formats[][2] = {{"collada", ".dae"}, {"3ds", ".3ds"}, {"x3d", ".x3d"}};
    Assimp::Exporter exporter;
    for (const auto& [id, ending] : formats) {
        const aiExportDataBlob* blob = exporter.ExportToBlob(read, id);
        if (blob == nullptr) return false;
        const auto* data = static_cast<const uint8_t*>(blob->data);
        if (!write_assimp_seed(root, name + "_assimp", ending, std::vector<uint8_t>(data, data + blob->size))) return false;
    }
    return write_assimp_seed(root, name, ".glb", write_glb(scene, "seed")) &&
           write_assimp_seed(root, name, ".gltf", write_gltf(scene, "seed"));
}

const char* const ASSIMP_OTHER_TOOLS[][2] = {
    {".off", "OFF\n4 4 6\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3 1 0 0\n"},
    {".amf", "<?xml version=\"1.0\"?><amf unit=\"millimeter\"><object id=\"0\"><mesh><vertices>"
             "<vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex>"
             "<vertex><coordinates><x>10</x><y>0</y><z>0</z></coordinates></vertex>"
             "<vertex><coordinates><x>0</x><y>10</y><z>0</z></coordinates></vertex></vertices><volume>"
             "<triangle><v1>0</v1><v2>2</v2><v3>1</v3></triangle></volume></mesh></object></amf>\n"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_convert_seeds FOLDER (with subfolders native obj mtl stl ply assimp)\n");
        return 2;
    }
    const std::string root = argv[1];
    reset_program_state();
    body_table_append(make_cube(Vertex{0.5f, -1, 2}, 1.5f));
    bool ok = write_all(root, "cube", table_scene());
    body_table_append(make_tetrahedron(Vertex{3, 0, 0}, 2));
    body_table_append(make_cylinder(Vertex{0, 3, 0}, 1, 1, 5));
    ok = ok && write_all(root, "three", table_scene());
    body_table_clear();
    body_table_append(make_sphere(Vertex{0.3f, -3.7f, 0.2f}, 1, 3, 5));
    body_table_append(make_torus(Vertex{0, 0, 0}, 2, 1, 4, 6));
    ok = ok && write_all(root, "round", table_scene());
    for (const auto& [path, text] : OTHER_TOOLS) ok = ok && write_text(root + "/" + path, text);
    ok = ok && write_text(root + "/obj/packed.obj", packed_obj());
    ok = ok && write_assimp_exports(root, "round", table_scene());
    body_table_clear();
    body_table_append(make_cube(Vertex{0.5f, -1, 2}, 1.5f));
    ok = ok && write_assimp_exports(root, "cube", table_scene());
    for (const auto& [ending, text] : ASSIMP_OTHER_TOOLS) {
        ok = ok && write_assimp_seed(root, "other", ending, std::vector<uint8_t>(text, text + std::strlen(text)));
    }
    return ok ? 0 : 1;
}
