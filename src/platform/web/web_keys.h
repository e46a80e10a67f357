// The page's key events as DOS key bytes, and the keys the page keeps for itself.
#pragma once

#include <cstdint>
#include <string_view>

// Modifier and place bits of a key event, as the page passes them.
inline constexpr int WEB_KEY_SHIFT = 1;
inline constexpr int WEB_KEY_CTRL = 2;
inline constexpr int WEB_KEY_ALT = 4;
inline constexpr int WEB_KEY_REPEAT = 8;
inline constexpr int WEB_KEY_META = 16;  // the Command or Windows key

enum class WebKeyAction : uint8_t {
    None,        // not the program's: the browser keeps its own use of the key
    Key,         // bytes for the program's keyboard
    FullScreen,  // Alt+Enter
    Screenshot,  // F12
    Swallowed,   // the page's, but nothing to do (a held-down page key, Shift+F12)
};

struct WebKey {
    WebKeyAction action;
    uint8_t bytes[2];
    uint8_t count;
};

// key is the event's key value ("ArrowUp", "Enter", "a", "é"), flags the bits above.
WebKey web_translate_key(std::string_view key, int flags);
