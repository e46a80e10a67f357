// The program's entry: start-up in its fixed order, then the main loop.
#pragma once

#include <cstdint>

// Runs the program. It never returns: it ends through program_exit (File, Exit, the
// fatal memory paths) or, in the headless player, when the script runs out.
[[noreturn]] void program_main();

void redraw_after_menu();
void dispatch_command(int16_t menu, int16_t item);
