// The window's GIF recording: one numbered file, a frame at every wait and poll.
#include "platform/sdl/gif_recording.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "files/gif_writer.h"
#include "platform/screen.h"
#include "platform/sdl/gif_timing.h"
#include "platform/sdl/picture_folders.h"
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

// Claims the name and opens the writer on it; the claimed name is given back when the
// writer cannot start.
std::string open_in(const std::string& folder, std::string& why) {
    std::string path = claim_numbered_file(folder, ".gif", why);
    if (path.empty()) return "";
    if (recording.gif.open(path, SCREEN_WIDTH, SCREEN_HEIGHT, GIF_DEFAULT_DELAY)) return path;
    why = recording.gif.failure_reason();
    std::remove(path.c_str());
    return "";
}

void start(const std::vector<std::string>& folders) {
    std::string why;
    const std::string path = write_in_first_folder(folders, open_in, why);
    if (path.empty()) {
        std::fprintf(stderr, "kestrovarinda: a recording could not be started (%s)\n", why.c_str());
        video_show_notice("recording not started: " + why);
        return;
    }
    recording.path = path;
    recording.timer = GifFrameTimer{};
    recording.last_capture.reset();
    gif_recording_capture();
    video_show_recording(true);
    std::fprintf(stderr, "kestrovarinda: recording to %s (Shift+F12 stops)\n", path.c_str());
    video_show_notice("recording to " + shown_name(path) + " (Shift+F12 stops)");
}

}  // namespace

void gif_recording_toggle(const std::vector<std::string>& folders) {
    if (gif_recording_active()) gif_recording_stop();
    else start(folders);
}

void gif_recording_toggle() { gif_recording_toggle(picture_folders()); }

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
        video_show_notice(shown_name(recording.path) + " written, " + std::to_string(frames) +
                          (frames == 1 ? " frame" : " frames"));
    } else {
        std::remove(recording.path.c_str());
        const std::string& why = recording.gif.failure_reason();
        std::fprintf(stderr, "kestrovarinda: the recording %s could not be written: %s\n", recording.path.c_str(),
                     why.c_str());
        video_show_notice(shown_name(recording.path) + " not written: " + why);
    }
}

bool gif_recording_active() { return recording.gif.is_open(); }
