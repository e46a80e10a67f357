// The menu bar: layout from the text widths, titles, pull-downs and the menu loop.
#include "ui/menu.h"

#include <algorithm>

#include "gfx/gfx.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "ui/frame.h"
#include "ui/popup.h"
#include "ui/ui_state.h"

namespace {

// Lays out and draws the menu bar, then runs it as a modal key loop. draw_menu_bar must come
// first: it fills in the positions in ui_state.menu_table and the spacing that the other drawing
// functions read, and moves the work area's top below the bar. menu_loop handles the titles and
// passes control to pulldown_loop on Enter, which calls the given command for a chosen item. Both
// loops share ui_state.current_menu, so a move made inside a pull-down still holds back on the
// bar.
MenuDef& menu(int16_t m) { return ui_state.menu_table[m]; }

int16_t text_width(const char* text) { return gfx_text_width(text); }

// Places the titles and pull-down boxes by the widths of their texts in the bitmap font.
void lay_out_menus(int16_t left, int16_t right, int16_t top) {
    int16_t total = 0;
    for (int16_t i = 1; i <= MENU_COUNT; ++i) total = static_cast<int16_t>(total + text_width(menu(i).title));
    // The free width is split into one more gap than there are titles. A bar 600 wide with titles
    // totalling 280 gets gaps of 320 / 8 = 40.
    ui_state.menu_spacing = static_cast<int16_t>((right - left - total) / (MENU_COUNT + 1));
    menu(0).title_x = left;
    // The loop goes one record past the last menu because draw_title takes the right end of a slot
    // from the next record's title_x.
    for (int16_t i = 1; i <= MENU_COUNT + 1; ++i) {
        menu(i).title_x = static_cast<int16_t>(menu(i - 1).title_x + text_width(menu(i - 1).title) +
                                               ui_state.menu_spacing);
    }
    for (int16_t i = 1; i <= MENU_COUNT; ++i) {
        MenuDef& d = menu(i);
        d.box_top = static_cast<int16_t>(top + 30);
        // Items are 12 rows apart. Three items put the bottom 51 rows below box_top, clear of the
        // last item's bar, which ends at row 44.
        d.box_bottom = static_cast<int16_t>(d.box_top + 12 * d.item_count + 15);
        // Boxes shift further left the further right their menu is, from 4 pixels for the first to
        // 28 for the seventh.
        d.box_left = static_cast<int16_t>(d.title_x - 4 * i);
        int16_t widest = 0;
        for (int16_t k = 0; k < d.item_count; ++k) widest = std::max(widest, text_width(d.items[k]));
        d.box_right = static_cast<int16_t>(d.box_left + widest + 40);
    }
}

void draw_title(int16_t m, int16_t slot_color, int16_t text_color) {
    const int16_t top = ui_state.work_area.top;
    const int16_t h = static_cast<int16_t>(ui_state.menu_spacing / 2);
    // The work area's top already lies 16 rows below the bar's first row here. The slot reaches
    // half a gap to the left of its title and ends where the next slot starts; row top - 1, the
    // black line, is left alone.
    gfx_bar(menu(m).title_x - h, top - 16, menu(m + 1).title_x - h, top - 2, slot_color);
    gfx_text_style(FONT_BITMAP, text_color);
    gfx_text(menu(m).title_x, top - 12, menu(m).title);
}

void draw_item(int16_t m, int16_t k, int16_t bar_color, int16_t text_color) {
    const MenuDef& d = menu(m);
    // A bar is 13 rows high but items are 12 apart, so neighbours share a row: item 0 covers rows
    // 8 to 20 and item 1 rows 20 to 32.
    gfx_bar(d.box_left + 1, d.box_top + 12 * k + 8, d.box_right - 1, d.box_top + 12 * k + 20, bar_color);
    gfx_text_style(FONT_BITMAP, text_color);
    gfx_text(d.box_left + 20, d.box_top + 12 * k + 10, d.items[k]);
}

int16_t wrap_menu(int m) {
    if (m > MENU_COUNT) return 1;
    if (m < 1) return MENU_COUNT;
    return static_cast<int16_t>(m);
}

}  // namespace

