// The scene writer: the file's bytes, one body record at a time, into a save target.
#include "io/scene_writer.h"

#include <vector>

#include "io/scene_codec.h"
#include "scene/body_store.h"

namespace {

bool write_scene(SaveTarget& target, const FileOps& ops) {
    const BodyTable& table = scene_state.table;
    std::vector<uint8_t> bytes;
    encode_scene_header(table.body_count, bytes);
    if (!save_target_write(target, bytes.data(), bytes.size(), ops)) return false;
    for (int16_t i = 0; i < table.body_count; ++i) {
        bytes.clear();
        encode_body(table.bodies[i], bytes);
        if (!save_target_write(target, bytes.data(), bytes.size(), ops)) return false;
    }
    return true;
}

}  // namespace

int16_t save_scene_with(const char* name, const FileOps& ops) {
    SaveTarget target;
    if (!save_target_open(name, target)) return SAVE_CANNOT_CREATE;
    if (!write_scene(target, ops)) {
        save_target_abandon(target);
        return SAVE_WRITE_FAILED;
    }
    return save_target_commit(target, ops) ? SAVE_OK : SAVE_WRITE_FAILED;
}

int16_t save_scene(const char* name) { return save_scene_with(name, SYSTEM_FILE_OPS); }
