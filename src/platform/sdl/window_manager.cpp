// A window manager on X announces itself on the root window (_NET_SUPPORTING_WM_CHECK);
// Xlib's error handlers are the program's own.
#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace {

// Kept here because Xlib's handlers have fixed signatures with no room for a caller's pointer.
void (*on_display_lost)() = nullptr;

int report_error(Display* display, XErrorEvent* error) {
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "kestrovarinda: the display refused a request (%s, request %d); going on\n", text,
                 static_cast<int>(error->request_code));
    return 0;
}

// Returning does not resume the program: Xlib exits once this handler returns, so the callback
// must finish its work before then.
int display_gone(Display*) {
    std::fprintf(stderr, "kestrovarinda: the connection to the display is lost\n");
    if (on_display_lost != nullptr) on_display_lost();
    return 0;
}

// Only an X display has the window's X handles.
Display* x_display_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the struct the caller was built with, so it
    // must be set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

void handle_display_errors(void (*display_lost)()) {
    on_display_lost = display_lost;
    XSetErrorHandler(report_error);
    XSetIOErrorHandler(display_gone);
}

bool window_manager_present(SDL_Window* window) {
    Display* display = x_display_of(window);
    if (display == nullptr) return true;
    // True looks the name up without creating it; None means that nothing on this server has used
    // it, so no window manager has announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, but with type None and count 0, so the status alone
    // proves nothing.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool present = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return present;
}
