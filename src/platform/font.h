// The two fonts linked into the program: font 0, the 8 x 8 bitmap font, and font 2,
// the small stroked font. Both draw only their strokes, in the current colour.
#pragma once

int font_text_width(int font, const char* text);
int font_text_height(int font, const char* text);
// Draws text with its top-left corner at (x, y) through screen_plot.
void font_draw_text(int font, int x, int y, const char* text);
