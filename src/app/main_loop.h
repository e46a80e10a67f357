// The program's entry: start-up in its fixed order, then the main loop.
#pragma once

#include <cstdint>

// Runs the program. It never returns: it ends through program_exit (File, Exit, the
// fatal memory paths) or, in the headless player, when the script runs out.
[[noreturn]] void program_main();

// Shows the scene spinning in Movie Maker on the whole screen, framed in the background,
// when there are bodies, and then redraws the title and menu bars: the step after Esc on
// the menu bar.
void spin_scene_full_screen();
// Runs item of menu, as the menu loop hands it on.
void dispatch_command(int16_t menu, int16_t item);
