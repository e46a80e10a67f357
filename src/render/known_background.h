// Clearing the work area, and the time read-out: the render knows where it drew, so
// that the next clear sets only those boxes where the rest is known to be background.
#pragma once

#include <cstdint>

#include "ui/frame.h"

// A rectangle of the screen, edges inclusive, empty while left > right.
struct ScreenBox {
    int left = 1, top = 1, right = 0, bottom = 0;

    bool empty() const { return left > right || top > bottom; }
    // Grows the box to take in the rectangle from (l, t) to (r, b).
    void add(int l, int t, int r, int b);
    // Returns the part of the box inside the work area.
    ScreenBox within(const WorkArea& wa) const;
};

// The work area as the last render left it: the background everywhere outside the
// boxes. It says so only while the screen's change count is the one it was taken at
// (nothing has been drawn since) and the work area and background are those it was
// taken with; then the next clear need set only the boxes, which gives the same pixels
// as setting all of the work area. In Movie Maker a frame thereby clears what the
// frame before it drew rather than the whole work area.
struct KnownBackground {
    bool valid = false;
    uint32_t changes = 0;
    WorkArea area{};
    int16_t background = 0;
    ScreenBox boxes[2];  // the faces' and the time's, apart: together they would take in much more

    // True when the screen still is as the last render left it, in the same work area
    // and background.
    bool holds() const;
};

// What the render under way has drawn since it cleared the work area. Every face it
// draws has all its corners in the work area and all its pixels, filled or outlined,
// within the box of its corners.
struct FrameBoxes {
    bool cleared = false;
    ScreenBox faces, time;
};

// Sets the work area to the background, as gfx_bar would: all of it, or only the boxes
// the last render drew where the rest is known to be background.
void clear_work_area();
// Draws the time read-out in the corner of the work area for a render of that many
// ticks.
void draw_render_time(uint32_t ticks);

// Starts the boxes of a render: nothing drawn and nothing cleared yet.
void frame_boxes_start();
// Takes the corner box of a run of faces into the render's box of faces.
void frame_boxes_add_faces(int left, int top, int right, int bottom);
// Ends a render: when it cleared the work area, its boxes become what the work area
// is known to hold outside the background.
void frame_boxes_finish();
