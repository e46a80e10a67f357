// The window backend: the program in an SDL window with the real keyboard and clock.
#pragma once

// Installs the window backend; the window itself opens when the program enters
// graphics mode.
void sdl_backend_install();
