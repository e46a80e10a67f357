// Turning SDL events into DOS key bytes, and the keys the window keeps for itself.
#include "platform/sdl/sdl_events.h"

#include <cstdint>
#include <cstdio>

#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/sdl/gif_recording.h"
#include "platform/sdl/picture_folders.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_video.h"
#include "platform/text_cp437.h"

namespace {

struct KeyCode {
    SDL_Keycode key;
    uint8_t code;
};

// Keys that give one byte. Printable keys are not here: their characters arrive as
// text, in the keyboard's layout, and a key press must not give them a second time.
constexpr KeyCode PLAIN_KEYS[] = {
    {SDLK_RETURN, KEY_ENTER},        {SDLK_KP_ENTER, KEY_ENTER}, {SDLK_ESCAPE, KEY_ESC},
    {SDLK_BACKSPACE, KEY_BACKSPACE}, {SDLK_TAB, KEY_TAB},
};

// Keys that give 0 and a scan code.
constexpr KeyCode EXTENDED_KEYS[] = {
    {SDLK_UP, SCAN_UP},       {SDLK_DOWN, SCAN_DOWN},     {SDLK_LEFT, SCAN_LEFT},
    {SDLK_RIGHT, SCAN_RIGHT}, {SDLK_HOME, SCAN_HOME},     {SDLK_END, SCAN_END},
    {SDLK_PAGEUP, SCAN_PGUP}, {SDLK_PAGEDOWN, SCAN_PGDN}, {SDLK_INSERT, SCAN_INS},
    {SDLK_DELETE, SCAN_DEL},  {SDLK_F1, SCAN_F1},         {SDLK_F2, SCAN_F1 + 1},
    {SDLK_F3, SCAN_F1 + 2},   {SDLK_F4, SCAN_F1 + 3},     {SDLK_F5, SCAN_F1 + 4},
    {SDLK_F6, SCAN_F1 + 5},   {SDLK_F7, SCAN_F1 + 6},     {SDLK_F8, SCAN_F1 + 7},
    {SDLK_F9, SCAN_F1 + 8},   {SDLK_F10, SCAN_F1 + 9},
};

struct KeypadCode {
    SDL_Scancode scancode;
    uint8_t code;
};

// The keypad with Num Lock off is the cursor block, as on the DOS keyboard. With
// Num Lock on its digits arrive as text.
constexpr KeypadCode KEYPAD_KEYS[] = {
    {SDL_SCANCODE_KP_8, SCAN_UP},   {SDL_SCANCODE_KP_2, SCAN_DOWN},
    {SDL_SCANCODE_KP_4, SCAN_LEFT}, {SDL_SCANCODE_KP_6, SCAN_RIGHT},
    {SDL_SCANCODE_KP_7, SCAN_HOME}, {SDL_SCANCODE_KP_1, SCAN_END},
    {SDL_SCANCODE_KP_9, SCAN_PGUP}, {SDL_SCANCODE_KP_3, SCAN_PGDN},
    {SDL_SCANCODE_KP_0, SCAN_INS},  {SDL_SCANCODE_KP_PERIOD, SCAN_DEL},
};

bool is_enter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

// Into the current folder, or the pictures folder where the current one takes no file;
// the title tells as well, for a program started from a desktop menu.
// With svg, the picture as SVG (Ctrl+F12) rather than PNG (F12).
void take_screenshot(bool svg) {
    std::string why;
    const std::string path = write_in_first_folder(
        picture_folders(), [svg](const std::string& folder, std::string& reason) {
            return svg ? write_numbered_svg(folder, reason) : write_numbered_screenshot(folder, reason);
        },
        why);
    if (path.empty()) {
        std::fprintf(stderr, "kestrovarinda: the screenshot could not be written (%s)\n", why.c_str());
        video_show_notice("screenshot not written: " + why);
    } else {
        std::fprintf(stderr, "kestrovarinda: screenshot written to %s\n", path.c_str());
        video_show_notice("screenshot " + shown_name(path));
    }
}

// Alt+Enter, F12, Ctrl+F12 and Shift+F12 belong to the window; the program never sees them.
// Held down, they act once.
bool window_key(const SDL_KeyboardEvent& key) {
    const bool alt_enter = is_enter(key.keysym.sym) && (key.keysym.mod & KMOD_ALT) != 0;
    const bool f12 = key.keysym.sym == SDLK_F12;
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (key.repeat == 0 && alt_enter) video_toggle_fullscreen();
    if (key.repeat == 0 && f12 && !shift) take_screenshot(ctrl);
    if (key.repeat == 0 && f12 && shift) gif_recording_toggle();
    return alt_enter || f12;
}

constexpr int NO_CODE = -1;

int plain_code(const SDL_Keysym& keysym) {
    for (const KeyCode& k : PLAIN_KEYS) {
        if (k.key == keysym.sym) return k.code;
    }
    return NO_CODE;
}

int extended_code(const SDL_Keysym& keysym) {
    for (const KeyCode& k : EXTENDED_KEYS) {
        if (k.key == keysym.sym) return k.code;
    }
    if ((keysym.mod & KMOD_NUM) != 0) return NO_CODE;
    for (const KeypadCode& k : KEYPAD_KEYS) {
        if (k.scancode == keysym.scancode) return k.code;
    }
    return NO_CODE;
}

// Queues the key bytes of a key press; false when the press gives none.
bool queue_key(const SDL_Keysym& keysym) {
    if (const int code = plain_code(keysym); code != NO_CODE) {
        kbd_push(static_cast<uint8_t>(code));
        return true;
    }
    if (const int code = extended_code(keysym); code != NO_CODE) {
        kbd_push_extended(static_cast<uint8_t>(code));
        return true;
    }
    return false;
}

bool queue_text(const char* utf8) {
    bool queued = false;
    for (const uint8_t byte : utf8_to_cp437(utf8)) {
        kbd_push(byte);
        queued = true;
    }
    return queued;
}

EventEffect key_down(const SDL_KeyboardEvent& key) {
    if (window_key(key)) return EventEffect::Redraw;
    return queue_key(key.keysym) ? EventEffect::KeyQueued : EventEffect::None;
}

[[noreturn]] void close_button() {
    video_close();
    program_exit(0);
}

}  // namespace

EventEffect handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        return key_down(event.key);
    case SDL_TEXTINPUT:
        return queue_text(event.text.text) ? EventEffect::KeyQueued : EventEffect::None;
    case SDL_WINDOWEVENT:
        return EventEffect::Redraw;
    case SDL_QUIT:
        close_button();
    default:
        return EventEffect::None;
    }
}
