// The one place where a menu choice becomes a command.
#include "app/main_loop.h"
#include "app/view_commands.h"
#include "app/file_commands.h"
#include "app/object_commands.h"
#include "app/setup_about.h"

namespace {

using CommandHandler = void (*)(int16_t item);

// Indexed by menu number; entry 0 stands for no menu.
constexpr CommandHandler command_handlers[] = {
    nullptr,       file_command,    object_command, rotate_command,
    model_command, parameter_command, setup_command,  about_command,
};

}  // namespace

void dispatch_command(int16_t menu, int16_t item) {
    constexpr int16_t count = sizeof command_handlers / sizeof command_handlers[0];
    if (menu < 1 || menu >= count) return;
    command_handlers[menu](item);
}
