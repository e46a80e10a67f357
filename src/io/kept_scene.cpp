// The scene last kept in a file is remembered by a fingerprint of its file bytes, so that
// a scene turned and turned back, or saved elsewhere, compares as what it is.
#include "io/kept_scene.h"

#include <cstdint>
#include <vector>

#include "io/scene_codec.h"
#include "io/scene_writer.h"
#include "scene/body_store.h"

namespace {

// FNV-1a over the bytes the scene file would hold.
class Fingerprint {
public:
    void add(const std::vector<uint8_t>& bytes) {
        for (const uint8_t byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001b3ull;
        length_ += bytes.size();
    }
    bool operator==(const Fingerprint&) const = default;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
    uint64_t length_ = 0;
};

Fingerprint fingerprint_of_table() {
    Fingerprint print;
    print.add(encode_scene());
    return print;
}

Fingerprint empty_table() {
    Fingerprint print;
    std::vector<uint8_t> bytes;
    encode_scene_header(0, bytes);
    print.add(bytes);
    return print;
}

Fingerprint kept = empty_table();

}  // namespace

void note_scene_kept() { kept = fingerprint_of_table(); }

bool scene_changed_since_kept() {
    return scene_state.table.body_count > 0 && !(fingerprint_of_table() == kept);
}

void forget_kept_scene() { kept = empty_table(); }
