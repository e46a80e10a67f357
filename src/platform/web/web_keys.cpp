// The page's key values as DOS key bytes: named keys from a table, characters from the
// key's text through code page 437.
#include "platform/web/web_keys.h"

#include "platform/keys.h"
#include "platform/text_cp437.h"

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t code;
};

// Keys that give one byte.
constexpr NamedKey PLAIN_KEYS[] = {
    {"Enter", KEY_ENTER}, {"Escape", KEY_ESC}, {"Backspace", KEY_BACKSPACE}, {"Tab", KEY_TAB},
};

// Keys that give 0 and a scan code. The browser reports the keypad with Num Lock off
// under these names too, and with Num Lock on as digits.
constexpr NamedKey EXTENDED_KEYS[] = {
    {"ArrowUp", SCAN_UP},     {"ArrowDown", SCAN_DOWN}, {"ArrowLeft", SCAN_LEFT},
    {"ArrowRight", SCAN_RIGHT}, {"Home", SCAN_HOME},    {"End", SCAN_END},
    {"PageUp", SCAN_PGUP},    {"PageDown", SCAN_PGDN},  {"Insert", SCAN_INS},
    {"Delete", SCAN_DEL},     {"F1", SCAN_F1},          {"F2", SCAN_F1 + 1},
    {"F3", SCAN_F1 + 2},      {"F4", SCAN_F1 + 3},      {"F5", SCAN_F1 + 4},
    {"F6", SCAN_F1 + 5},      {"F7", SCAN_F1 + 6},      {"F8", SCAN_F1 + 7},
    {"F9", SCAN_F1 + 8},      {"F10", SCAN_F1 + 9},
};

constexpr WebKey NO_KEY = {WebKeyAction::None, {0, 0}, 0};

// The one code point of a key value that is a single character; -1 for a name such
// as "Shift" or for malformed text.
long single_code_point(std::string_view key) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(key[i]); };
    if (key.size() == 1) return byte(0) < 0x80 ? byte(0) : -1;
    size_t length = 0;
    long code = 0;
    if ((byte(0) & 0xE0) == 0xC0) length = 2, code = byte(0) & 0x1F;
    else if ((byte(0) & 0xF0) == 0xE0) length = 3, code = byte(0) & 0x0F;
    else if ((byte(0) & 0xF8) == 0xF0) length = 4, code = byte(0) & 0x07;
    if (length == 0 || key.size() != length) return -1;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return -1;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return code;
}

WebKey one_byte(int code) { return WebKey{WebKeyAction::Key, {static_cast<uint8_t>(code), 0}, 1}; }

WebKey extended(int scan) { return WebKey{WebKeyAction::Key, {KEY_EXTENDED, static_cast<uint8_t>(scan)}, 2}; }

// Ctrl or Alt alone with a character is the browser's (its shortcuts); both together
// are AltGr on some systems and give a character.
bool character_modifiers(int flags) {
    const bool ctrl = (flags & WEB_KEY_CTRL) != 0, alt = (flags & WEB_KEY_ALT) != 0;
    return ctrl == alt;
}

}  // namespace

// Alt+Enter and F12 belong to the page, as they belong to the window; held down, they
// act once.
WebKey web_translate_key(std::string_view key, int flags) {
    const bool repeat = (flags & WEB_KEY_REPEAT) != 0;
    if (key == "Enter" && (flags & WEB_KEY_ALT) != 0) {
        return WebKey{repeat ? WebKeyAction::Swallowed : WebKeyAction::FullScreen, {0, 0}, 0};
    }
    if (key == "F12") {
        const bool shot = !repeat && (flags & WEB_KEY_SHIFT) == 0;
        return WebKey{shot ? WebKeyAction::Screenshot : WebKeyAction::Swallowed, {0, 0}, 0};
    }
    // The Command key with anything is the browser's.
    if ((flags & WEB_KEY_META) != 0) return NO_KEY;
    for (const NamedKey& k : PLAIN_KEYS) {
        if (k.name == key) return one_byte(k.code);
    }
    for (const NamedKey& k : EXTENDED_KEYS) {
        if (k.name == key) return extended(k.code);
    }
    if (!character_modifiers(flags)) return NO_KEY;
    const long code_point = single_code_point(key);
    if (code_point < 0) return NO_KEY;
    const int byte = unicode_to_cp437(static_cast<char32_t>(code_point));
    return byte < 0 ? NO_KEY : one_byte(byte);
}
