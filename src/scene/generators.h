// The five primitive generators of the Object menu. Each allocates a body with
// body_alloc, fills its vertices and faces and returns it; on failure (the message
// has been shown) the body's vertex_count and face_count are 0 and its array
// pointers are not to be used. The corners of every face run so that
// (corner 1 - corner 0) x (corner 2 - corner 0) points out of the solid.
#pragma once

#include <cstdint>

#include "scene/body_store.h"

// An axis-aligned cube of edge size centred on location: 8 vertices, 6 faces.
Body make_cube(const Vertex& location, float size);
// A tetrahedron with its base towards -z and its apex on +z, centroid on location:
// 4 vertices, 4 faces.
Body make_tetrahedron(const Vertex& location, float size);
// A latitude-longitude sphere of bands + 1 rings of segments vertices from the south
// pole (-z) to the north pole: segments x (bands + 1) vertices, segments x bands
// faces in two random colours. It takes its two colours from random_draw() before
// anything else, even when the body cannot be made. The Object menu passes bands >= 2 and
// segments >= 3.
Body make_sphere(const Vertex& centre, float radius, int16_t bands, int16_t segments);
// A torus around the z axis through centre: tube_segments x torus_segments vertices
// and faces. The Object menu passes tube_segments >= 4 and torus_segments >= 6.
Body make_torus(const Vertex& centre, float torus_radius, float tube_radius, int16_t tube_segments,
                int16_t torus_segments);
// A closed prism of segments sides, its axis parallel to z through centre, reaching
// half_height below and above it: 2 segments + 2 vertices, 3 segments faces.
Body make_cylinder(const Vertex& centre, float radius, float half_height, int16_t segments);
