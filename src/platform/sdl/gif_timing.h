// How long each picture of a window recording shows: the time it was on the screen.
#pragma once

#include "platform/sdl/frame_timing.h"

// Players stretch delays under two hundredths, so no frame gets less.
inline constexpr int GIF_SHORTEST_WINDOW_DELAY = 2;

// Turns the times pictures were on the screen into GIF delays in whole hundredths. What
// rounding leaves over goes into the next delay, so that a run of frames keeps its
// length; a delay raised to the shortest one is not paid back by later frames.
class GifFrameTimer {
public:
    int delay_for(TimingClock::duration shown);

private:
    double carried_ = 0;  // hundredths
};
