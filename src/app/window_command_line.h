// The command line of the program in a window: kestrovarinda [--fullscreen] [--scale N] [FILE.3d].
#pragma once

#include <string>

struct WindowCommandLine {
    bool fullscreen = false;
    int scale = 0;     // whole multiples of the screen the window opens at; 0: as fits
    std::string file;  // the scene loaded after start-up; empty for none
};

inline constexpr int WINDOW_MAX_SCALE = 8;

enum class CommandLineResult { Run, Help, Version, Error };

// GNU style: long options, "--scale N" or "--scale=N", "--" before a file whose name
// begins with a dash, at most one file. On Error, message says what is wrong in one line.
CommandLineResult parse_window_command_line(int argc, const char* const* argv, WindowCommandLine& options,
                                            std::string& message);

extern const char* const WINDOW_USAGE;
// "kestrovarinda VERSION" and the licence, as --version prints them.
extern const char* const WINDOW_VERSION_TEXT;
