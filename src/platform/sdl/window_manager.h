// The X display under the window: whether a window manager looks after the window's
// full-screen state, and what becomes of errors the display reports.
#pragma once

struct SDL_Window;

// On an X display: an error the server reports for one request (a window that went
// away while SDL still spoke of it, even as SDL closes the display) is written on
// standard error and the program goes on, rather than ending at once as Xlib would
// have it. A display that is lost for good calls display_lost (which keeps what must
// not be lost) before Xlib ends the program. Called before SDL starts, so that SDL
// keeps these handlers as the ones it goes back to when it closes the display.
void handle_display_errors(void (*display_lost)());

// False on an X display that no window manager runs on: nobody there acts on SDL's
// request to go full screen, so the window has to be moved and sized by hand. True on
// every other display.
bool window_manager_present(SDL_Window* window);
