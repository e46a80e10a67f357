// The program's drawing operations: each folds the setting of its colour or fill into
// the call, so a caller passes the colour with every primitive.
#pragma once

#include <cstdint>

// The modes and fonts are the screen's: WriteMode, LineStyle, PutOperation and FontId.
#include "platform/draw_modes.h"

void gfx_init();
void gfx_close();
int16_t gfx_max_x();
int16_t gfx_max_y();

void gfx_put_pixel(int16_t x, int16_t y, int16_t color);
void gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color);
void gfx_set_write_mode(int16_t mode);
void gfx_set_line_style(int16_t style, uint16_t pattern, int16_t thickness, int16_t color);
void gfx_bar(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t color);
void gfx_rect(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t color);
// points: n pairs (x, y). The fill closes the polygon itself; the outline of
// gfx_draw_poly does not.
void gfx_fill_poly(int16_t n, const int16_t* points, int16_t outline_color, int16_t fill_color);
void gfx_draw_poly(int16_t n, const int16_t* points, int16_t color);

void gfx_text_style(int16_t font, int16_t color);
int16_t gfx_text_height(const char* text);
int16_t gfx_text_width(const char* text);
void gfx_text(int16_t x, int16_t y, const char* text);

// Saved images live in blocks of the budgeted heap: gfx_get_image never writes past
// the block it is given.
uint16_t gfx_image_size(int16_t left, int16_t top, int16_t right, int16_t bottom);
void gfx_get_image(int16_t left, int16_t top, int16_t right, int16_t bottom, void* image);
void gfx_put_image(int16_t x, int16_t y, const void* image, int16_t operation);
