// The program in a window: the SDL backend, start-up and the way out.
#include <cstdio>
#include <exception>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/sdl/sdl_backend.h"

int main() {
    reset_program_state();
    sdl_backend_install();
    try {
        program_main();
    } catch (const ProgramExit& exit) {
        backend().close();
        return exit.code;
    } catch (const std::exception& error) {
        // A fault inside the program: leave graphics mode before saying what it was.
        backend().close();
        std::fprintf(stderr, "kestrovarinda: internal error: %s\n", error.what());
        return 1;
    }
}
