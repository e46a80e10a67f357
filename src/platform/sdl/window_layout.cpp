// The window's first size and the integer-scaled, centred picture.
#include "platform/sdl/window_layout.h"

#include <algorithm>

#include "platform/screen.h"

namespace {

constexpr int PREFERRED_SCALE = 2;

// Each division rounds down and the smaller count wins: 1920 x 1000 gives min(3, 2) = 2. A result
// of 0 means the screen does not fit even once.
int whole_factor(int width, int height) {
    return std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT);
}

PictureRect centred(int window_width, int window_height, int w, int h) {
    return PictureRect{(window_width - w) / 2, (window_height - h) / 2, w, h};
}

}  // namespace

int initial_window_scale(int usable_width, int usable_height) {
    // The lower bound turns a 0 from a small display into 1, so the window may then exceed the
    // usable area.
    return std::clamp(whole_factor(usable_width, usable_height), 1, PREFERRED_SCALE);
}

PictureRect picture_rect(int window_width, int window_height) {
    if (window_width <= 0 || window_height <= 0) return PictureRect{0, 0, 0, 0};
    const int factor = whole_factor(window_width, window_height);
    if (factor >= 1) {
        return centred(window_width, window_height, SCREEN_WIDTH * factor, SCREEN_HEIGHT * factor);
    }
    // Smaller than the screen: the side that is shorter in proportion sets the size.
    if (window_width * SCREEN_HEIGHT <= window_height * SCREEN_WIDTH) {
        // A 320 x 400 window gives h = 320 * 480 / 640 = 240, placed at y = 80. The minimum of 1
        // matters when the division rounds down to 0.
        const int h = std::max(1, window_width * SCREEN_HEIGHT / SCREEN_WIDTH);
        return centred(window_width, window_height, window_width, h);
    }
    const int w = std::max(1, window_height * SCREEN_WIDTH / SCREEN_HEIGHT);
    return centred(window_width, window_height, w, window_height);
}
