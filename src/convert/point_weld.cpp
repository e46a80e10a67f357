// A hash of exact 32-bit positions, and welding on a grid of cells as large as the weld
// distance.
#include "convert/point_weld.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Merges vertices that lie on or near the same spot, in two ways. For finished meshes,
// weld_targets sorts points into a grid of cells and names a representative for each vertex,
// keep_weld_targets drops the rest and numbers the survivors, and weld_close_points sends the
// corners through both tables. PointWelder serves readers that add points one by one, and merges
// on equal coordinate bits only. Both ways rely on bits_of to make the two zeros equal.
struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};
struct CellHash {
    size_t operator()(const Cell& c) const {
        return static_cast<size_t>(c.x * 0x9E3779B97F4A7C15ull ^ c.y * 0xBF58476D1CE4E5B9ull ^ c.z * 0x94D049BB133111EBull);
    }
};

// Without vertices, high - low is minus infinity and the result stays 0, so weld_targets falls
// back to exact matching. The subtraction is done in double to avoid rounding in float.
double largest_extent(const std::vector<Vertex>& vertices) {
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const Vertex& v : vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    }
    double extent = 0;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, double{high[a]} - low[a]);
    return extent;
}

// -0 and 0 compare equal but differ in their bits, so without this case they would land under
// different keys.
uint32_t bits_of(float value) { return value == 0.0f ? 0u : std::bit_cast<uint32_t>(value); }

int64_t cell_of(float value, double size) {
    // Without a usable size the bit pattern itself is the cell number, so only equal values share
    // a cell.
    if (!(size > 0)) return bits_of(value);
    const double c = std::floor(value / size);
    // The limits keep the cast in range and leave room for the neighbour steps of -1 and +1 in
    // weld_targets.
    return c < -9e18 ? INT64_MIN / 2 : c > 9e18 ? INT64_MAX / 2 : static_cast<int64_t>(c);
}

}  // namespace

std::vector<uint32_t> weld_targets(const std::vector<Vertex>& vertices, double fraction) {
    // At distance 0 the cells are the points themselves.
    const double distance = largest_extent(vertices) * fraction;
    // n encodes a neighbour as three base-3 digits, each less 1. 13 gives (0, 0, 0), the home
    // cell, which is enough at distance 0; otherwise all 27 cells are searched, as a point within
    // one cell size can lie across a border.
    const int first_cell = distance > 0 ? 0 : 13, end_cell = distance > 0 ? 27 : 14;
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> cells;
    std::vector<uint32_t> target(vertices.size());
    for (uint32_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        const Cell home{cell_of(v.x, distance), cell_of(v.y, distance), cell_of(v.z, distance)};
        target[i] = i;
        for (int n = first_cell; n < end_cell && target[i] == i; ++n) {
            const auto found = cells.find(Cell{home.x + n % 3 - 1, home.y + n / 3 % 3 - 1, home.z + n / 9 - 1});
            if (found == cells.end()) continue;
            for (const uint32_t other : found->second) {
                const Vertex& w = vertices[other];
                if (std::abs(double{w.x} - v.x) <= distance && std::abs(double{w.y} - v.y) <= distance &&
                    std::abs(double{w.z} - v.z) <= distance) {
                    target[i] = other;
                    break;
                }
            }
        }
        // Only unwelded vertices enter the grid, so a target is its own target and one lookup is
        // enough, with no chains to follow.
        if (target[i] == i) cells[home].push_back(i);
    }
    return target;
}


size_t PointWelder::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + k.y * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + k.z * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 32));
}

uint32_t PointWelder::vertex_at(const Vertex& v) {
    const Key key{bits_of(v.x), bits_of(v.y), bits_of(v.z)};
    // The size is taken before the push, so it is the index the new vertex will get. A known key
    // leaves both map and mesh unchanged.
    const auto [slot, added] = index_.try_emplace(key, static_cast<uint32_t>(mesh_.vertices.size()));
    if (added) mesh_.vertices.push_back(v);
    return slot->second;
}

std::vector<uint32_t> keep_weld_targets(std::vector<Vertex>& vertices, const std::vector<uint32_t>& target) {
    std::vector<uint32_t> number(target.size());
    std::vector<Vertex> kept;
    for (size_t i = 0; i < target.size(); ++i) {
        // Dropped vertices keep the number 0, which means nothing. Targets {0, 0, 2} give numbers
        // {0, 0, 1}, so corner 1 must go through target[1] to reach 0.
        if (target[i] != i) continue;
        number[i] = static_cast<uint32_t>(kept.size());
        kept.push_back(vertices[i]);
    }
    vertices = std::move(kept);
    return number;
}

void weld_close_points(SourceMesh& mesh, double fraction) {
    const std::vector<uint32_t> target = weld_targets(mesh.vertices, fraction);
    const std::vector<uint32_t> number = keep_weld_targets(mesh.vertices, target);
    for (uint32_t& corner : mesh.corners) corner = number[target[corner]];
}
