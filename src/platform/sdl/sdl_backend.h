// The window backend: the program in an SDL window with the real keyboard and clock.
#pragma once

#include <functional>

#include "platform/sdl/sdl_video.h"

// Installs the window backend; the window itself opens, as set up, when the program
// enters graphics mode. after_start_up runs once, at the program's first keyboard
// wait or poll, when the start-up screen is drawn.
void sdl_backend_install(const WindowSetup& setup = {}, std::function<void()> after_start_up = {});
