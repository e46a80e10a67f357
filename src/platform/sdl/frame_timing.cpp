// Ticks from elapsed time, and the rhythm of frames.
#include "platform/sdl/frame_timing.h"

#include "platform/clock.h"

namespace {

// This many presents in a row, each under half a refresh after the one before.
constexpr int FAST_PRESENTS_WITHOUT_VSYNC = 8;

}  // namespace

uint32_t ticks_in(TimingClock::duration elapsed) {
    const std::chrono::duration<double> seconds = elapsed;
    return static_cast<uint32_t>(seconds.count() * TICKS_PER_SECOND);
}

TimingClock::time_point FramePacer::frame_due(TimingClock::time_point now) {
    const TimingClock::time_point due = now < next_ ? next_ : now;
    next_ = due + interval_;
    return due;
}

void FramePacer::vsync_presented(TimingClock::time_point now) {
    const bool fast = now - last_present_ < interval_ / 2;
    fast_presents_ = fast ? fast_presents_ + 1 : 0;
    last_present_ = now;
    if (fast_presents_ >= FAST_PRESENTS_WITHOUT_VSYNC) trust_vsync_ = false;
}
