// Reading the window program's options; nothing here opens a window.
#include "app/window_command_line.h"

#include <charconv>
#include <string>
#include <string_view>

#ifndef KV_VERSION
// Turns the argument list into a WindowCommandLine and a result that tells the caller whether to
// run, print something or stop. One pass goes over the words, handing scales to read_scale and
// file names to take_file, which both fill in message when they refuse. The first bad word ends
// the pass, so after an Error the options may be partly filled.
#define KV_VERSION "unknown"
#endif

const char* const WINDOW_USAGE =
    "Usage: kestrovarinda [--fullscreen] [--scale N] [--recover | FILE.3d]\n"
    "The keyboard-driven 3D solid modeller in a window. With FILE, the scene file is\n"
    "loaded after start-up, as File, Load does.\n"
    "\n"
    "  --fullscreen     start full screen (Alt+Enter switches)\n"
    "  --scale N        open the window at N times the 640 x 480 screen (1 to 8)\n"
    "  --recover        open the newest scene kept from a run that ended unsaved\n"
    "  --recover=list   list the kept scenes, newest first, and exit\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

const char* const WINDOW_VERSION_TEXT =
    "kestrovarinda " KV_VERSION "\n"
    "Copyright (c) 2026 The Kestrovarinda developers\n"
    "MIT License: this is free software; you may change and redistribute it.\n";

namespace {

// The whole text must be one number in range: "2x" fails because reading stops before its end,
// "+2" because from_chars takes no plus sign, and "0" by the range. scale is written only on
// success.
bool read_scale(std::string_view text, int& scale, std::string& message) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > WINDOW_MAX_SCALE) {
        message = "--scale takes a whole number from 1 to " + std::to_string(WINDOW_MAX_SCALE) + ", not '" +
                  std::string(text) + "'";
        return false;
    }
    scale = value;
    return true;
}

bool take_file(std::string_view arg, WindowCommandLine& options, std::string& message) {
    if (options.recover) {
        message = "--recover opens the kept scene, not also '" + std::string(arg) + "'";
        return false;
    }
    if (!options.file.empty()) {
        message = "only one scene file can be opened, not also '" + std::string(arg) + "'";
        return false;
    }
    // An empty file field means that no file was given, so an empty name has to be refused here
    // rather than stored.
    if (arg.empty()) {
        message = "the scene file name is empty";
        return false;
    }
    options.file = arg;
    return true;
}

}  // namespace

CommandLineResult parse_window_command_line(int argc, const char* const* argv, WindowCommandLine& options,
                                            std::string& message) {
    bool options_end = false;
    // Help and version are answered only once every other word is known to be sound.
    CommandLineResult answer = CommandLineResult::Run;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" or an empty word counts as a file name, as does every word after "--".
        const bool option = !options_end && arg.size() > 1 && arg[0] == '-';
        bool ok = true;
        if (!option) {
            ok = take_file(arg, options, message);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help") {
            // The first of the answering options wins: --version --help still gives the version.
            if (answer == CommandLineResult::Run) answer = CommandLineResult::Help;
        } else if (arg == "--version") {
            if (answer == CommandLineResult::Run) answer = CommandLineResult::Version;
        } else if (arg == "--recover=list") {
            if (answer == CommandLineResult::Run) answer = CommandLineResult::ListKept;
        } else if (arg == "--recover") {
            // Catches a file given before --recover; take_file catches the opposite order.
            ok = options.file.empty();
            if (!ok) message = "--recover opens the kept scene, not also '" + options.file + "'";
            options.recover = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--scale") {
            if (i + 1 >= argc) {
                message = "--scale needs a number";
                return CommandLineResult::Error;
            }
            // Stepping i uses up the number, so the loop does not take it for a file name. In
            // "--scale --help" the second word is read as the number and refused.
            ok = read_scale(argv[++i], options.scale, message);
        } else if (arg.substr(0, 8) == "--scale=") {
            ok = read_scale(arg.substr(8), options.scale, message);
        } else {
            // Near misses end here too, such as "--scales" or "--recover=all".
            message = "unknown option '" + std::string(arg) + "'";
            return CommandLineResult::Error;
        }
        if (!ok) return CommandLineResult::Error;
    }
    return answer;
}
