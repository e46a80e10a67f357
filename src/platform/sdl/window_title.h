// The window's title: the program's name, whether a recording runs, and for a few
// seconds what the last screenshot or recording became.
#pragma once

#include <chrono>
#include <string>

#include "platform/sdl/frame_timing.h"

inline constexpr const char* WINDOW_TITLE = "Kestrovarinda";
inline constexpr const char* RECORDING_TITLE = "Kestrovarinda - recording a GIF (Shift+F12 stops)";
inline constexpr std::chrono::seconds NOTICE_TIME{4};
// A longer notice is shortened in its middle.
inline constexpr size_t NOTICE_MAX_CHARS = 120;

class WindowTitle {
public:
    void set_recording(bool recording) { recording_ = recording; }
    // Shows "Kestrovarinda - text" from now for NOTICE_TIME, over the title it replaces.
    // A text longer than NOTICE_MAX_CHARS keeps its beginning and its end.
    void show_notice(const std::string& text, TimingClock::time_point now);
    std::string at(TimingClock::time_point now) const;

private:
    bool recording_ = false;
    std::string notice_;
    TimingClock::time_point notice_until_{};
};
