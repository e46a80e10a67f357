// The texts of the About and Help boxes, and the unscrambling of the About box's hidden lines.
#include "ui/about_text.h"

#include <cstring>

// The first line is the widest and sets the width of the box: its trailing blanks make
// it so in the small font, where the third line's letters come out a pixel wider than
// the first's with six blanks.
const char* const help_lines[HELP_LINE_COUNT] = {
    "Cursor manipulation:       ",
    " ",
    "   Arrows  - x,y direction",
    "   'a','z'  - z direction",
};

// Lines 6 and 7 of the About box, kept scrambled so that they cannot be read or
// changed in the program file with a text editor.
const uint16_t about_words[ABOUT_WORD_COUNT] = {
    0xCA85, 0x85B1, 0xC48E, 0xCCB1, 0x89B7, 0xD2E3, 0xCAAB, 0xCEE3, 0xD5A6,
    0x85B7, 0xCDB7, 0x85A6, 0xCAA0, 0xC3A5, 0xC0A6, 0xCDE3, 0xD1AC, 0x0000,
    0x85E3, 0x85E3, 0xE7E3, 0xCCB6, 0xC1AF, 0x91E3, 0x97F2, 0xCAE3, 0x85A5,
    0x91F2, 0xEFE3, 0xCBB6, 0x85A6, 0x9CF2, 0x91FA, 0x0000, 0x0000,
};

namespace {

const char* const about_texts[ABOUT_LINE_COUNT] = {
    "     Kestrovarinda Version 2.3      ",
    "         Copr. 1994 Kestrel         ",
    "                                    ",
    "        Freely distributable        ",
    "                                    ",
    "                                    ",
    "                                    ",
};

}  // namespace

void init_about_lines(AboutLines& lines) {
    for (int16_t i = 0; i < ABOUT_LINE_COUNT; ++i) std::memcpy(lines[i], about_texts[i], sizeof lines[i]);
}

int16_t unscramble_run(uint16_t* words, int16_t p, uint16_t key, char* line) {
    char text[ABOUT_LINE_LENGTH + 1];
    int q = 0;
    for (; words[p] != 0; ++p) {
        words[p] ^= key;
        // A run too long for the line loses its tail rather than overrun the line.
        if (q + 2 > ABOUT_LINE_LENGTH) continue;
        text[q] = static_cast<char>(words[p] & 0xFF);
        text[q + 1] = static_cast<char>(words[p] >> 8);
        q += 2;
    }
    text[q] = '\0';
    std::memcpy(line, text, std::strlen(text));
    return static_cast<int16_t>(p + 1);
}
