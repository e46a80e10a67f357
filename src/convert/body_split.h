// Cutting an imported mesh into bodies the program can hold.
#pragma once

#include <cstdint>
#include <string>

#include "convert/mesh_model.h"

struct SplitReport {
    int64_t degenerate_faces = 0;  // polygons, or fan triangles, dropped for repeated corners
    size_t bodies_needed = 0;      // when there were more than MAX_BODIES
};

// The bodies of mesh, in the order of its polygons:
// - a polygon of more than four corners becomes a fan of triangles from its first corner;
//   corners repeated one after the other count once, and a face that is left with fewer
//   than three corners, or that still repeats one, is dropped and counted;
// - a piece that fits into one body is one body; the connected parts of a larger one
//   (faces joined through shared vertices) become bodies of their own, each cut into
//   several where it has too many vertices or faces; where
//   that would give more than MAX_BODIES bodies, the parts are packed together instead,
//   in order, a part staying whole wherever it fits into one body and keeping its own
//   copy of a vertex that another part in the same body uses, so that the bodies split
//   back into the same parts when read again;
// - a body holds the vertices its faces use, in the order of the mesh's vertices.
// Fails (named after the file) when no face is left or more than MAX_BODIES bodies are
// needed all the same, saying by how much and that --simplify makes it fit.
MeshScene split_into_bodies(const SourceMesh& mesh, const std::string& name, SplitReport& report);
