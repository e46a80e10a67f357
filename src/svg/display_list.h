// The drawing operations that make up the picture on the screen now, kept so that the
// screen can be written as a vector picture.
//
// Every operation of the graphics layer is appended in drawing order. The list is the
// picture now, not all that was ever drawn: a clear of the screen empties it, an opaque
// bar, restored rectangle or rendered frame drops every earlier operation that lies
// wholly under it, an XOR drawing repeated (which undoes itself) takes both away, and a
// saved rectangle put back drops what was drawn over it since. Operations older than a
// rectangle still saved are kept, as putting it back shows them again. A rendered frame
// is one operation: its faces are drawn again from the scene when the picture is
// written. The list is bounded: past MAX_DISPLAY_OPS operations or MAX_DISPLAY_BYTES of
// saved pixels it is replaced by one image of the screen as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DrawKind : uint8_t { Pixel, Line, Bar, Rect, FillPoly, DrawPoly, Text, Image, Frame };

struct DrawOp {
    DrawKind kind;
    uint8_t color;       // lines, outlines, text, pixels
    uint8_t fill;        // bars, polygon interiors
    uint8_t write_mode;  // WRITE_COPY or WRITE_XOR; images: their PutOperation
    uint8_t font;
    uint16_t pattern;    // the line pattern, 0xFFFF for solid lines
    int16_t box[4];      // left, top, right, bottom of every pixel it may touch
    uint32_t seq;        // drawing order, never reused
    std::vector<int16_t> points;  // Line/Bar/Rect/Frame: 4 numbers; polygons: pairs; Pixel, Image, Text: x, y
    std::string text;             // Text
    std::vector<uint8_t> image;   // Image: a saved image as screen_get_image packs it
};

inline constexpr size_t MAX_DISPLAY_OPS = 20000;
inline constexpr size_t MAX_DISPLAY_BYTES = size_t{8} << 20;

// The operations of the picture now, oldest first.
const std::vector<DrawOp>& display_list();

// The screen was cleared or reset: nothing drawn is left.
void display_list_reset();

// Called by the graphics layer after each primitive has drawn, reading the colour and
// modes from the screen's state.
void display_record_pixel(int x, int y, int color);
void display_record_line(int x1, int y1, int x2, int y2);
void display_record_bar(int left, int top, int right, int bottom);
void display_record_rect(int left, int top, int right, int bottom);
void display_record_poly(bool filled, int n, const int16_t* points);
void display_record_text(int x, int y, const char* text);
void display_record_get_image(int left, int top, int right, int bottom, const void* image, size_t capacity);
void display_record_put_image(int x, int y, const void* image, size_t capacity, int operation);

// A render draws its frame between these two: what it draws is not recorded piece by
// piece; the frame becomes one operation over the work area, which it clears.
void display_frame_begin();
void display_frame_end(int left, int top, int right, int bottom);

// While a capture is set, operations are appended to it as they are and the list is
// left alone: the picture writer draws a frame's faces again this way.
void display_capture(std::vector<DrawOp>* target);

// The box of a bitmap or stroked text at (x, y).
void display_text_box(int font, int x, int y, const char* text, int16_t box[4]);
