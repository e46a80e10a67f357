// Bringing every subsystem back to its state before start-up.
#include "app/program_state.h"

#include <cstdlib>

#include "input/input_state.h"
#include "io/kept_scene.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

void reset_program_state(size_t heap_budget) {
    heap_reset(heap_budget);
    // The sphere colours come from rand(): every run starts the sequence afresh, as an
    // unseeded generator does when the program starts.
    std::srand(1);
    kbd_reset();
    screen_reset();
    reset_ui_state();
    reset_scene_state();
    reset_render_state();
    reset_input_state();
    reset_kept_scene_state();
}
