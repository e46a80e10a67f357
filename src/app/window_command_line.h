// The command line of the program in a window:
// kestrovarinda [--fullscreen] [--scale N] [--recover[=list] | FILE.3d].
#pragma once

#include <string>

struct WindowCommandLine {
    bool fullscreen = false;
    int scale = 0;     // whole multiples of the screen the window opens at; 0: as fits
    std::string file;  // the scene loaded after start-up; empty for none
    bool recover = false;  // the newest kept scene is loaded after start-up
};

inline constexpr int WINDOW_MAX_SCALE = 8;

enum class CommandLineResult { Run, Help, Version, ListKept, Error };

// GNU style: long options, "--scale N" or "--scale=N", "--" before a file whose name
// begins with a dash, at most one file, or --recover in its place. A bad option is an
// error wherever it stands, also after --help or --version. On Error, message says what
// is wrong in one line.
CommandLineResult parse_window_command_line(int argc, const char* const* argv, WindowCommandLine& options,
                                            std::string& message);

extern const char* const WINDOW_USAGE;
// "kestrovarinda VERSION" and the licence, as --version prints them.
extern const char* const WINDOW_VERSION_TEXT;
