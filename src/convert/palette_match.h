// Colours of other tools' files to and from the program's 16 palette colours.
#pragma once

#include <cstdint>

// The palette colour nearest to (r, g, b) in 0..255 by squared distance; the lowest
// index wins a tie.
uint8_t nearest_palette_color(int r, int g, int b);
// The same for a colour of three fractions 0..1 (an OBJ material's Kd). Values outside
// 0..1, and NaN, count as the nearest end.
uint8_t nearest_palette_color_unit(double r, double g, double b);
// A component 0..255 from a fraction, clamped, rounded to nearest.
int unit_to_byte(double value);

// The 15-bit colours of binary STL facets: three 5-bit fields, red in the high one.
uint16_t palette_to_rgb555(uint8_t color);
// Red in bits 10..14 (VisCAM, SolidView) or, with red_low, in bits 0..4 (Materialise).
uint8_t rgb555_to_palette(uint16_t bits, bool red_low);

// glTF's colours are linear; the palette's are sRGB. These are the standard sRGB
// transfer functions, on fractions 0..1.
double srgb_to_linear(double value);
double linear_to_srgb(double value);
