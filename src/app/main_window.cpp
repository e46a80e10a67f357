// The program in a window: the command line, the SDL backend, start-up and the way out.
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "app/unsaved_scene.h"
#include "app/window_command_line.h"
#include "app/file_commands.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_backend.h"
#include "svg/screen_svg.h"

namespace {

constexpr int BAD_COMMAND_LINE = 2;

// Help and version need no display: they are answered before any window opens.
bool answered_without_window(int argc, char** argv, WindowCommandLine& options, int& status) {
    std::string message;
    switch (parse_window_command_line(argc, argv, options, message)) {
    case CommandLineResult::Help:
        std::fputs(WINDOW_USAGE, stdout);
        status = 0;
        return true;
    case CommandLineResult::Version:
        std::fputs(WINDOW_VERSION_TEXT, stdout);
        status = 0;
        return true;
    case CommandLineResult::Error:
        std::fprintf(stderr, "kestrovarinda: %s\n%s", message.c_str(), WINDOW_USAGE);
        status = BAD_COMMAND_LINE;
        return true;
    case CommandLineResult::Run:
        break;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    WindowCommandLine options;
    int status = 0;
    if (answered_without_window(argc, argv, options, status)) return status;

    reset_program_state();
    set_svg_screen_writer(svg_write_screen);
    std::function<void()> open_file;
    if (!options.file.empty()) open_file = [file = options.file] { load_named_scene(file.c_str()); };
    // A display lost under the program ends it at once; the scene is kept first.
    sdl_backend_install(WindowSetup{options.fullscreen, options.scale, keep_unsaved_scene}, open_file);
    try {
        program_main();
    } catch (const ProgramExit& exit) {
        backend().close();
        // File, Exit and the close button end the program at once; a changed scene is
        // not lost with it.
        keep_unsaved_scene();
        return exit.code;
    } catch (const std::exception& error) {
        // A fault inside the program: leave graphics mode before saying what it was.
        backend().close();
        std::fprintf(stderr, "kestrovarinda: internal error: %s\n", error.what());
        return 1;
    }
}
