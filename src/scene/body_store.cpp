// The table of bodies.
#include "scene/body_store.h"

SceneState scene_state;

void reset_scene_state() { scene_state = SceneState{}; }
