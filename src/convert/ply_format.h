// PLY files: binary little-endian with face colours on export; ASCII and binary
// little-endian on import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

// The polygons of a PLY file: the x, y and z of its "vertex" element, the
// vertex_indices (or vertex_index) lists of its "face" element, and the face colours
// red, green and blue (integers 0..255, or fractions 0..1 when of a floating type) of
// either element, a face's own colour before the average of its corners'. Other
// properties and elements are read and passed over. The whole file is one piece.
// Fails on a broken header, a big-endian file, a malformed number, a value outside its
// type, an index outside the vertices, a face of fewer than three corners, a
// coordinate that is not a finite 32-bit number, or data that ends early or runs on.
SourceMesh read_ply(const std::vector<uint8_t>& bytes, const std::string& name);

// One "vertex" element of every body's vertices, in body order, and one "face" element
// of their faces (as face_outline gives them) with uchar red, green and blue of the
// face's palette colour; a comment names the vertices and faces of each body_N.
std::vector<uint8_t> write_ply(const MeshScene& scene, const std::string& heading);
