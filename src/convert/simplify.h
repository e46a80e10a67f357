// Fewer faces for a mesh too detailed for a scene, through meshoptimizer.
#pragma once

#include "convert/mesh_model.h"

// The mesh with each piece's surface simplified to about keep (0..1) of its triangles:
// meshoptimizer's edge collapses, led by the error they make in the shape, so that the
// outline is kept while flat and gently curved regions lose their faces first. The
// polygons come out as triangles; each takes the colour of a face of the original that
// met its first corner.
SourceMesh simplified(const SourceMesh& mesh, double keep);

// The number of triangles of the mesh's polygons as fans.
size_t triangle_count(const SourceMesh& mesh);
