// A plain little record stream between the assimp child and the converter.
#include "convert/assimp_wire.h"

#include <cmath>
#include <cstring>

namespace {

// Copies the value's bytes as they lie in memory, so both ends must share type layout and byte
// order, and T must be trivially copyable.
template <typename T>
void put(std::vector<uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// An eight-byte count, then the items: two uint32_t values take 8 + 8 = 16 bytes.
template <typename T>
void put_all(std::vector<uint8_t>& out, const std::vector<T>& items) {
    put(out, static_cast<uint64_t>(items.size()));
    const auto* p = reinterpret_cast<const uint8_t*>(items.data());
    out.insert(out.end(), p, p + items.size() * sizeof(T));
}

// Reads in step with the put functions. at_ never passes the end, so the subtractions cannot wrap;
// the bytes must outlive the reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& value) {
        if (bytes_.size() - at_ < sizeof value) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    template <typename T>
    bool get_all(std::vector<T>& items) {
        uint64_t count = 0;
        // Dividing bounds the count before memory is taken: with 20 bytes left, at most 5 uint32_t
        // fit. It also keeps the later multiplication from overflowing.
        if (!get(count) || count > (bytes_.size() - at_) / sizeof(T)) return false;
        items.resize(count);
        // An empty vector's data may be null, which memcpy does not allow even for no bytes.
        if (count > 0) std::memcpy(items.data(), bytes_.data() + at_, count * sizeof(T));
        at_ += count * sizeof(T);
        return true;
    }
    bool get_text(std::string& text) {
        std::vector<char> chars;
        if (!get_all(chars)) return false;
        text.assign(chars.begin(), chars.end());
        return true;
    }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

bool sound(const SourceMesh& mesh) {
    for (const Vertex& v : mesh.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    }
    for (uint32_t corner : mesh.corners) {
        if (corner >= mesh.vertices.size()) return false;
    }
    for (const SourcePolygon& p : mesh.polygons) {
        // Subtracts instead of adding, which could overflow: with 10 corners and first_corner 8, a
        // count of 3 exceeds the 2 left.
        if (p.corner_count < 3 || p.first_corner > mesh.corners.size() ||
            p.corner_count > mesh.corners.size() - p.first_corner) {
            return false;
        }
    }
    size_t previous = 0;
    for (size_t start : mesh.piece_starts) {
        // The first piece starts at polygon 0 unlisted. With 10 polygons, 3 and 7 pass; 0, a
        // repeated 3 or 10 would mean an empty piece.
        if (start <= previous || start >= mesh.polygons.size()) return false;
        previous = start;
    }
    return true;
}

}  // namespace

// The order of the fields is the format; decode_assimp_result must read them in the same order.
std::vector<uint8_t> encode_assimp_result(const AssimpResult& result) {
    std::vector<uint8_t> out;
    put(out, static_cast<uint8_t>(result.ok ? 1 : 0));
    put_all(out, std::vector<char>(result.error.begin(), result.error.end()));
    put_all(out, std::vector<char>(result.note.begin(), result.note.end()));
    put_all(out, result.mesh.vertices);
    put_all(out, result.mesh.corners);
    put_all(out, result.mesh.polygons);
    put_all(out, result.mesh.piece_starts);
    return out;
}

// On false, result may be partly filled and is not to be used.
bool decode_assimp_result(const std::vector<uint8_t>& bytes, AssimpResult& result) {
    Reader in(bytes);
    uint8_t ok = 0;
    if (!in.get(ok) || ok > 1 || !in.get_text(result.error) || !in.get_text(result.note)) return false;
    if (!in.get_all(result.mesh.vertices) || !in.get_all(result.mesh.corners) || !in.get_all(result.mesh.polygons) ||
        !in.get_all(result.mesh.piece_starts) || !in.at_end()) {
        return false;
    }
    result.ok = ok == 1;
    return sound(result.mesh);
}
