// Nearest palette colours and the 5-bit colour fields of STL.
#include "convert/palette_match.h"

#include <cmath>

#include "platform/palette.h"

// Brings colours from other formats to the palette and back. Each match ends in
// nearest_palette_color, which takes components in 0..255, so fractions first pass through
// unit_to_byte and 5-bit fields through five_bit_to_byte. The sRGB transfer functions stand apart
// from the matching.
uint8_t nearest_palette_color(int r, int g, int b) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        const long dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
        const long distance = dr * dr + dg * dg + db * db;
        // A negative best_distance means no entry has been tried yet; the strict comparison keeps
        // the earlier of two equal entries.
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

int unit_to_byte(double value) {
    // Written so that NaN fails the first test and ends up as 0.
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 255;
    return static_cast<int>(std::lround(value * 255.0));
}

uint8_t nearest_palette_color_unit(double r, double g, double b) {
    return nearest_palette_color(unit_to_byte(r), unit_to_byte(g), unit_to_byte(b));
}

namespace {

// Adding about half the divisor rounds to nearest: 128 gives (3968 + 127) / 255 = 16, and 16 goes
// back to (4080 + 15) / 31 = 132.
int byte_to_5bit(uint8_t value) { return (value * 31 + 127) / 255; }
int five_bit_to_byte(int value) { return (value * 255 + 15) / 31; }

}  // namespace

uint16_t palette_to_rgb555(uint8_t color) {
    const PaletteColor& c = palette[color & 15];
    return static_cast<uint16_t>(byte_to_5bit(c.r) << 10 | byte_to_5bit(c.g) << 5 | byte_to_5bit(c.b));
}

uint8_t rgb555_to_palette(uint16_t bits, bool red_low) {
    const int high = five_bit_to_byte(bits >> 10 & 31), mid = five_bit_to_byte(bits >> 5 & 31),
              low = five_bit_to_byte(bits & 31);
    return red_low ? nearest_palette_color(low, mid, high) : nearest_palette_color(high, mid, low);
}

double srgb_to_linear(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double value) {
    // Keeps negative values and NaN away from pow.
    if (!(value > 0.0)) return 0.0;
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}
