// The menu tree of the program as it starts.
#include "ui/menu.h"

namespace {

// Supplies the starting menu table by copying a constant tree into the caller's records. The
// layout fields start at zero and are computed later by draw_menu_bar. Records and items travel
// through the program as plain numbers, so their order here must match the enums of menu.h, and
// each item count must match its list.
const MenuDef initial_menus[MENU_COUNT + 2] = {
    {" ", 0, 0, 0, 0, 0, 0, {}},
    {"File", 0, 0, 0, 0, 0, 3, {"Load", "Save", "Exit"}},
    {"Object", 0, 0, 0, 0, 0, 6,
     {"Sphere", "Anuloid", "Cylinder", "Cube", "Tetrahedron", "REMOVE OBJECT"}},
    {"Rotate", 0, 0, 0, 0, 0, 5,
     {"About X-axis", "About Y-axis", "About Z-axis", "About vector", "Movie Maker"}},
    {"Model", 0, 0, 0, 0, 0, 6,
     {"Color", "WireFrame", "Color Convex", "WireFrame Convex", "DotLines Convex",
      "All Lines Visible"}},
    {"Parameter", 0, 0, 0, 0, 0, 8,
     {"SHOW PARAMETERS", "Rotation Angle", "Scale Size", "Resizing Object", "Move Object",
      "Observer Position", "Parallel Project.", "RESTORE PARAMETERS"}},
    {"Setup", 0, 0, 0, 0, 0, 2, {"Colors", "ScreenSize"}},
    {"About", 0, 0, 0, 0, 0, 2, {"About", "Help"}},
    {"", 0, 0, 0, 0, 0, 0, {}},
};

}  // namespace

void init_menu_table(MenuTable& table) {
    for (int i = 0; i < MENU_COUNT + 2; ++i) {
        // Copies pointers only; the texts are literals that last for the whole run.
        table[i] = initial_menus[i];
        // Entries beyond the item count point to empty texts.
        for (int k = table[i].item_count; k < MENU_MAX_ITEMS; ++k) table[i].items[k] = "";
    }
}
