// The fingerprints of the scene as it is in files.
#include "io/kept_scene.h"

#include "io/scene_codec.h"

KeptSceneState kept_scene_state;

// FNV-1a over the bytes the scene file holds, and their number.
ScenePrint scene_print(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return ScenePrint{hash, bytes.size()};
}

void reset_in_file_print() {
    std::vector<uint8_t> empty;
    encode_scene_header(0, empty);
    kept_scene_state.in_file = scene_print(empty);
}

void reset_kept_scene_state() {
    reset_in_file_print();
    kept_scene_state.kept = kept_scene_state.in_file;
}

void note_scene_in_file(const std::vector<uint8_t>& bytes) { kept_scene_state.in_file = scene_print(bytes); }
