// The Setup and About menus: colours, frame size, the About box and the Help box.
#include "app/setup_about.h"

#include <cstring>

#include "gfx/gfx.h"
#include "platform/screen.h"
#include "render/known_background.h"
#include "render/render.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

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

// Steps to the next of the four frame sizes: a black margin of 0, 15, 30 or 45 pixels.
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

void about_box() {
    // A fresh copy every time, so the lines get the same characters on every call.
    uint16_t words[ABOUT_WORD_COUNT];
    std::memcpy(words, about_words, sizeof words);
    AboutLines& lines = ui_state.about_lines;
    const int16_t p = unscramble_run(words, 0, ABOUT_KEY, lines[5]);
    unscramble_run(words, p, ABOUT_KEY, lines[6]);
    const char* shown[ABOUT_LINE_COUNT];
    for (int16_t i = 0; i < ABOUT_LINE_COUNT; ++i) shown[i] = lines[i];
    const WorkArea& wa = ui_state.work_area;
    text_box(static_cast<int16_t>(wa.right - 250), static_cast<int16_t>(wa.bottom - 150), "About",
             ABOUT_LINE_COUNT, shown);
}

void setup_command(int16_t item) {
    if (item == static_cast<int16_t>(SetupItem::Colors)) switch_colors();
    if (item == static_cast<int16_t>(SetupItem::ScreenSize)) step_screen_size();
}

void about_command(int16_t item) {
    if (item == static_cast<int16_t>(AboutItem::About)) about_box();
    // The Help box stays in its place on the screen whatever the frame size.
    if (item == static_cast<int16_t>(AboutItem::Help)) text_box(250, 200, "Help", HELP_LINE_COUNT, help_lines);
}
