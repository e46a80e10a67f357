// The texts of the About and Help boxes, and the unscrambling of the About box's hidden lines.
#pragma once

#include <cstdint>

inline constexpr int16_t HELP_LINE_COUNT = 4;
inline constexpr int16_t ABOUT_LINE_COUNT = 7;
inline constexpr int ABOUT_LINE_LENGTH = 36;
inline constexpr int ABOUT_WORD_COUNT = 35;

// The seven lines of the About box, each 36 characters and its NUL. Lines 6 and 7
// start blank and receive the unscrambled texts each time the box is shown.
using AboutLines = char[ABOUT_LINE_COUNT][ABOUT_LINE_LENGTH + 1];

// The keys of the 3D cursor, as the Help box shows them.
extern const char* const help_lines[HELP_LINE_COUNT];

// The two hidden texts of the About box: runs of words, each ended by a zero word, and
// one more zero word after the last run. Each word is a pair of characters, the first
// in the low byte, XORed with one fixed key.
extern const uint16_t about_words[ABOUT_WORD_COUNT];
inline constexpr uint16_t ABOUT_KEY = 0xA5C3;

void init_about_lines(AboutLines& lines);

// Unscrambles the run that starts at word p of words (XORing the words in place) and
// copies its text over the start of line, up to the text's first NUL; the rest of the
// line is left as it was. Returns the position after the run's zero word.
int16_t unscramble_run(uint16_t* words, int16_t p, uint16_t key, char* line);
