// Joining the corners of a mesh that lie on the same point.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "convert/mesh_model.h"

// Gives one vertex of mesh for each point: the first added at it, with -0 equal to 0.
class PointWelder {
public:
    explicit PointWelder(SourceMesh& mesh) : mesh_(mesh) {}
    uint32_t vertex_at(const Vertex& v);

private:
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    SourceMesh& mesh_;
    std::unordered_map<Key, uint32_t, KeyHash> index_;
};

// The weld distance, as a fraction of the largest extent of the points welded: well
// above the rounding of the points the generators put on one spot (the sphere's north
// pole), well below the distance of any two points a mesh means to keep apart (the
// sphere's south pole ring, 0.001 of its radius across, has its points at least 3.5e-6
// of the radius apart at the largest segment count).
inline constexpr double WELD_FRACTION = 1e-6;

// For each vertex, the first vertex before it within fraction of the points' largest
// extent in each coordinate, or itself: the points of a spot go to the first of them.
// With fraction 0 only the same points (-0 equal to 0) are one.
std::vector<uint32_t> weld_targets(const std::vector<Vertex>& vertices, double fraction = WELD_FRACTION);
// Keeps the vertices that are their own weld target, in order, and gives each vertex's
// new number (meaningful for those kept: a corner c becomes number[target[c]]).
std::vector<uint32_t> keep_weld_targets(std::vector<Vertex>& vertices, const std::vector<uint32_t>& target);

// Makes the vertices of mesh one per spot (weld_targets), in the order of their first
// occurrence, and renumbers the corners to them: a file with a vertex for every corner
// of every face (as several tools write them), or with points a rounding apart, then
// holds the mesh its faces describe.
void weld_close_points(SourceMesh& mesh, double fraction = WELD_FRACTION);
