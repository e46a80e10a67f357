// The window's tick clock and frame rhythm, kept apart from SDL so that they can be tested.
#pragma once

#include <chrono>
#include <cstdint>

using TimingClock = std::chrono::steady_clock;

// The whole ticks, at 18.2 a second, in the time since the clock started.
uint32_t ticks_in(TimingClock::duration elapsed);

// Keeps the picture to one frame a display refresh. Without a present that waits for
// the refresh, each frame is due one refresh after the one before, or at once when the
// program took longer than that to draw it; frames never come closer together.
class FramePacer {
public:
    void set_interval(TimingClock::duration interval) { interval_ = interval; }
    // When a frame asked for at now may be shown: now, or a later time to sleep until.
    TimingClock::time_point frame_due(TimingClock::time_point now);
    // Notes a present that is meant to wait for the refresh. Presents that keep coming
    // back in under half a refresh show that it does not; then the pacer stops trusting it.
    void vsync_presented(TimingClock::time_point now);
    bool trusts_vsync() const { return trust_vsync_; }

private:
    TimingClock::duration interval_ = std::chrono::microseconds(16'667);
    TimingClock::time_point next_{};
    TimingClock::time_point last_present_{};
    int fast_presents_ = 0;
    bool trust_vsync_ = true;
};
