// Faces of three or four distinct corners, connected parts, and bodies within the size
// limits of the body store.
#include "convert/body_split.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "convert/convert_error.h"

namespace {

// A face on its way into a body: corners are indices into the mesh's vertices.
struct Cell {
    uint32_t corners[4];
    uint8_t count;
    uint8_t color;
    uint32_t piece;
};

bool repeats_a_corner(const uint32_t* corners, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (corners[i] == corners[j]) return true;
        }
    }
    return false;
}

void push_cell(const uint32_t* corners, size_t count, uint8_t color, uint32_t piece, std::vector<Cell>& cells,
               SplitReport& report) {
    if (repeats_a_corner(corners, count)) {
        ++report.degenerate_faces;
        return;
    }
    Cell cell{{0, 0, 0, 0}, static_cast<uint8_t>(count), color, piece};
    std::copy(corners, corners + count, cell.corners);
    cells.push_back(cell);
}

// The corners of a polygon with runs of one corner (also round the end) counted once.
void collapse_runs(const uint32_t* corners, size_t count, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < count; ++i) {
        if (out.empty() || out.back() != corners[i]) out.push_back(corners[i]);
    }
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
}

void add_cells_of(const SourceMesh& mesh, const SourcePolygon& polygon, uint32_t piece, std::vector<Cell>& cells,
                  std::vector<uint32_t>& scratch, SplitReport& report) {
    collapse_runs(mesh.corners.data() + polygon.first_corner, polygon.corner_count, scratch);
    if (scratch.size() < 3) {
        ++report.degenerate_faces;
    } else if (scratch.size() <= 4) {
        push_cell(scratch.data(), scratch.size(), polygon.color, piece, cells, report);
    } else {
        for (size_t i = 1; i + 1 < scratch.size(); ++i) {
            const uint32_t triangle[3] = {scratch[0], scratch[i], scratch[i + 1]};
            push_cell(triangle, 3, polygon.color, piece, cells, report);
        }
    }
}

std::vector<Cell> make_cells(const SourceMesh& mesh, SplitReport& report) {
    std::vector<Cell> cells;
    cells.reserve(mesh.polygons.size());
    std::vector<uint32_t> scratch;
    uint32_t piece = 0;
    for (size_t i = 0; i < mesh.polygons.size(); ++i) {
        while (piece < mesh.piece_starts.size() && mesh.piece_starts[piece] <= i) ++piece;
        add_cells_of(mesh, mesh.polygons[i], piece, cells, scratch, report);
    }
    return cells;
}

// Union-find over the vertices, with path halving. Sets are made for one piece at a
// time: a piece's vertices are put back on their own before the next piece's, so that
// a vertex two pieces share does not join the parts of the second.
class VertexSets {
public:
    explicit VertexSets(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0u); }
    uint32_t find(uint32_t v) {
        while (parent_[v] != v) {
            parent_[v] = parent_[parent_[v]];
            v = parent_[v];
        }
        return v;
    }
    void join(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }
    void separate(uint32_t v) { parent_[v] = v; }

private:
    std::vector<uint32_t> parent_;
};

// A connected part of one piece: its cells in mesh order, and how many vertices it has.
struct Part {
    std::vector<uint32_t> cells;
    int64_t vertex_count = 0;
};

// Whether the cells first to end - 1 fit into one body, with the vertices they use.
bool fits_one_body(const std::vector<Cell>& cells, size_t first, size_t end, std::vector<uint32_t>& seen) {
    if (end - first > static_cast<size_t>(MAX_BODY_FACES)) return false;
    int64_t vertices = 0;
    const auto mark = static_cast<uint32_t>(first + 1);
    for (size_t i = first; i < end; ++i) {
        for (int k = 0; k < cells[i].count; ++k) {
            uint32_t& seen_by = seen[cells[i].corners[k]];
            if (seen_by != mark) {
                seen_by = mark;
                ++vertices;
            }
        }
    }
    return vertices <= MAX_BODY_VERTICES;
}

// The parts of the cells first to end - 1, all of one piece, in the order of their
// first cells: the whole piece where it fits into one body, its connected parts where
// it does not.
void add_parts_of_piece(const std::vector<Cell>& cells, size_t first, size_t end, VertexSets& sets,
                        std::vector<uint32_t>& seen, std::vector<Part>& parts) {
    if (fits_one_body(cells, first, end, seen)) {
        Part& whole = parts.emplace_back();
        for (size_t i = first; i < end; ++i) whole.cells.push_back(static_cast<uint32_t>(i));
        return;
    }
    for (size_t i = first; i < end; ++i) {
        for (int k = 1; k < cells[i].count; ++k) sets.join(cells[i].corners[0], cells[i].corners[k]);
    }
    std::unordered_map<uint32_t, size_t> part_of;
    for (size_t i = first; i < end; ++i) {
        const auto [slot, added] = part_of.try_emplace(sets.find(cells[i].corners[0]), parts.size());
        if (added) parts.emplace_back();
        parts[slot->second].cells.push_back(static_cast<uint32_t>(i));
    }
    for (size_t i = first; i < end; ++i) {
        for (int k = 0; k < cells[i].count; ++k) sets.separate(cells[i].corners[k]);
    }
}

std::vector<Part> find_parts(const std::vector<Cell>& cells, size_t vertex_count) {
    VertexSets sets(vertex_count);
    std::vector<Part> parts;
    std::vector<uint32_t> seen(vertex_count, 0);
    for (size_t first = 0; first < cells.size();) {
        size_t end = first;
        while (end < cells.size() && cells[end].piece == cells[first].piece) ++end;
        add_parts_of_piece(cells, first, end, sets, seen, parts);
        first = end;
    }
    std::fill(seen.begin(), seen.end(), 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        for (uint32_t c : parts[p].cells) {
            for (int k = 0; k < cells[c].count; ++k) {
                uint32_t& mark = seen[cells[c].corners[k]];
                if (mark != p + 1) {
                    mark = static_cast<uint32_t>(p + 1);
                    ++parts[p].vertex_count;
                }
            }
        }
    }
    return parts;
}

