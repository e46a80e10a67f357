// The graphics layer over the platform screen.
#include "gfx/gfx.h"

#include "platform/backend.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "svg/display_list.h"

// Passes drawing calls on to the platform screen and repeats each one that draws or moves an image
// to the display recorder, with the same coordinates. Colour, font, line style and write mode are
// state the screen keeps between calls, so a primitive sets its colour before it draws. Only the
// pixel's record call is given a colour. The backend is opened before the screen is reset.
void gfx_init() {
    backend().open();
    screen_reset();
}

void gfx_close() { backend().close(); }

int16_t gfx_max_x() { return static_cast<int16_t>(screen_max_x()); }
int16_t gfx_max_y() { return static_cast<int16_t>(screen_max_y()); }

void gfx_put_pixel(int16_t x, int16_t y, int16_t color) {
    screen_put_pixel(x, y, color);
    display_record_pixel(x, y, color);
}

void gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
    screen_set_color(color);
    screen_line(x1, y1, x2, y2);
    display_record_line(x1, y1, x2, y2);
}

void gfx_set_write_mode(int16_t mode) { screen_set_write_mode(mode); }

// The thickness is ignored. The colour set here lasts only until the next call that sets one, such
// as gfx_line.
void gfx_set_line_style(int16_t style, uint16_t pattern, int16_t /*thickness*/, int16_t color) {
    screen_set_color(color);
    screen_set_line_style(style, pattern);
}

// Only the fill colour changes; the line colour stays as the last call left it.
void gfx_bar(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t color) {
    screen_set_fill_color(color);
    screen_bar(left, top, right, bottom);
    display_record_bar(left, top, right, bottom);
}

void gfx_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t color) {
    screen_set_color(color);
    screen_rectangle(left, top, right, bottom);
    display_record_rect(left, top, right, bottom);
}

void gfx_fill_poly(int16_t n, const int16_t* points, int16_t outline_color, int16_t fill_color) {
    screen_set_color(outline_color);
    screen_set_fill_color(fill_color);
    screen_fill_poly(n, points);
    display_record_poly(true, n, points);
}

void gfx_draw_poly(int16_t n, const int16_t* points, int16_t color) {
    screen_set_color(color);
    screen_draw_poly(n, points);
    display_record_poly(false, n, points);
}

void gfx_text_style(int16_t font, int16_t color) {
    screen_set_color(color);
    screen_set_font(font);
}

int16_t gfx_text_height(const char* text) { return static_cast<int16_t>(screen_text_height(text)); }
int16_t gfx_text_width(const char* text) { return static_cast<int16_t>(screen_text_width(text)); }
// Takes no colour or font, so gfx_text_style must come after any gfx_line, gfx_rect or polygon
// call, which set the same current colour.
void gfx_text(int16_t x, int16_t y, const char* text) {
    screen_text(x, y, text);
    display_record_text(x, y, text);
}

uint16_t gfx_image_size(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return static_cast<uint16_t>(screen_image_size(left, top, right, bottom));
}

// The image must be a heap block, as its capacity is looked up from the pointer and bounds the
// copy.
void gfx_get_image(int16_t left, int16_t top, int16_t right, int16_t bottom, void* image) {
    screen_get_image(left, top, right, bottom, image, heap_block_size(image));
    display_record_get_image(left, top, right, bottom, image, heap_block_size(image));
}

void gfx_put_image(int16_t x, int16_t y, const void* image, int16_t operation) {
    screen_put_image(x, y, image, heap_block_size(image), operation);
    display_record_put_image(x, y, image, heap_block_size(image), operation);
}
