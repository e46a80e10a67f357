// Simplifying piece by piece, each with its own compact vertex buffer.
#include "convert/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

namespace {

// How far meshoptimizer may move the surface, as a fraction of the piece's size: enough
// to reach the target on real models, little enough to keep their outline.
constexpr float SIMPLIFY_ERROR = 0.02f;

struct PieceMesh {
    std::vector<float> positions;   // x, y, z of each vertex of the piece
    std::vector<uint32_t> indices;  // triangles, into positions
    std::vector<uint32_t> original;  // the mesh's vertex of each piece vertex
    std::vector<uint8_t> color;      // a colour of a face at each piece vertex
};

PieceMesh piece_mesh(const SourceMesh& mesh, size_t first, size_t end, std::vector<uint32_t>& local) {
    PieceMesh piece;
    const auto local_of = [&](uint32_t v, uint8_t color) {
        if (local[v] == UINT32_MAX) {
            local[v] = static_cast<uint32_t>(piece.original.size());
            piece.original.push_back(v);
            piece.color.push_back(color);
            piece.positions.insert(piece.positions.end(), {mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z});
        }
        return local[v];
    };
    for (size_t p = first; p < end; ++p) {
        const SourcePolygon& polygon = mesh.polygons[p];
        const uint32_t* corners = mesh.corners.data() + polygon.first_corner;
        for (uint32_t k = 1; k + 1 < polygon.corner_count; ++k) {
            for (const uint32_t c : {corners[0], corners[k], corners[k + 1]}) {
                piece.indices.push_back(local_of(c, polygon.color));
            }
        }
    }
    for (const uint32_t v : piece.original) local[v] = UINT32_MAX;
    return piece;
}

void add_simplified(const PieceMesh& piece, double keep, SourceMesh& out) {
    const size_t triangles = piece.indices.size() / 3;
    const size_t target = std::max<size_t>(1, static_cast<size_t>(std::floor(static_cast<double>(triangles) * keep)));
    std::vector<uint32_t> kept(piece.indices.size());
    const size_t count = meshopt_simplify(kept.data(), piece.indices.data(), piece.indices.size(),
                                          piece.positions.data(), piece.original.size(), 3 * sizeof(float),
                                          target * 3, SIMPLIFY_ERROR, 0, nullptr);
    start_piece(out);
    for (size_t i = 0; i + 2 < count; i += 3) {
        const uint32_t corners[3] = {piece.original[kept[i]], piece.original[kept[i + 1]], piece.original[kept[i + 2]]};
        add_polygon(out, corners, 3, piece.color[kept[i]]);
    }
}

}  // namespace

SourceMesh simplified(const SourceMesh& mesh, double keep) {
    SourceMesh out;
    out.vertices = mesh.vertices;
    std::vector<uint32_t> local(mesh.vertices.size(), UINT32_MAX);
    std::vector<size_t> starts = mesh.piece_starts;
    starts.insert(starts.begin(), 0);
    starts.push_back(mesh.polygons.size());
    for (size_t p = 0; p + 1 < starts.size(); ++p) {
        add_simplified(piece_mesh(mesh, starts[p], starts[p + 1], local), keep, out);
    }
    return out;
}

size_t triangle_count(const SourceMesh& mesh) {
    size_t count = 0;
    for (const SourcePolygon& polygon : mesh.polygons) count += polygon.corner_count - 2;
    return count;
}
