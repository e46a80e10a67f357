// The window's title at a given time.
#include "platform/sdl/window_title.h"

namespace {

// A long path keeps its beginning and its end, which name the place and the file.
std::string shortened(const std::string& text) {
    if (text.size() <= NOTICE_MAX_CHARS) return text;
    const size_t head = NOTICE_MAX_CHARS / 3;
    const size_t tail = NOTICE_MAX_CHARS - head - 3;
    return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

}  // namespace

void WindowTitle::show_notice(const std::string& text, TimingClock::time_point now) {
    notice_ = shortened(text);
    notice_until_ = now + NOTICE_TIME;
}

std::string WindowTitle::at(TimingClock::time_point now) const {
    // An expired notice needs no clearing: the end is exclusive, so exactly NOTICE_TIME after
    // show_notice the standing title is back.
    if (!notice_.empty() && now < notice_until_) return std::string(WINDOW_TITLE) + " - " + notice_;
    return recording_ ? RECORDING_TITLE : WINDOW_TITLE;
}
