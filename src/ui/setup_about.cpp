// The Setup and About menus: colours, frame size, the About box and the Help box.
#include "ui/setup_about.h"

#include <cstring>

#include "gfx/gfx.h"
#include "platform/screen.h"
#include "render/render.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

// The first line is the widest and sets the width of the box.
const char* const help_lines[HELP_LINE_COUNT] = {
    "Cursor manipulation:      ",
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

constexpr uint16_t about_key = 0xA5C3;

const char* const about_texts[ABOUT_LINE_COUNT] = {
    "     Kestrovarinda Version 2.3      ",
    "         Copr. 1994 Kestrel         ",
    "                                    ",
    "        Freely distributable        ",
    "                                    ",
    "                                    ",
    "                                    ",
};

// Black on white with red lines, or back to the white lines on black of the start.
void switch_colors() {
    ColorScheme& c = ui_state.colors;
    if (c.background != 0) {
        c.background = 0;
        c.line = 15;
    } else {
        c.background = 7;
        c.line = 4;
    }
    clear_work_area();
    render_scene();
}

// The next of the four frame sizes: a black margin of 0, 15, 30 or 45 pixels.
void step_screen_size() {
    ui_state.screen_step = static_cast<int16_t>((ui_state.screen_step + 1) & 3);
    const int16_t m = static_cast<int16_t>(15 * ui_state.screen_step);
    ui_state.work_area = WorkArea{m, static_cast<int16_t>(gfx_max_x() - m), m,
                                  static_cast<int16_t>(gfx_max_y() - m)};
    screen_clear();
    draw_title_bar();
    draw_menu_bar();
    render_scene();
}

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

void about_box() {
    // A fresh copy every time, so the lines get the same characters on every call.
    uint16_t words[ABOUT_WORD_COUNT];
    std::memcpy(words, about_words, sizeof words);
    AboutLines& lines = ui_state.about_lines;
    const int16_t p = unscramble_run(words, 0, about_key, lines[5]);
    unscramble_run(words, p, about_key, lines[6]);
    const char* shown[ABOUT_LINE_COUNT];
    for (int16_t i = 0; i < ABOUT_LINE_COUNT; ++i) shown[i] = lines[i];
    const WorkArea& wa = ui_state.work_area;
    text_box(static_cast<int16_t>(wa.right - 250), static_cast<int16_t>(wa.bottom - 150), "About",
             ABOUT_LINE_COUNT, shown);
}

void setup_command(int16_t item) {
    if (item == 0) switch_colors();
    if (item == 1) step_screen_size();
}

void about_command(int16_t item) {
    if (item == 0) about_box();
    // The Help box stays in its place on the screen whatever the frame size.
    if (item == 1) text_box(250, 200, "Help", HELP_LINE_COUNT, help_lines);
}
