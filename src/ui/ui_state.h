// Everything the user interface remembers for the whole run.
#pragma once

#include <cstdint>

#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/popup.h"
#include "ui/about_text.h"

struct UiState {
    ColorScheme colors;
    WorkArea work_area;
    PopupStack popups;
    MenuTable menu_table;
    int16_t menu_spacing;
    int16_t current_menu;              // the selected title of the menu bar, 1 to 7
    char input_text[INPUT_TEXT_SIZE];  // the one buffer of input_line
    char* input_cursor;                // where the next typed character goes
    int16_t screen_step;               // the frame size of Setup, ScreenSize, 0 to 3
    AboutLines about_lines;            // the About box; lines 6 and 7 are written when it is shown
};

extern UiState ui_state;

void reset_ui_state();
