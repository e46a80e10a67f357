// glTF 2.0 files: binary .glb, and .gltf with its buffer embedded as a data URI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

// Every body a node body_N with a mesh of its own: one position accessor with the
// body's vertices in order, and one triangle list for each colour its faces use, in
// face order, each face's outline (face_outline) a triangle or, for four corners, the
// triangles (0, 1, 2) and (0, 2, 3). A material color_K for each colour used has the
// palette colour as its base colour (in glTF's linear space), no metal and full
// roughness. The files carry no normals: glTF readers then draw every triangle flat,
// as the program does. One unit is one metre. The heading is the asset's generator.
std::vector<uint8_t> write_glb(const MeshScene& scene, const std::string& heading);
std::vector<uint8_t> write_gltf(const MeshScene& scene, const std::string& heading);
