// Joining the corners of a mesh that lie on the same point.
#pragma once

#include <cstdint>
#include <unordered_map>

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

// Makes the vertices of mesh one per point, in the order of their first occurrence,
// and renumbers the corners to them: a file with a vertex for every corner of every
// face (as several tools write them) then holds the mesh its faces describe.
void weld_equal_positions(SourceMesh& mesh);
