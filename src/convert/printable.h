// Bodies made fit for a slicer: closed, without degenerate faces.
#pragma once

#include "convert/mesh_model.h"

struct PrintableReport {
    int64_t welded = 0;         // vertices joined to another
    int64_t faces_dropped = 0;  // faces left with fewer than three corners
    int64_t holes_closed = 0;
};

// For each body: vertices within the weld distance of one another (weld_targets)
// become the first of them; faces whose corners then repeat lose the
// repeats, and those left with fewer than three corners are dropped; each hole (a
// loop of edges that only one face has) is closed by a fan of triangles to a new
// vertex at the mean of its corners, wound as the faces around it. Every primitive of
// the program, the sphere with its two poles too, comes out a closed 2-manifold with
// outward normals.
PrintableReport make_printable(MeshScene& scene);
