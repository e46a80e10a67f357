// Where the 640 x 480 picture goes: the window's first size and the picture's place in it.
#pragma once

struct PictureRect {
    int x, y, w, h;
};

// The whole multiple of the screen that the window opens at: twice the screen, or
// the largest multiple that fits the usable display area, and at least once.
int initial_window_scale(int usable_width, int usable_height);

// The picture in a window of the given size in pixels: the largest whole multiple of
// the screen that fits, centred; a window smaller than the screen gets the picture
// shrunk to fit with its shape kept. Empty for an empty window.
PictureRect picture_rect(int window_width, int window_height);
