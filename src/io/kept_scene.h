// Whether the scene in memory is kept in a file, so that ending the program loses nothing.
#pragma once

// Notes that the table as it is now is in a file: it was just saved, or loaded into
// an empty table.
void note_scene_kept();
// True when the table holds bodies and differs from what was last noted (before any
// note, from the empty table).
bool scene_changed_since_kept();
// The empty table is what is kept: the program's state at start-up.
void forget_kept_scene();
