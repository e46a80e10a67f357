// Test helper: the window backend under a program that only reads keys and prints them.
//
// Usage: key_echo wait|poll
// Opens the window and prints each key byte it reads, as a decimal number and a space,
// until the window is closed; then prints "exit N" and ends with status N. "wait" reads
// with kbd_read alone; "poll" asks kbd_hit in a loop before each read, as an animation
// that watches for a key does.
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_backend.h"

namespace {

[[noreturn]] void echo_keys(bool poll) {
    backend().open();
    for (;;) {
        if (poll) {
            while (!kbd_hit()) {
            }
        }
        std::printf("%d ", kbd_read());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "wait") != 0 && std::strcmp(argv[1], "poll") != 0)) {
        std::fprintf(stderr, "usage: key_echo wait|poll\n");
        return 2;
    }
    sdl_backend_install();
    try {
        echo_keys(std::strcmp(argv[1], "poll") == 0);
    } catch (const ProgramExit& exit) {
        backend().close();
        std::printf("exit %d\n", exit.code);
        return exit.code;
    }
}
