// Wavefront OBJ files: one object per body with the palette's materials on export;
// vertices, polygons, objects, groups and material colours on import.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

// A material library named by an mtllib statement, as the caller found it.
struct MaterialLibrary {
    bool found = false;
    std::string path;            // as it is to be named in messages
    std::vector<uint8_t> bytes;  // when found
    std::string error;           // why it was not found
};
using LibraryLoader = std::function<MaterialLibrary(const std::string& library)>;

// The polygons of an OBJ file. A line that ends in a backslash goes on on the next.
// Objects (o) and groups (g) start new pieces. Faces take
// the palette colour nearest to the diffuse colour of their material, or
// DEFAULT_FACE_COLOR for none. Texture and normal indices, lines, points and free-form
// geometry are passed over. Fails on a malformed number or index, an index outside the
// file's vertices, a face of fewer than three corners, binary data, or a statement
// that is no word. A missing library, an unknown material or an unknown statement adds
// a line to warnings.
SourceMesh read_obj(const std::vector<uint8_t>& bytes, const std::string& name, const LibraryLoader& load_library,
                    std::vector<std::string>& warnings);

struct ObjText {
    std::string obj, mtl;
};
// Object body_N for body N, its vertices with %.9g, its faces (as face_outline gives
// them) with usemtl cK for colour K, the low four bits of the face's colour; mtl_name is
// what mtllib names.
ObjText write_obj(const MeshScene& scene, const std::string& mtl_name, const std::string& heading);
