// The headless player: runs the program in this process on a script of keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/gif_writer.h"
#include "platform/heap.h"

struct PlayOptions {
    bool from_file = false;   // true: read the script from keys_file
    std::string keys_file;
    std::string script_text;  // the script when !from_file
    size_t heap_budget = HEAP_DEFAULT_BUDGET;
    std::string final_png;    // written when the script runs out; empty for none
    std::string gif;          // the animated GIF recorded during the run; empty for none
    // Vector pictures written when the script runs out; empty for none.
    std::string final_svg;    // the screen
    std::string svg_scene;    // the work area's drawing, body by body
    std::string svg_plot;     // the visible edges for a pen plotter
    bool plot_hidden = false; // svg_plot: the hidden parts too, as a dashed layer
    bool plot_layers = false; // svg_plot: one layer per pen colour
    int gif_delay = GIF_DEFAULT_DELAY;  // hundredths of a second a picture
    // Where the @state lines go: null prints them to standard output.
    std::vector<std::string>* state_lines = nullptr;
    // The program to run; tests put a small loop of their own here.
    void (*program)() = nullptr;  // null: program_main
};

// The exit statuses of the player besides the program's own exit codes.
inline constexpr int PLAY_DONE = 0;       // the script ran out
inline constexpr int PLAY_FAILED = 1;     // a picture or the GIF could not be written
inline constexpr int PLAY_BAD_INPUT = 2;  // bad options or a malformed script

// The whole run: reads and parses the script, refusing a bad one before the program
// starts, then resets the program's state, installs the headless backend and runs the
// program. Returns PLAY_DONE after writing final_png once the script is used up, or the
// program's exit code when it ends by itself. With gif set, the picture at every
// keyboard wait and poll becomes a frame of that file, which is finished however the
// run ends; a GIF that cannot be written makes the run PLAY_FAILED. Messages go to
// standard error. Every call starts afresh, so runs can follow each other in one
// process.
int play_run(const PlayOptions& options);

enum class ArgsResult { Run, Help, Version, Error };

// The command line: [--keys FILE | --script TEXT] [--heap BYTES] [--final FILE.png]
// [--gif FILE.gif [--gif-delay CENTISECONDS]] [--svg FILE.svg] [--svg-scene FILE.svg]
// [--svg-plot FILE.svg [--hidden] [--layers]]. On Error, message says why.
ArgsResult parse_play_arguments(int argc, const char* const* argv, PlayOptions& options,
                                std::string& message);
extern const char* const PLAY_USAGE;
// "kestrovarinda-play VERSION", as --version prints it.
extern const char* const PLAY_VERSION_TEXT;

// kestrovarinda-play's whole run from its command line: help, version, a message on
// standard error for a bad one, or the run; an internal error ends it with status 3.
int play_program(int argc, const char* const* argv);
