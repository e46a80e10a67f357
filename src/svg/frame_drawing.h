// A rendered frame drawn again from the scene, as its operations.
#pragma once

#include <cstdint>
#include <vector>

#include "svg/display_list.h"

// Clears the work area and draws the scene's faces in the view's mode, in the order and
// with the styles of a render, through the graphics layer, so that the pixels are those
// of the render. Each operation drawn is appended to ops; body_of, when given, gets the
// body each one belongs to (-1 for the clearing bar). The depth list and the screen
// points of the bodies are read, never changed: the faces are where the last render
// projected them.
void draw_frame_again(std::vector<DrawOp>& ops, std::vector<int16_t>* body_of = nullptr);
