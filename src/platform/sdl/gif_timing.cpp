// GIF delays from screen times, rounded with the remainder carried on.
#include "platform/sdl/gif_timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "files/gif_writer.h"

int GifFrameTimer::delay_for(TimingClock::duration shown) {
    const double hundredths = std::chrono::duration<double, std::centi>(shown).count() + carried_;
    const double whole = std::round(std::min(hundredths, double{GIF_MAX_DELAY}));
    const int delay = std::max(GIF_SHORTEST_WINDOW_DELAY, static_cast<int>(whole));
    // Only the rounding is carried: a frame that was raised to the shortest delay does
    // not make the next ones shorter.
    carried_ = std::clamp(hundredths - delay, -0.5, 0.5);
    return delay;
}
