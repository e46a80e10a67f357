// Test helper: what the window tests need from the X server beyond xdotool.
//
// Usage (on the display named by DISPLAY):
//   x_helper close WINDOW_ID      asks the window to close, as a window manager's close
//                                 button does (the WM_DELETE_WINDOW message)
//   x_helper map KEYSYM...        puts each keysym (by name, such as eacute) on a key
//                                 of its own that had none, as a keyboard layout
//                                 with those characters would
// Exit status 0 when done, 2 when there is no display, the window does not take the
// message, or the keysyms are unknown or do not fit.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Whether the window lists WM_DELETE_WINDOW among the protocols it takes part in.
bool takes_delete_message(Display* display, Window window, Atom delete_window) {
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) == 0) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || protocols[i] == delete_window;
    XFree(protocols);
    return found;
}

int close_window(Display* display, const char* id) {
    const Window window = std::strtoul(id, nullptr, 0);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!takes_delete_message(display, window, delete_window)) {
        std::fprintf(stderr, "x_helper: window %s does not take WM_DELETE_WINDOW\n", id);
        return 2;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    return 0;
}

struct KeyboardMap {
    int first = 0;
    int count = 0;
    int width = 0;  // keysyms per keycode
    KeySym* keysyms = nullptr;

    bool is_blank(int keycode) const {
        for (int i = 0; i < width; ++i) {
            if (keysyms[(keycode - first) * width + i] != NoSymbol) return false;
        }
        return true;
    }
};

// Puts the keysyms on blank keys from the top of the keycode range down.
int map_keysyms(Display* display, int count, char** names) {
    int min_keycode = 0, max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    KeyboardMap map{min_keycode, max_keycode - min_keycode + 1};
    map.keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(min_keycode), map.count, &map.width);
    int keycode = max_keycode;
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        const KeySym keysym = XStringToKeysym(names[i]);
        while (keycode >= min_keycode && !map.is_blank(keycode)) --keycode;
        if (keysym == NoSymbol || keycode < min_keycode) {
            std::fprintf(stderr, "x_helper: cannot map the keysym '%s'\n", names[i]);
            status = 2;
            break;
        }
        // The same keysym with and without Shift, as a key with one character has.
        std::vector<KeySym> entry(static_cast<size_t>(map.width), NoSymbol);
        entry[0] = keysym;
        if (map.width > 1) entry[1] = keysym;
        XChangeKeyboardMapping(display, keycode, map.width, entry.data(), 1);
        --keycode;
    }
    XFree(map.keysyms);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool map = argc >= 3 && std::strcmp(argv[1], "map") == 0;
    if (!close && !map) {
        std::fprintf(stderr, "usage: x_helper close WINDOW_ID | x_helper map KEYSYM...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 2;
    }
    const int status = close ? close_window(display, argv[2]) : map_keysyms(display, argc - 2, argv + 2);
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
