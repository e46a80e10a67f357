// Bringing every subsystem back to its state before start-up.
#include "app/program_state.h"

#include "input/input_state.h"
#include "io/kept_scene.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "scene/random_draw.h"
#include "ui/ui_state.h"

void reset_program_state(size_t heap_budget) {
    heap_reset(heap_budget);
    // Every run draws the same sphere colours, as the program does when it starts.
    random_reset();
    kbd_reset();
    screen_reset();
    reset_ui_state();
    reset_scene_state();
    reset_render_state();
    reset_input_state();
    reset_kept_scene_state();
}
