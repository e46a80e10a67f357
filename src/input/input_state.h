// What the 3D cursor and the number conversions remember between calls.
#pragma once

#include "scene/body_store.h"

// The number field of float_to_text: eight characters and the terminating NUL.
inline constexpr int NUMBER_FIELD_SIZE = 9;

struct InputState {
    // The one field that every float_to_text call fills. The point and the NUL are
    // set here once and never written again.
    char number_field[NUMBER_FIELD_SIZE] = {' ', ' ', ' ', ' ', '.', ' ', ' ', ' ', '\0'};
    void* cursor_image = nullptr;       // the arrow as a saved image, from the heap
    void* cursor_save_under = nullptr;  // the screen under the arrow while it is shown
    Vertex picked_point = {0.0f, 0.0f, 0.0f};  // the result of the last pick_point
};

extern InputState input_state;

// Forgets the cursor images without releasing them: it runs after the heap reset,
// which has already given every block back.
void reset_input_state();
