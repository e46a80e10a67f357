// Welded bodies, and fans over holes.
#include "convert/printable.h"

#include "convert/point_weld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

// The face's corners through the weld with repeats one after the other counted once;
// fewer than three, or a corner that comes back, leave no face (count 0).
int welded_corners(const Face& face, const std::vector<uint32_t>& target, uint32_t out[4]) {
    int count = 0;
    for (int k = 0; k < face.corner_count; ++k) {
        const uint32_t c = target[static_cast<size_t>(face.corners[k])];
        if (count == 0 || out[count - 1] != c) out[count++] = c;
    }
    while (count > 1 && out[0] == out[count - 1]) --count;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (out[i] == out[j]) return 0;
        }
    }
    return count >= 3 ? count : 0;
}

Face make_face(const uint32_t* corners, int count, uint8_t color) {
    Face face{};
    face.corner_count = static_cast<int8_t>(count);
    for (int k = 0; k < count; ++k) face.corners[k] = static_cast<int16_t>(corners[k]);
    face.color = color;
    return face;
}

// The body with welded vertices, renumbered in order, and its faces through the weld.
void weld_body(MeshBody& body, PrintableReport& report) {
    const std::vector<uint32_t> target = weld_targets(body.vertices);
    const size_t before = body.vertices.size();
    const std::vector<uint32_t> number = keep_weld_targets(body.vertices, target);
    report.welded += static_cast<int64_t>(before - body.vertices.size());
    std::vector<Face> faces;
    for (const Face& face : body.faces) {
        uint32_t corners[4];
        const int count = welded_corners(face, target, corners);
        if (count == 0) {
            ++report.faces_dropped;
            continue;
        }
        for (int k = 0; k < count; ++k) corners[k] = number[corners[k]];
        faces.push_back(make_face(corners, count, face.color));
    }
    body.faces = std::move(faces);
}

uint32_t find(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

// Closes every hole with a fan: a boundary edge u -> v (no face has v -> u) gets the
// triangle (v, u, centre of its loop), which runs the edge the other way round.
void close_holes(MeshBody& body, PrintableReport& report) {
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> edges;  // directed edge -> colour of its face
    for (const Face& face : body.faces) {
        for (int k = 0; k < face.corner_count; ++k) {
            const auto u = static_cast<uint32_t>(face.corners[k]);
            const auto v = static_cast<uint32_t>(face.corners[(k + 1) % face.corner_count]);
            edges.emplace(std::make_pair(u, v), face.color);
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> boundary;
    std::vector<uint32_t> parent(body.vertices.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (const auto& [edge, color] : edges) {
        if (edges.count({edge.second, edge.first}) != 0) continue;
        boundary.push_back(edge);
        parent[find(parent, edge.first)] = find(parent, edge.second);
    }
    std::map<uint32_t, std::pair<Vertex, int>> sums;  // loop -> sum of corners, count
    for (const auto& [u, v] : boundary) {
        auto& [sum, n] = sums[find(parent, u)];
        const Vertex& p = body.vertices[u];
        sum = Vertex{sum.x + p.x, sum.y + p.y, sum.z + p.z};
        ++n;
    }
    std::map<uint32_t, uint32_t> centre_of;
    for (const auto& [loop, sum] : sums) {
        centre_of[loop] = static_cast<uint32_t>(body.vertices.size());
        const float n = static_cast<float>(sum.second);
        body.vertices.push_back(Vertex{sum.first.x / n, sum.first.y / n, sum.first.z / n});
        ++report.holes_closed;
    }
    for (const auto& [u, v] : boundary) {
        const uint32_t corners[3] = {v, u, centre_of[find(parent, u)]};
        body.faces.push_back(make_face(corners, 3, edges[{u, v}]));
    }
}

}  // namespace

PrintableReport make_printable(MeshScene& scene) {
    PrintableReport report;
    for (MeshBody& body : scene.bodies) {
        weld_body(body, report);
        if (!body.faces.empty()) close_holes(body, report);
    }
    return report;
}
