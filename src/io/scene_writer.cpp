// The scene writer: the file's bytes, encoded whole in memory, into a save target.
#include "io/scene_writer.h"

#include <vector>

#include "io/kept_scene.h"
#include "io/scene_codec.h"
#include "scene/body_store.h"

std::vector<uint8_t> encode_scene() {
    const BodyTable& table = scene_state.table;
    std::vector<uint8_t> bytes;
    encode_scene_header(table.body_count, bytes);
    for (int16_t i = 0; i < table.body_count; ++i) encode_body(table.bodies[i], bytes);
    return bytes;
}

// The whole file is made before the target is opened, since a target written in place
// has lost its old contents from the moment it is opened.
int16_t save_scene_with(const char* name, const FileOps& ops) {
    const std::vector<uint8_t> bytes = encode_scene();
    SaveTarget target;
    if (!save_target_open(name, target)) return SAVE_CANNOT_CREATE;
    if (!save_target_write(target, bytes.data(), bytes.size(), ops)) {
        save_target_abandon(target);
        return SAVE_WRITE_FAILED;
    }
    if (!save_target_commit(target, ops)) return SAVE_WRITE_FAILED;
    note_scene_in_file(bytes);
    return SAVE_OK;
}

int16_t save_scene(const char* name) { return save_scene_with(name, SYSTEM_FILE_OPS); }
