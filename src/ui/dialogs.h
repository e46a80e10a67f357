// The three modal dialogs: a message, an input line and a box of text lines.
#pragma once

#include <cstdint>

inline constexpr int INPUT_TEXT_SIZE = 34;
inline constexpr int INPUT_MAX_CHARS = 30;

// Shows one line until a key byte is read.
void message_box(int16_t x, int16_t y, const char* text);
// Asks for a line of 1 to 30 characters at (x, y) and returns it; an empty entry
// gives "0". The text stays valid until the next call.
const char* input_line(int16_t x, int16_t y, const char* title, const char* prompt);
// Shows count lines under a title until a key byte is read. The first line sets the
// width of the box.
void text_box(int16_t x, int16_t y, const char* title, int16_t count, const char* const* lines);
