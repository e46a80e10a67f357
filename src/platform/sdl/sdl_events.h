// Events from the window: keys and typed text become key bytes, and the window's own
// keys (full screen, screenshot, GIF recording) and its close button are handled here.
#pragma once

#include <SDL.h>

enum class EventEffect {
    None,       // nothing for the program
    KeyQueued,  // at least one key byte is now in the keyboard queue
    Redraw,     // the window needs the picture again
};

// Handles one event. The close button ends the program the way File, Exit does: the
// window is closed and ProgramExit is thrown.
EventEffect handle_event(const SDL_Event& event);
