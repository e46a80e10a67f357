// The program's entry: start-up in its fixed order, then the main loop.
#pragma once

#include <cstdint>

// The start-up in its fixed order, on a freshly reset program: the screen in graphics
// mode, the work area on the whole screen, the cursor, the colours, the title and menu
// bars and the default view. The programs, tests and benchmarks all start so; tests
// and benchmarks without the cursor, whose images and heap blocks they leave out.
enum class WithCursor : bool { No, Yes };
void start_program(WithCursor cursor);

// Runs the program. It never returns: it ends through program_exit (File, Exit, the
// fatal memory paths) or, in the headless player, when the script runs out.
[[noreturn]] void program_main();

// Shows the scene spinning in Movie Maker on the whole screen, framed in the background,
// when there are bodies, and then redraws the title and menu bars: the step after Esc on
// the menu bar.
void spin_scene_full_screen();
// Runs item of menu, as the menu loop hands it on.
void dispatch_command(int16_t menu, int16_t item);
