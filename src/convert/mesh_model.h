// The converter's two pictures of a mesh: a scene of bodies as the program keeps them,
// and the polygons of another tool's file before they are cut into bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/body_store.h"

// One body with the invariants of the body store: 1 to MAX_BODY_VERTICES vertices,
// 1 to MAX_BODY_FACES faces of 3 or 4 corners inside the body.
struct MeshBody {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};

struct MeshScene {
    std::vector<MeshBody> bodies;
};

// The colour a face gets when its file says nothing about colours.
inline constexpr uint8_t DEFAULT_FACE_COLOR = 7;

// One polygon of an imported file: corner_count indices into SourceMesh::corners from
// first_corner on, each an index into SourceMesh::vertices. The readers give every
// polygon at least three corners and check every index.
struct SourcePolygon {
    uint32_t first_corner;
    uint32_t corner_count;
    uint8_t color;
};

// An imported file as it was read. Its polygons fall into pieces (an OBJ object or
// group, an STL solid), each of which becomes one or more bodies of its own.
struct SourceMesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> corners;
    std::vector<SourcePolygon> polygons;
    std::vector<size_t> piece_starts;  // the first polygon of each piece after the first
};

// Closes the current piece: the polygons added from now on belong to a new one. Does
// nothing while the current piece is empty.
void start_piece(SourceMesh& mesh);
// Adds a polygon of the given corners; the caller has checked them.
void add_polygon(SourceMesh& mesh, const uint32_t* corners, size_t count, uint8_t color);

// The corners of face as the other formats get them, into corners; returns how many.
// Corners one after the other (also round the end) on the same point count once, so a
// quad with two corners on one point gives the triangle the program draws of it. A
// face left with fewer than three points, or with a point that comes back, has no
// area: the result is then 0 and the face is left out.
int face_outline(const MeshBody& body, const Face& face, int16_t corners[4]);

struct OutlineCounts {
    int64_t reduced = 0;   // faces written with fewer corners
    int64_t left_out = 0;  // faces without area
};
OutlineCounts count_outlines(const MeshBody& body);
OutlineCounts count_outlines(const MeshScene& scene);

// Fails, naming the first such vertex, when a body has a coordinate that is infinite or
// NaN: the program can hold one after repeated resizing, other tools' files cannot.
void require_finite(const MeshScene& scene, const std::string& name);

struct SceneTotals {
    int64_t bodies = 0, vertices = 0, faces = 0;
};
SceneTotals scene_totals(const MeshScene& scene);

// Joins each pair of triangles (a, b, c), (a, c, d) of one piece and one colour that
// follow one another back into the quad (a, b, c, d), as the converter's glTF writer
// splits quads; d must be none of a, b and c.
void join_split_quads(SourceMesh& mesh);
