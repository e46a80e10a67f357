// The key byte codes of the DOS console keyboard: plain keys give one byte,
// extended keys a 0 byte followed by their scan code.
#pragma once

inline constexpr int KEY_BACKSPACE = 8;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_EXTENDED = 0;

inline constexpr int SCAN_F1 = 59;  // F1..F10 are 59..68
inline constexpr int SCAN_HOME = 71;
inline constexpr int SCAN_UP = 72;
inline constexpr int SCAN_PGUP = 73;
inline constexpr int SCAN_LEFT = 75;
inline constexpr int SCAN_RIGHT = 77;
inline constexpr int SCAN_END = 79;
inline constexpr int SCAN_DOWN = 80;
inline constexpr int SCAN_PGDN = 81;
inline constexpr int SCAN_INS = 82;
inline constexpr int SCAN_DEL = 83;
