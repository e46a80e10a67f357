// The picture on the screen now as an SVG document.
#pragma once

#include <string>

struct ScreenSvgCounts {
    size_t operations;  // elements drawn from the display list
    size_t pixels;      // pixels the list does not account for, written as pixel runs
};

// The display list drawn again on a blank screen shows the picture now; pixels where it
// does not (XOR drawings, images put with other operations than copy, anything drawn
// outside the graphics layer) are added as runs of their colour after the operations.
std::string screen_svg(ScreenSvgCounts* counts = nullptr);
// Writes screen_svg() to path as write_file_replacing does; why names a failure.
bool svg_write_screen(const std::string& path, std::string& why);
