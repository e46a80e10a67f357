// The scene of a program that ends with changes nobody saved, kept for the next start.
#pragma once

#include <string>

// $XDG_STATE_HOME/kestrovarinda/unsaved.3d, or ~/.local/state/kestrovarinda/unsaved.3d
// when XDG_STATE_HOME is not an absolute path; empty when HOME is not set either.
std::string unsaved_scene_path();

// When the scene changed since it was last saved or loaded into an empty table, writes
// it (atomically) to unsaved_scene_path(), keeping a file already there as
// unsaved-previous.3d, and says on standard error where it is and how to open it, or
// why it could not be written. Does nothing for an unchanged or empty scene.
void keep_unsaved_scene();
