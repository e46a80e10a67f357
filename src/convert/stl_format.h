// STL files: binary triangles with facet normals and 15-bit colours on export; binary
// and ASCII files on import, their corners joined where they lie on the same point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/mesh_model.h"

inline constexpr size_t STL_HEADER_BYTES = 80;
inline constexpr size_t STL_TRIANGLE_BYTES = 50;

// The triangles of an STL file. A file is binary when its size is that of the triangle
// count in its header, or when it does not begin with "solid", or holds a NUL byte;
// otherwise it is ASCII, where each solid starts a piece. Corners at the same point
// (with -0 equal to 0) become one vertex. A facet's colour comes from its attribute
// word: red in the high five bits with bit 15 set (VisCAM), or, when the header holds
// "COLOR=", red in the low five bits with bit 15 clear and the header's colour
// otherwise (Materialise); every other facet, and every ASCII one, gets
// DEFAULT_FACE_COLOR. Facet normals are checked as numbers and then passed over: the
// order of the corners tells the outside. Fails on a size that does not fit the
// count, a coordinate that is not a finite number, a loop of fewer than three vertices
// or any other break of the ASCII form.
SourceMesh read_stl(const std::vector<uint8_t>& bytes, const std::string& name);

// A binary STL file: heading as the header (it must not begin with "solid"), each
// face's outline (face_outline) as a triangle or, for four corners, as the triangles
// (0, 1, 2) and (0, 2, 3), with the unit normal of its winding and the VisCAM colour of
// its face's palette colour.
std::vector<uint8_t> write_stl(const MeshScene& scene, const std::string& heading);
// The number of triangles write_stl writes.
size_t stl_triangle_count(const MeshScene& scene);
