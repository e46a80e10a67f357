// A hash of exact 32-bit positions.
#include "convert/point_weld.h"

#include <bit>

namespace {

uint32_t bits_of(float value) { return value == 0.0f ? 0u : std::bit_cast<uint32_t>(value); }

}  // namespace

size_t PointWelder::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 32));
}

uint32_t PointWelder::vertex_at(const Vertex& v) {
    const Key key{bits_of(v.x), bits_of(v.y), bits_of(v.z)};
    const auto [slot, added] = index_.try_emplace(key, static_cast<uint32_t>(mesh_.vertices.size()));
    if (added) mesh_.vertices.push_back(v);
    return slot->second;
}

void weld_equal_positions(SourceMesh& mesh) {
    const std::vector<Vertex> vertices = std::move(mesh.vertices);
    mesh.vertices.clear();
    std::vector<uint32_t> renumbered(vertices.size());
    PointWelder welder(mesh);
    for (size_t i = 0; i < vertices.size(); ++i) renumbered[i] = welder.vertex_at(vertices[i]);
    for (uint32_t& corner : mesh.corners) corner = renumbered[corner];
}
