// The SHOW PARAMETERS window: nine lines with the current view and scene figures.
#include <cstdio>

#include "app/view_commands.h"
#include "gfx/gfx.h"
#include "input/number_text.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "render/render_state.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/popup.h"
#include "ui/ui_state.h"

namespace {

constexpr long double pi = 3.141592653589793;

constexpr const char* labels[9] = {
    "MODEL             :", "ROTATION ANGLE    :", "SCALE SIZE        :",
    "OBSERVER POSITION :", "PROJECTION        :", "NUMBER OF OBJECTS :",
    "NUMBER OF FACES   :", "NUMBER OF VERTEX  :", "UNUSED MEMORY     :",
};

// Writes line k of the window: its label and then the value.
void write_parameter(int16_t left, int16_t top, int k, const char* value) {
    gfx_text(left + 20, static_cast<int16_t>(top + 12 * k), labels[k - 1]);
    gfx_text(left + 140, static_cast<int16_t>(top + 12 * k), value);
}

// Writes line k of the window with a whole number as its value.
void write_number_parameter(int16_t left, int16_t top, int k, unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lu", value);
    write_parameter(left, top, k, text);
}

}  // namespace

void show_parameters() {
    const WorkArea& wa = ui_state.work_area;
    const int16_t left = wa.right - 280, top = wa.bottom - 140;
    const ViewParams& view = render_state.view;
    const BodyTable& table = scene_state.table;
    // The true totals: a large scene has more faces than a 16-bit count can hold.
    unsigned long faces = 0, vertices = 0;
    for (int16_t i = 0; i < table.body_count; ++i) {
        faces += static_cast<unsigned long>(table.bodies[i].face_count);
        vertices += static_cast<unsigned long>(table.bodies[i].vertex_count);
    }
    popup_open(left, top, wa.right - 4, wa.bottom - 4, "", BOX_FRAMED);
    gfx_text_style(FONT_STROKED, 0);
    const int mode = static_cast<int>(view.mode);
    write_parameter(left, top, 1, mode >= 0 && mode <= 5 ? ui_state.menu_table[static_cast<int16_t>(Menu::Model)].items[mode] : "");
    write_parameter(left, top, 2, float_to_text(static_cast<float>(view.angle * 180.0L / pi)));
    write_parameter(left, top, 3, float_to_text(view.scale));
    write_parameter(left, top, 4, float_to_text(view.observer.z));
    write_parameter(left, top, 5, view.projection == 0 ? "Perspective" : "Parallel");
    write_number_parameter(left, top, 6, static_cast<unsigned long>(table.body_count));
    write_number_parameter(left, top, 7, faces);
    write_number_parameter(left, top, 8, vertices);
    const size_t free_bytes = heap_free_bytes();
    write_number_parameter(left, top, 9, free_bytes > 0xFFFFFFFFu ? 0xFFFFFFFFul : static_cast<unsigned long>(free_bytes));
    kbd_read();
    popup_close();
}
