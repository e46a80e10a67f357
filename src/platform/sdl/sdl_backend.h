// The window backend: the program in an SDL window with the real keyboard and clock.
#pragma once

#include <functional>

#include "platform/sdl/sdl_video.h"

// Installs the window backend; the window itself opens, as set up, when the program
// enters graphics mode. after_start_up runs once, at the program's first keyboard
// wait or poll, when the start-up screen is drawn. at_wait runs whenever the program
// waits for a key with none typed ahead, and again every quarter second while it waits;
// never at a poll, so that it holds up no frame of a moving picture.
// A signal that asks the program to end (platform/end_signals.h) ends it at its next
// wait or poll through ProgramExit.
void sdl_backend_install(const WindowSetup& setup = {}, std::function<void()> after_start_up = {},
                         std::function<void()> at_wait = {});
