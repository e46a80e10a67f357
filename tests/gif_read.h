// Test helper: animated GIFs read back through giflib, each frame drawn over the ones
// before it, as a viewer shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/palette.h"

struct GifFrame {
    std::vector<uint8_t> picture;  // the whole picture once this frame is drawn
    int left, top, width, height;  // the rectangle the frame itself holds
    int delay;                     // hundredths of a second
    int disposal;                  // what becomes of the frame under the next
};

struct GifContents {
    int width = 0, height = 0;
    std::vector<PaletteColor> colors;  // the global colour table
    bool loops_forever = false;        // a NETSCAPE2.0 block with a repeat count of 0
    std::vector<GifFrame> frames;
};

// Reads the whole file. False, with a message, when giflib cannot read it, a frame has
// no delay or a frame lies outside the picture.
bool read_gif(const std::string& path, GifContents& out, std::string& message);
