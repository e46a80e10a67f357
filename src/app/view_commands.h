// The Rotate, Model and Parameter menus.
#pragma once

#include <cstdint>

void rotate_command(int16_t item);
void model_command(int16_t item);
void parameter_command(int16_t item);
// Spins the scene until Esc; the caller sets the work area first.
void movie_maker();
