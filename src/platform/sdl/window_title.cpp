// The window's title at a given time.
#include "platform/sdl/window_title.h"

void WindowTitle::show_notice(const std::string& text, TimingClock::time_point now) {
    notice_ = text;
    notice_until_ = now + NOTICE_TIME;
}

std::string WindowTitle::at(TimingClock::time_point now) const {
    // An expired notice needs no clearing: the end is exclusive, so exactly NOTICE_TIME after
    // show_notice the standing title is back.
    if (!notice_.empty() && now < notice_until_) return std::string(WINDOW_TITLE) + " - " + notice_;
    return recording_ ? RECORDING_TITLE : WINDOW_TITLE;
}
