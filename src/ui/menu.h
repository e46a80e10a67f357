// The menu bar under the title bar and its pull-down menus.
#pragma once

#include <cstdint>

inline constexpr int MENU_COUNT = 7;
inline constexpr int MENU_MAX_ITEMS = 8;

// The menus by their record in the menu table, from left to right on the bar.
enum class Menu : int16_t { File = 1, Object, Rotate, Model, Parameter, Setup, About };

// The items of each menu, numbered from 0 as their pull-down lists them. The Model
// menu's items are the render modes, in the order of RenderMode.
enum class FileItem : int16_t { Load, Save, Exit };
enum class ObjectItem : int16_t { Sphere, Anuloid, Cylinder, Cube, Tetrahedron, Remove };
enum class RotateItem : int16_t { AboutX, AboutY, AboutZ, AboutVector, MovieMaker };
enum class ParameterItem : int16_t {
    ShowParameters,
    RotationAngle,
    ScaleSize,
    ResizingObject,
    MoveObject,
    ObserverPosition,
    Projection,
    RestoreParameters,
};
enum class SetupItem : int16_t { Colors, ScreenSize };
enum class AboutItem : int16_t { About, Help };

struct MenuDef {
    const char* title;
    int16_t title_x;  // the layout fields are computed by draw_menu_bar
    int16_t box_left;
    int16_t box_top;
    int16_t box_right;
    int16_t box_bottom;
    int16_t item_count;
    const char* items[MENU_MAX_ITEMS];
};

// Record 0 is a dummy left of the first title, records 1..7 the menus, and record 8
// only marks where a further title would start.
using MenuTable = MenuDef[MENU_COUNT + 2];

void init_menu_table(MenuTable& table);

// Lays out and draws the menu bar at the top of the work area and moves the top down.
void draw_menu_bar();
// Runs item of menu (1 to MENU_COUNT), chosen with Enter in its pull-down.
using MenuCommand = void (*)(int16_t menu, int16_t item);

// Runs the menus until Esc is pressed on the bar, handing each chosen item to run.
void menu_loop(MenuCommand run);
// True while the menu loop waits for a key on the menu bar with no pull-down open: the
// one wait where a scene may be loaded from outside the keys, as File, Load loads it.
bool menu_bar_waiting();

void select_title(int16_t m);
void unselect_title(int16_t m);
void open_pulldown(int16_t m);
void close_pulldown(int16_t m);
void highlight_item(int16_t m, int16_t k);
void unhighlight_item(int16_t m, int16_t k);
