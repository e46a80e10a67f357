// Whether the scene in memory is in a file, so that ending the program loses nothing.
// The scene is known by a fingerprint of its file's bytes, so that a scene turned and
// turned back, or saved elsewhere, compares as what it is.
#pragma once

#include <cstdint>
#include <vector>

struct ScenePrint {
    uint64_t hash = 0;
    uint64_t length = 0;
    bool operator==(const ScenePrint&) const = default;
};

// The fingerprint of a scene file's bytes.
ScenePrint scene_print(const std::vector<uint8_t>& bytes);

struct KeptSceneState {
    // The table as it was last saved, or loaded into an empty table.
    ScenePrint in_file;
    // The table as the run's kept file holds it; the empty table when there is none.
    ScenePrint kept;
};

extern KeptSceneState kept_scene_state;

// Both prints are those of the empty table: the program's state at start-up.
void reset_kept_scene_state();
// The empty table is what is in a file, as at start-up.
void reset_in_file_print();
// The table whose file bytes these are is in a file: it was just saved, or loaded into
// an empty table.
void note_scene_in_file(const std::vector<uint8_t>& bytes);
