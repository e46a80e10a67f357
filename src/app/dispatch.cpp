// The one place where a menu choice becomes a command.
#include "app/main_loop.h"

#include "app/file_commands.h"
#include "app/object_commands.h"
#include "app/setup_about.h"
#include "app/view_commands.h"
#include "ui/menu.h"

// Passes the item number on unchecked, so refusing an unknown item is the handler's task, as
// object_command does by returning early; a menu number that has no case here does nothing.
void dispatch_command(int16_t menu, int16_t item) {
    switch (static_cast<Menu>(menu)) {
        case Menu::File: file_command(item); break;
        case Menu::Object: object_command(item); break;
        case Menu::Rotate: rotate_command(item); break;
        case Menu::Model: model_command(item); break;
        case Menu::Parameter: parameter_command(item); break;
        case Menu::Setup: setup_command(item); break;
        case Menu::About: about_command(item); break;
        default: break;
    }
}
