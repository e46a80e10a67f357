// kestrovarinda-play: the program without a window, driven by a script of keys.
#include <cstdio>
#include <exception>
#include <string>

#include "play/play.h"

int main(int argc, char** argv) {
    PlayOptions options;
    std::string message;
    switch (parse_play_arguments(argc, argv, options, message)) {
    case ArgsResult::Help:
        std::fputs(PLAY_USAGE, stdout);
        return 0;
    case ArgsResult::Version:
        std::fputs(PLAY_VERSION_TEXT, stdout);
        return 0;
    case ArgsResult::Error:
        std::fprintf(stderr, "kestrovarinda-play: %s (see kestrovarinda-play --help)\n", message.c_str());
        return PLAY_BAD_INPUT;
    case ArgsResult::Run:
        break;
    }
    try {
        return play_run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrovarinda-play: internal error: %s\n", error.what());
        return 3;
    }
}