// Fills bodies one after the other, each up to the limits of the body store. Parts that
// share a body never share a vertex there: a vertex that two parts use (from different
// pieces) is held once for each, so that the body splits back into the same parts when
// it is read again.
class BodyPacker {
public:
    explicit BodyPacker(const std::vector<Vertex>& vertices, MeshScene& out)
        : vertices_(vertices), claimed_(vertices.size(), 0), out_(out) {}

    bool has_room(int64_t vertex_count, int64_t face_count) const {
        return static_cast<int64_t>(used_.size()) + vertex_count <= MAX_BODY_VERTICES &&
               static_cast<int64_t>(faces_.size()) + face_count <= MAX_BODY_FACES;
    }

    // The cells added from now on belong to the next part.
    void begin_part() { ++part_; }

    void add(const Cell& cell) {
        int64_t fresh = 0;
        for (int i = 0; i < cell.count; ++i) fresh += claimed_[cell.corners[i]] == part_ ? 0 : 1;
        if (!has_room(fresh, 1)) flush();
        for (int i = 0; i < cell.count; ++i) {
            uint32_t& owner = claimed_[cell.corners[i]];
            if (owner != part_) {
                owner = part_;
                used_.push_back(Use{cell.corners[i], part_});
            }
        }
        faces_.push_back(Placed{cell, part_});
    }

    // Ends the body being filled, if it has any face.
    void flush() {
        if (faces_.empty()) return;
        MeshBody& body = out_.bodies.emplace_back();
        std::sort(used_.begin(), used_.end());
        body.vertices.reserve(used_.size());
        for (const Use& use : used_) body.vertices.push_back(vertices_[use.vertex]);
        body.faces.reserve(faces_.size());
        for (const Placed& placed : faces_) body.faces.push_back(local_face(placed));
        for (const Use& use : used_) claimed_[use.vertex] = 0;
        used_.clear();
        faces_.clear();
    }

    size_t bodies_begun() const { return out_.bodies.size() + (faces_.empty() ? 0 : 1); }

private:
    // One vertex of the body: a vertex of the mesh as one part uses it.
    struct Use {
        uint32_t vertex;
        uint32_t part;
        auto operator<=>(const Use&) const = default;
    };
    struct Placed {
        Cell cell;
        uint32_t part;
    };

    // The face with its corners numbered within the body, whose uses are sorted.
    Face local_face(const Placed& placed) const {
        Face face{};
        face.corner_count = static_cast<int8_t>(placed.cell.count);
        for (int i = 0; i < placed.cell.count; ++i) {
            const Use use{placed.cell.corners[i], placed.part};
            const auto at = std::lower_bound(used_.begin(), used_.end(), use);
            face.corners[i] = static_cast<int16_t>(at - used_.begin());
        }
        face.color = placed.cell.color;
        return face;
    }

    const std::vector<Vertex>& vertices_;
    std::vector<uint32_t> claimed_;  // while filling: the part that holds the vertex, 0 for none
    std::vector<Use> used_;
    std::vector<Placed> faces_;
    uint32_t part_ = 0;
    MeshScene& out_;
};

// One body per part (cut where a part is too large), or, with pack, parts put together.
// Without pack it gives up as soon as more than MAX_BODIES bodies are begun.
bool fill_bodies(const std::vector<Cell>& cells, const std::vector<Part>& parts, bool pack, const SourceMesh& mesh,
                 MeshScene& out) {
    BodyPacker packer(mesh.vertices, out);
    for (const Part& part : parts) {
        const auto faces = static_cast<int64_t>(part.cells.size());
        const bool fits_alone = part.vertex_count <= MAX_BODY_VERTICES && faces <= MAX_BODY_FACES;
        if (!pack || (fits_alone && !packer.has_room(part.vertex_count, faces))) packer.flush();
        packer.begin_part();
        for (uint32_t c : part.cells) packer.add(cells[c]);
        if (!pack && packer.bodies_begun() > static_cast<size_t>(MAX_BODIES)) return false;
    }
    packer.flush();
    return out.bodies.size() <= static_cast<size_t>(MAX_BODIES);
}

}  // namespace

MeshScene split_into_bodies(const SourceMesh& mesh, const std::string& name, SplitReport& report) {
    const std::vector<Cell> cells = make_cells(mesh, report);
    if (cells.empty()) {
        const std::string what = mesh.polygons.empty() ? "no faces to convert"
                                                       : "no faces to convert: every face repeats a corner";
        fail_file(name, what, ConvertFault::NoFaces);
    }
    const std::vector<Part> parts = find_parts(cells, mesh.vertices.size());
    MeshScene scene;
    if (fill_bodies(cells, parts, false, mesh, scene)) return scene;
    scene.bodies.clear();
    if (fill_bodies(cells, parts, true, mesh, scene)) return scene;
    report.bodies_needed = scene.bodies.size();
    const size_t over = (report.bodies_needed * 100 + MAX_BODIES - 1) / MAX_BODIES - 100;
    fail_file(name,
              "the mesh needs " + std::to_string(scene.bodies.size()) + " bodies of at most " +
                  std::to_string(MAX_BODY_VERTICES) + " vertices and " + std::to_string(MAX_BODY_FACES) +
                  " faces, and a scene holds " + std::to_string(MAX_BODIES) + ": " + std::to_string(over) +
                  "% too many (--simplify reduces the mesh to fit)",
              ConvertFault::TooManyBodies);
}
