// Test helper: the first and the last picture of an animated GIF, as PNG files.
//
// Usage: gif_frames FILE.gif FIRST.png LAST.png [DELAYS.txt]
// Prints "WIDTH HEIGHT FRAMES" and writes the picture a viewer shows after the first
// frame and after the last one; with DELAYS.txt, also each frame's delay in hundredths
// of a second, one a line. Exit status 0, or 1 with a message when the file cannot
// be read, holds no frame, or a picture cannot be written.
#include <cstdio>
#include <string>

#include "gif_read.h"
#include "files/png_io.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: gif_frames FILE.gif FIRST.png LAST.png [DELAYS.txt]\n");
        return 1;
    }
    GifContents gif;
    std::string message;
    if (!read_gif(argv[1], gif, message)) {
        std::fprintf(stderr, "gif_frames: %s\n", message.c_str());
        return 1;
    }
    if (gif.frames.empty()) {
        std::fprintf(stderr, "gif_frames: %s holds no frame\n", argv[1]);
        return 1;
    }
    if (argc == 5) {
        FILE* delays = std::fopen(argv[4], "w");
        if (delays == nullptr) {
            std::fprintf(stderr, "gif_frames: cannot write %s\n", argv[4]);
            return 1;
        }
        for (const GifFrame& frame : gif.frames) std::fprintf(delays, "%d\n", frame.delay);
        std::fclose(delays);
    }
    std::printf("%d %d %zu\n", gif.width, gif.height, gif.frames.size());
    if (!png_write_indexed(argv[2], gif.frames.front().picture.data(), gif.width, gif.height) ||
        !png_write_indexed(argv[3], gif.frames.back().picture.data(), gif.width, gif.height)) {
        std::fprintf(stderr, "gif_frames: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
