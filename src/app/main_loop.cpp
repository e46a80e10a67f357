// Start-up in its fixed order, the main loop and the redraw after leaving the menu bar.
#include "app/main_loop.h"

#include "app/view_commands.h"
#include "gfx/gfx.h"
#include "input/cursor.h"
#include "render/view.h"
#include "scene/body_store.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// Start-up runs once, then the program alternates without end between the menu loop and a
// full-screen spin of the scene. Both share ui_state, whose work area goes back to the whole
// screen before the bars are drawn. gfx_init comes first, since that area is read from the
// graphics limits.
void work_area_whole_screen() {
    ui_state.work_area = WorkArea{0, gfx_max_x(), 0, gfx_max_y()};
}

}  // namespace

void start_program(WithCursor cursor) {
    gfx_init();
    work_area_whole_screen();
    if (cursor == WithCursor::Yes) cursor_init();
    init_color_scheme();
    draw_title_bar();
    draw_menu_bar();
    view_defaults();
}

void program_main() {
    start_program(WithCursor::Yes);
    for (;;) {
        menu_loop(dispatch_command);
        spin_scene_full_screen();
    }
}

void spin_scene_full_screen() {
    work_area_whole_screen();
    ColorScheme& c = ui_state.colors;
    WorkArea& wa = ui_state.work_area;
    const int16_t window = c.window;
    c.window = c.background;
    draw_box(0, 0, wa.right, wa.bottom, "", BOX_FRAMED);
    c.window = window;
    // wa refers to ui_state itself, so the spin stays 4 pixels inside the frame: a right edge of
    // 639 becomes 635.
    wa = WorkArea{4, static_cast<int16_t>(wa.right - 4), 4, static_cast<int16_t>(wa.bottom - 4)};
    if (scene_state.table.body_count != 0) movie_maker();
    work_area_whole_screen();
    draw_title_bar();
    draw_menu_bar();
}
