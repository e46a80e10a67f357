// The Rotate, Model and Parameter menus.
#pragma once

#include <cstdint>

inline constexpr const char* MOVIE_MAKER_PROMPT = "  X,Y,Z,R - Rotate  ESC - Quit";
inline constexpr const char* PARALLEL_ITEM_TEXT = "Parallel Project.";
inline constexpr const char* PERSPECTIVE_ITEM_TEXT = "Perspective Proj.";

void rotate_command(int16_t item);
// Spins the scene until Esc; the caller sets the work area first.
void movie_maker();

void model_command(int16_t item);
void parameter_command(int16_t item);
// Shows the window with the nine current parameters until a key is pressed.
void show_parameters();
