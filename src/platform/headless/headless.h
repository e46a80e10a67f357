// The headless backend: the keyboard and the clock are fed from a list of script items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

enum class ScriptItemKind : uint8_t {
    Key,     // one key: one byte, or 0 and a scan code for an extended key
    Shot,    // write the screen to path
    Frames,  // the next count keyboard polls report no key
    Ticks,   // advance the clock by count ticks
    State,   // print the program's state through the state hook
    Record,  // the frame hook is called from the next keyboard wait or poll on
    Svg,     // write the screen to path as SVG, through the SVG hook
};

struct ScriptItem {
    ScriptItemKind kind;
    uint8_t bytes[2];      // Key: the key bytes
    uint8_t byte_count;    // Key: 1 or 2
    uint32_t count;        // Frames, Ticks
    std::string path;      // Shot, Svg
    int line;              // where the item came from, for messages
};

// Thrown from a keyboard read or poll once the script is used up.
struct ScriptExhausted {};

// Thrown when a directive cannot be carried out, for example a picture that cannot be
// written. The message names the script line.
struct HeadlessError {
    std::string message;
};

// Prints the program's state; the player supplies it so that the backend does not
// depend on the program.
using StateHook = void (*)();

// Called at every keyboard wait and poll before the script is handled there, so that
// it sees the picture the program has drawn since the last wait or poll. It is called
// from the start of the run, or, when the script holds a Record item, from the first
// wait or poll after that item.
using FrameHook = void (*)();

// Starts a run: the script from its beginning, the clock at zero, no hooks.
void headless_load(std::vector<ScriptItem> items);
void headless_set_state_hook(StateHook hook);
void headless_set_frame_hook(FrameHook hook);
// Writes the screen as SVG for an Svg item; false with the reason in why. The player
// supplies it, as the backend does not know the program's drawing.
using SvgHook = bool (*)(const std::string& path, std::string& why);
void headless_set_svg_hook(SvgHook hook);
const Backend* headless_backend();
