// Whether a window manager looks after the window's full-screen state.
#pragma once

struct SDL_Window;

// False on an X display that no window manager runs on: nobody there acts on SDL's
// request to go full screen, so the window has to be moved and sized by hand. True on
// every other display.
bool window_manager_present(SDL_Window* window);
