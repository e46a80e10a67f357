// The 3D cursor that picks points in space with the keyboard, and its marks on the screen.
#pragma once

#include <cstdint>

#include "scene/body_store.h"

// Every key press moves the cursor this far along one axis.
inline constexpr double CURSOR_STEP = 0.1;
inline constexpr int16_t RUBBER_LINE_COLOR = 12;
inline constexpr int16_t FINAL_LINE_COLOR = 4;
// Bytes of each of the two cursor images on the heap.
inline constexpr int CURSOR_IMAGE_BYTES = 200;
inline constexpr const char* CURSOR_NO_MEMORY_MESSAGE = "not enough memory!";

// Prepares the arrow image at start-up, while the screen is still blank. Without heap
// memory for the two images the program cannot go on and ends with exit code 0.
void cursor_init();

// Lets the user move the cursor from start (mode 0) or draw a vector from start
// (mode non-zero, with a rubber-band line) until Enter or Esc. Returns the point
// reached in a result that the next pick overwrites. On Enter a cross, and in line
// mode the final line, stay on the screen; Esc leaves no mark.
const Vertex* pick_point(const Vertex* start, int16_t mode);

// Draws the read-out box with the point's coordinates in the bottom-left of the work area.
void draw_coordinate_readout(const Vertex& point);
// Draws a small cross at the point's perspective image, in the line colour.
void draw_point_cross(const Vertex& point);
// Draws a line between the perspective images of two points.
void draw_projected_line(const Vertex& a, const Vertex& b, int16_t color);

// Where the cursor's marks for a point go: its perspective image, or false when the
// point has no image worth drawing. That is a point on or behind the observer's plane
// (its image would be missing or mirrored) and one whose image lies so far out that it
// was cut to the 16-bit range.
bool cursor_screen_position(const Vertex& point, ScreenPoint& position);
