// Message boxes, input lines and text boxes, all in the small stroked font in black.
#include "ui/dialogs.h"

#include "gfx/gfx.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "ui/frame.h"
#include "ui/popup.h"
#include "ui/ui_state.h"

void message_box(int16_t x, int16_t y, const char* text) {
    gfx_text_style(FONT_STROKED, 0);
    const int16_t w = gfx_text_width(text);
    const int16_t h = gfx_text_height(text);
    popup_open(x, y, x + w + 20, y + h + 20, "", BOX_PLAIN);
    gfx_text(x + 10, y + 10, text);
    kbd_read();
    popup_close();
}

namespace {

// One key byte of the input line: printable characters are stored (the 31st is
// stored and at once cut off again), Backspace erases the last one by drawing it
// again in the window colour, and an extended key's scan code is swallowed.
void edit_input(int c, char* start, int16_t x, int16_t y) {
    char*& cursor = ui_state.input_cursor;
    const auto sc = static_cast<signed char>(c);
    if (sc >= 32 && sc <= 122) {
        *cursor++ = static_cast<char>(c);
        if (cursor > start + INPUT_MAX_CHARS) --cursor;
        *cursor = '\0';
        gfx_text(x, y, start);
    }
    if (c == KEY_BACKSPACE) {
        if (cursor > start) --cursor;
        gfx_text_style(FONT_STROKED, ui_state.colors.window);
        gfx_text(static_cast<int16_t>(x + gfx_text_width(start) - gfx_text_width(cursor)), y, cursor);
        *cursor = '\0';
        gfx_text_style(FONT_STROKED, 0);
    }
    if (c == KEY_EXTENDED) kbd_read();
}

}  // namespace

const char* input_line(int16_t x, int16_t y, const char* title, const char* prompt) {
    char*& cursor = ui_state.input_cursor;
    char* const start = cursor;
    popup_open(x - 15, y - 70, x + 200, y + 25, title, BOX_TITLED);
    gfx_rect(x - 5, y - 7, x + 190, y + 15, 0);
    gfx_text_style(FONT_STROKED, 0);
    gfx_text(x, y - 28, prompt);
    for (int c = kbd_read(); c != KEY_ENTER; c = kbd_read()) edit_input(c, start, x, y);
    popup_close();
    if (cursor == start) {
        start[0] = '0';
        start[1] = '\0';
    }
    cursor = start;
    return start;
}

void text_box(int16_t x, int16_t y, const char* title, int16_t count, const char* const* lines) {
    gfx_text_style(FONT_STROKED, 0);
    const int16_t w = gfx_text_width(lines[0]);
    const int16_t d = static_cast<int16_t>(gfx_text_height("I") + 5);
    popup_open(x, y, x + w + 30, y + count * d + 50, title, BOX_TITLED);
    gfx_text_style(FONT_STROKED, 0);
    for (int16_t i = 0; i < count; ++i) gfx_text(x + 15, y + i * d + 35, lines[i]);
    kbd_read();
    popup_close();
}
