// The window's GIF recording: one numbered file, a frame at every wait and poll.
#include "platform/sdl/gif_recording.h"

#include <cstdio>
#include <optional>

#include "platform/gif_writer.h"
#include "platform/screen.h"
#include "platform/sdl/gif_timing.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_video.h"

namespace {

// The writer puts the file under a new temporary name until it is finished and then
// renames it over the claimed, empty file.
struct Recording {
    GifWriter gif;
    std::string path;
    GifFrameTimer timer;
    std::optional<TimingClock::time_point> last_capture;
};

Recording recording;

// The picture before this one was on the screen from its capture until now.
void add_screen(TimingClock::time_point now) {
    if (recording.last_capture) {
        recording.gif.retime_last(recording.timer.delay_for(now - *recording.last_capture));
    }
    recording.gif.add(&screen.pixels[0][0]);
    recording.last_capture = now;
}

void start(const std::string& folder) {
    const std::string path = claim_numbered_file(folder, ".gif");
    if (path.empty() || !recording.gif.open(path, SCREEN_WIDTH, SCREEN_HEIGHT, GIF_DEFAULT_DELAY)) {
        if (!path.empty()) std::remove(path.c_str());
        std::fprintf(stderr, "kestrovarinda: a recording could not be started here\n");
        return;
    }
    recording.path = path;
    recording.timer = GifFrameTimer{};
    recording.last_capture.reset();
    gif_recording_capture();
    video_show_recording(true);
    std::fprintf(stderr, "kestrovarinda: recording to %s (Shift+F12 stops)\n", path.c_str());
}

}  // namespace

void gif_recording_toggle(const std::string& folder) {
    if (gif_recording_active()) gif_recording_stop();
    else start(folder);
}

void gif_recording_capture() {
    if (gif_recording_active()) add_screen(TimingClock::now());
}

void gif_recording_stop() {
    if (!gif_recording_active()) return;
    // The screen may have changed since the last wait; it is the last picture, which
    // was seen no longer.
    gif_recording_capture();
    recording.gif.retime_last(GIF_SHORTEST_WINDOW_DELAY);
    const int frames = recording.gif.frame_count();
    const bool written = recording.gif.close();
    video_show_recording(false);
    if (written) {
        std::fprintf(stderr, "kestrovarinda: recording written to %s (%d frame%s)\n", recording.path.c_str(), frames,
                     frames == 1 ? "" : "s");
    } else {
        std::remove(recording.path.c_str());
        std::fprintf(stderr, "kestrovarinda: the recording %s could not be written\n", recording.path.c_str());
    }
}

bool gif_recording_active() { return recording.gif.is_open(); }
