// Pieces, polygons, outlines and the totals of the converter's meshes.
#include "convert/mesh_model.h"

#include <cmath>

#include "convert/convert_error.h"

// The first piece is implied and starts at 0, so piece_starts holds only later starts, strictly
// ascending. Calls made with 0, 3, 3 and 5 polygons read leave {3, 5}; the last entry may equal
// the polygon count when nothing follows it.
void start_piece(SourceMesh& mesh) {
    const size_t start = mesh.polygons.size();
    const size_t current = mesh.piece_starts.empty() ? 0 : mesh.piece_starts.back();
    if (start > current) mesh.piece_starts.push_back(start);
}

// The polygon keeps an offset into the shared corner list, not a pointer, so it stays valid when
// the list grows. corners must not point into mesh.corners itself, since the insert may move that
// storage.
void add_polygon(SourceMesh& mesh, const uint32_t* corners, size_t count, uint8_t color) {
    const auto first = static_cast<uint32_t>(mesh.corners.size());
    mesh.corners.insert(mesh.corners.end(), corners, corners + count);
    mesh.polygons.push_back(SourcePolygon{first, static_cast<uint32_t>(count), color});
}

namespace {

// Compares coordinates, not indices: two vertices of a body on one spot match, 0 and -0 match, and
// a NaN matches nothing, not even itself.
bool same_point(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

int face_outline(const MeshBody& body, const Face& face, int16_t corners[4]) {
    int count = 0;
    for (int k = 0; k < face.corner_count; ++k) {
        const int16_t corner = face.corners[k];
        // The comparison is with the last corner kept, not the last one seen, so a run of three
        // equal points also shrinks to one.
        if (count > 0 && same_point(body.vertices[static_cast<size_t>(corners[count - 1])],
                                    body.vertices[static_cast<size_t>(corner)])) {
            continue;
        }
        corners[count++] = corner;
    }
    // Closes the ring: for points A, B, C, A the loop above keeps four corners, and the last goes
    // here because it repeats the first.
    while (count > 1 && same_point(body.vertices[static_cast<size_t>(corners[0])],
                                   body.vertices[static_cast<size_t>(corners[count - 1])])) {
        --count;
    }
    // On a result of 0 the array may already hold some corners, so callers must go by the count
    // alone.
    if (count < 3) return 0;
    // Neighbours differ by now, so only opposite corners of a quad can still match, as in A, B, A,
    // C, which folds back on itself.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const Vertex& a = body.vertices[static_cast<size_t>(corners[i])];
            if (same_point(a, body.vertices[static_cast<size_t>(corners[j])])) return 0;
        }
    }
    return count;
}

OutlineCounts count_outlines(const MeshBody& body) {
    OutlineCounts counts;
    int16_t corners[4];
    for (const Face& face : body.faces) {
        const int count = face_outline(body, face, corners);
        // A triangle is never counted as reduced: losing one corner leaves two, which face_outline
        // turns into 0. Only a quad that becomes a triangle is.
        if (count == 0) {
            ++counts.left_out;
        } else if (count < face.corner_count) {
            ++counts.reduced;
        }
    }
    return counts;
}

OutlineCounts count_outlines(const MeshScene& scene) {
    OutlineCounts counts;
    for (const MeshBody& body : scene.bodies) {
        const OutlineCounts one = count_outlines(body);
        counts.reduced += one.reduced;
        counts.left_out += one.left_out;
    }
    return counts;
}

void require_finite(const MeshScene& scene, const std::string& name) {
    for (size_t b = 0; b < scene.bodies.size(); ++b) {
        const std::vector<Vertex>& vertices = scene.bodies[b].vertices;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) continue;
            fail_file(name, "body " + std::to_string(b) + ", vertex " + std::to_string(i) +
                                " has a coordinate that is not a finite number",
                      ConvertFault::Unwritable);
        }
    }
}

SceneTotals scene_totals(const MeshScene& scene) {
    SceneTotals totals;
    totals.bodies = static_cast<int64_t>(scene.bodies.size());
    for (const MeshBody& body : scene.bodies) {
        totals.vertices += static_cast<int64_t>(body.vertices.size());
        totals.faces += static_cast<int64_t>(body.faces.size());
    }
    return totals;
}

namespace {

// Matches vertex indices in their exact places: (5, 6, 7) and (5, 7, 8) fit, but the same second
// triangle written as (7, 8, 5) does not.
bool is_second_half(const SourceMesh& mesh, const SourcePolygon& first, const SourcePolygon& second) {
    if (first.corner_count != 3 || second.corner_count != 3 || first.color != second.color) return false;
    const uint32_t* a = mesh.corners.data() + first.first_corner;
    const uint32_t* b = mesh.corners.data() + second.first_corner;
    return b[0] == a[0] && b[1] == a[2] && b[2] != a[0] && b[2] != a[1] && b[2] != a[2];
}

}  // namespace

void join_split_quads(SourceMesh& mesh) {
    std::vector<SourcePolygon> polygons;
    std::vector<size_t> starts;
    size_t piece = 0;
    for (size_t i = 0; i < mesh.polygons.size(); ++i) {
        const bool piece_begins = piece < mesh.piece_starts.size() && mesh.piece_starts[piece] == i;
        if (piece_begins) {
            starts.push_back(polygons.size());
            ++piece;
        }
        // piece has already moved past a start at i, so its entry is the next start; a pair is
        // never joined across it.
        const bool next_in_piece = piece >= mesh.piece_starts.size() || mesh.piece_starts[piece] != i + 1;
        if (i + 1 < mesh.polygons.size() && next_in_piece &&
            is_second_half(mesh, mesh.polygons[i], mesh.polygons[i + 1])) {
            SourcePolygon quad = mesh.polygons[i];
            const uint32_t* a = mesh.corners.data() + quad.first_corner;
            // Copied out before the insert below, which may reallocate mesh.corners and leave a
            // dangling. The two triangles' old corners stay in the list, no longer referred to.
            const uint32_t corners[4] = {a[0], a[1], a[2], mesh.corners[mesh.polygons[i + 1].first_corner + 2]};
            quad.first_corner = static_cast<uint32_t>(mesh.corners.size());
            quad.corner_count = 4;
            mesh.corners.insert(mesh.corners.end(), corners, corners + 4);
            polygons.push_back(quad);
            // Skips the second half, so no triangle is used twice: a fan of four triangles round a
            // becomes (a, b, c, d) and (a, d, e, f).
            ++i;
            continue;
        }
        polygons.push_back(mesh.polygons[i]);
    }
    mesh.polygons = std::move(polygons);
    // Starts were renumbered to the joined list: if polygons 0 and 1 became one quad, a piece that
    // began at 2 now begins at 1.
    mesh.piece_starts = std::move(starts);
}
