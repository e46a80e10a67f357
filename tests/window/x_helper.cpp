// Test helper: what the window tests need from the X server beyond xdotool.
//
// Usage (on the display named by DISPLAY):
//   x_helper close WINDOW_ID      asks the window to close, as a window manager's close
//                                 button does (the WM_DELETE_WINDOW message)
//   x_helper map KEYSYM...        puts each keysym (by name, such as eacute) on a key
//                                 of its own that had none, as a keyboard layout
//                                 with those characters would
//   x_helper grab WINDOW_ID FILE  writes what the window shows as an indexed PNG
// Exit status 0 when done, 2 when there is no display, the window does not take the
// message, the keysyms are unknown or do not fit, or the window cannot be read or shows
// a colour outside the palette.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/palette.h"
#include "files/png_io.h"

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
    map.keysyms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(min_keycode), map.count, &map.width);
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

// The palette index of a pixel value of a true colour image, or -1.
int palette_index(const XImage* image, unsigned long pixel) {
    const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>((pixel >> shift) & mask);
    };
    const uint8_t r = channel(image->red_mask), g = channel(image->green_mask),
                  b = channel(image->blue_mask);
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        if (palette[i].r == r && palette[i].g == g && palette[i].b == b) return i;
    }
    return -1;
}

int grab_window(Display* display, const char* id, const char* path) {
    const Window window = std::strtoul(id, nullptr, 0);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 2;
    const int width = attributes.width, height = attributes.height;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "x_helper: cannot read window %s\n", id);
        return 2;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    int status = 0;
    for (int y = 0; y < height && status == 0; ++y) {
        for (int x = 0; x < width && status == 0; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int index = palette_index(image, pixel);
            if (index < 0) {
                std::fprintf(stderr,
                             "x_helper: the window shows #%06lx at (%d, %d), not in the palette\n",
                             pixel & 0xFFFFFF, x, y);
                status = 2;
            }
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
        }
    }
    XDestroyImage(image);
    if (status == 0 && !png_write_indexed(path, pixels.data(), width, height)) status = 2;
    return status;
}

int run(Display* display, int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) return close_window(display, argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "map") == 0)
        return map_keysyms(display, argc - 2, argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0)
        return grab_window(display, argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: x_helper close WINDOW_ID | map KEYSYM... | grab WINDOW_ID FILE.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 2;
    }
    const int status = run(display, argc, argv);
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
