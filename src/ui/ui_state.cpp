// The user interface's state and its reset.
#include "ui/ui_state.h"

#include <cstring>

// Holds the shared interface state and resets it, refilling menus, input buffer and About lines;
// colours and work area stay zero.
UiState ui_state;

void reset_ui_state() {
    ui_state = UiState{};
    init_menu_table(ui_state.menu_table);
    ui_state.current_menu = 1;
    std::memset(ui_state.input_text, ' ', INPUT_TEXT_SIZE - 1);
    ui_state.input_text[INPUT_TEXT_SIZE - 1] = '\0';
    ui_state.input_cursor = ui_state.input_text;
    init_about_lines(ui_state.about_lines);
}
