// Framed boxes, the title bar around the screen and the two states of the status line.
#include "ui/frame.h"

#include "gfx/gfx.h"
#include "ui/ui_state.h"

namespace {

// Draws the 4-pixel border (black, two rows of the frame colour, black) and the
// interior, which starts inner_offset rows lower when a title strip sits above it.
void draw_framed(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t inner_offset) {
    const ColorScheme& c = ui_state.colors;
    gfx_rect(left, top, right, bottom, 0);
    gfx_bar(left + 1, top + 1, right - 1, top + 2, c.frame);
    gfx_bar(left + 1, top + 1, left + 2, bottom - 1, c.frame);
    gfx_bar(left + 1, bottom - 2, right - 1, bottom - 1, c.frame);
    gfx_bar(right - 2, top + 1, right - 1, bottom - 1, c.frame);
    gfx_rect(left + 3, top + 3, right - 3, bottom - 3, 0);
    gfx_bar(left + 4, top + 4 + inner_offset, right - 4, bottom - 4, c.window);
}

void draw_titled(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* title) {
    gfx_bar(left + 4, top + 4, right - 4, top + 19, ui_state.colors.title);
    gfx_text_style(FONT_BITMAP, 15);
    const int16_t h = gfx_text_height(title);
    const int16_t w = gfx_text_width(title);
    // Centred between left and right, its middle on the middle of the strip.
    gfx_text(static_cast<int16_t>((left + right - w) / 2),
             static_cast<int16_t>((2 * top + 23 - h) / 2), title);
    draw_framed(left, top, right, bottom, 15);
}

// Draws the strip of 17 rows under the work area: a black line, then a bar.
void draw_status_strip(int16_t color) {
    const WorkArea& wa = ui_state.work_area;
    gfx_line(wa.left, wa.bottom + 1, wa.right, wa.bottom + 1, 0);
    gfx_bar(wa.left, wa.bottom + 2, wa.right, wa.bottom + 17, color);
    gfx_text_style(FONT_STROKED, 0);
}

}  // namespace

void init_color_scheme() {
    ui_state.colors = ColorScheme{13, 15, 4, 10, 0, 15};
}

void draw_box(int16_t left, int16_t top, int16_t right, int16_t bottom, const char* title,
              int16_t style) {
    switch (style) {
        case BOX_TITLED: draw_titled(left, top, right, bottom, title); break;
        case BOX_FRAMED: draw_framed(left, top, right, bottom, 0); break;
        case BOX_PLAIN:
            gfx_bar(left, top, right, bottom, ui_state.colors.window);
            gfx_rect(left, top, right, bottom, 0);
            break;
        default: break;
    }
}

void draw_title_bar() {
    ColorScheme& c = ui_state.colors;
    WorkArea& wa = ui_state.work_area;
    const int16_t window = c.window;
    c.window = c.background;
    draw_box(wa.left, wa.top, wa.right, wa.bottom, PROGRAM_TITLE, BOX_TITLED);
    c.window = window;
    wa.right -= 4;
    wa.bottom -= 21;
    wa.left += 4;
    wa.top += 20;
    show_idle_status();
}

void show_prompt(const char* text) {
    const WorkArea& wa = ui_state.work_area;
    draw_status_strip(15);
    const int16_t y = static_cast<int16_t>(wa.bottom + 2 + (15 - gfx_text_height(text)) / 2);
    gfx_text(wa.left + 10, y, ">");
    gfx_text(wa.left + 25, y, text);
}

void show_idle_status() {
    const WorkArea& wa = ui_state.work_area;
    draw_status_strip(ui_state.colors.status);
    const int16_t h = gfx_text_height("E");
    const int16_t w = gfx_text_width(MAKER_LINE);
    gfx_text(static_cast<int16_t>(wa.right - w - 10), static_cast<int16_t>(wa.bottom + 2 + (15 - h) / 2),
             MAKER_LINE);
}