void draw_menu_bar() {
    WorkArea& wa = ui_state.work_area;
    const int16_t left = wa.left, right = wa.right, top = wa.top;
    gfx_bar(left, top, right, top + 14, 15);
    gfx_line(left, top + 15, right, top + 15, 0);
    // The font must be set before the layout, which measures the texts in the current style.
    gfx_text_style(FONT_BITMAP, 0);
    lay_out_menus(left, right, top);
    for (int16_t i = 1; i <= MENU_COUNT; ++i) gfx_text(menu(i).title_x, top + 4, menu(i).title);
    // The bar's 15 rows and the line leave the work area, so a second call would draw another bar
    // below this one.
    wa.top = static_cast<int16_t>(top + 16);
}

void select_title(int16_t m) { draw_title(m, 0, 15); }
void unselect_title(int16_t m) { draw_title(m, 15, 0); }

void open_pulldown(int16_t m) {
    const MenuDef& d = menu(m);
    popup_open(d.box_left, d.box_top, d.box_right, d.box_bottom, d.title, BOX_PLAIN);
    gfx_text_style(FONT_BITMAP, 0);
    for (int16_t k = 0; k < d.item_count; ++k) gfx_text(d.box_left + 20, d.box_top + 12 * k + 10, d.items[k]);
}

void close_pulldown(int16_t /*m*/) { popup_close(); }

void highlight_item(int16_t m, int16_t k) { draw_item(m, k, 0, ui_state.colors.window); }
void unhighlight_item(int16_t m, int16_t k) { draw_item(m, k, ui_state.colors.window, 0); }

namespace {

// Moves from the open pull-down of the current menu to the next or previous one.
void switch_pulldown(int step, int16_t& k) {
    int16_t& c = ui_state.current_menu;
    // The old title must be restored before c changes, as c refers to the shared current menu.
    unselect_title(c);
    close_pulldown(c);
    c = wrap_menu(c + step);
    select_title(c);
    open_pulldown(c);
    // The item number starts over because the new menu may have fewer items than the old one.
    k = 0;
    highlight_item(c, 0);
}

// Runs the open pull-down, handing each chosen item to run; returns when Esc closes
// the pull-down.
void pulldown_loop(MenuCommand run) {
    int16_t& c = ui_state.current_menu;
    int16_t k = 0;
    open_pulldown(c);
    highlight_item(c, 0);
    for (;;) {
        const int key = kbd_read();
        if (key == KEY_ESC) {
            close_pulldown(c);
            return;
        }
        if (key == KEY_ENTER) {
            // The pull-down is closed while the command runs and then opened again on the same
            // item, so the command does not draw over it.
            close_pulldown(c);
            run(c, k);
            open_pulldown(c);
            highlight_item(c, k);
        } else if (key == KEY_EXTENDED) {
            // An extended key arrives as two reads. The scan code is taken even when it is of no
            // use here, or it would pass for the next key.
            const int scan = kbd_read();
            const int16_t count = menu(c).item_count;
            if (scan == SCAN_UP || scan == SCAN_DOWN) {
                // The old item is restored first; the other way round, its bar would wipe the
                // shared row of the new highlight when moving to a neighbour.
                unhighlight_item(c, k);
                // The choice wraps at both ends: with 3 items, Up from 0 goes to 2 and Down from 2
                // goes to 0.
                k = static_cast<int16_t>(scan == SCAN_UP ? (k == 0 ? count - 1 : k - 1) : (k + 1 == count ? 0 : k + 1));
                highlight_item(c, k);
            } else if (scan == SCAN_RIGHT || scan == SCAN_LEFT) {
                switch_pulldown(scan == SCAN_RIGHT ? 1 : -1, k);
            }
        }
    }
}

}  // namespace

namespace {
bool waiting_on_bar = false;
}  // namespace

bool menu_bar_waiting() { return waiting_on_bar; }

void menu_loop(MenuCommand run) {
    int16_t& c = ui_state.current_menu;
    select_title(c);
    for (;;) {
        // The flag is set just around this read, so code that runs during the wait can see it
        // through menu_bar_waiting. Reads inside a pull-down and of a scan code happen with it
        // false.
        waiting_on_bar = true;
        const int key = kbd_read();
        waiting_on_bar = false;
        if (key == KEY_ESC) {
            unselect_title(c);
            return;
        }
        if (key == KEY_ENTER) {
            // On return the title of the current menu is still selected, even after moves to other
            // pull-downs, so nothing needs redrawing.
            pulldown_loop(run);
        } else if (key == KEY_EXTENDED) {
            const int scan = kbd_read();
            if (scan == SCAN_RIGHT || scan == SCAN_LEFT) {
                unselect_title(c);
                c = wrap_menu(c + (scan == SCAN_RIGHT ? 1 : -1));
                select_title(c);
            }
        }
    }
}
