// Animated GIF files in the 16-colour palette, written one picture at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// How long each picture is shown, in hundredths of a second, unless told otherwise:
// twelve and a half pictures a second.
inline constexpr int GIF_DEFAULT_DELAY = 8;
// The longest delay a GIF frame can hold.
inline constexpr int GIF_MAX_DELAY = 65535;

// One GIF file being written. The palette is the file's own colour table, the file
// loops for ever, and each frame after the first stores only the rectangle that
// changed. A picture like the one before it is not stored again: the frame before
// is shown one delay longer instead.
class GifWriter {
public:
    GifWriter();
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Begins the file for pictures of width x height palette indices, each shown for
    // delay hundredths of a second (1 to GIF_MAX_DELAY). The pictures go into a new
    // temporary file beside path until close. False when that cannot be created or the
    // numbers are out of range.
    bool open(const std::string& path, int width, int height, int delay);
    // Adds a picture of width x height palette indices, row by row. Indices above 15
    // keep their low four bits.
    void add(const uint8_t* pixels);
    // Gives the picture added last `delay` hundredths (1 to GIF_MAX_DELAY) in place of
    // the writer's own delay, for a recording that knows only afterwards how long a
    // picture was on the screen. A still frame that would grow beyond GIF_MAX_DELAY
    // keeps the longest delay a frame holds.
    void retime_last(int delay);
    // Writes the last frame and the end of the file and renames it over path, unless
    // path is a link or anything other than a regular file. False when anything since
    // open could not be written, which removes the temporary and leaves path as it was;
    // the writer is closed either way.
    bool close();
    // Why the last open or close failed, as a person reads it.
    const std::string& failure_reason() const { return why_; }

    bool is_open() const;
    // The frames in the file so far, counting the one still waiting for its delay.
    int frame_count() const;

private:
    struct File;
    std::unique_ptr<File> file_;
    std::string why_;
};
