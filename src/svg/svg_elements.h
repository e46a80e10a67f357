// The display list's operations as SVG elements, in 640 x 480 user units where the
// pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1).
#pragma once

#include <string>

#include "svg/display_list.h"

// "#RRGGBB" of a palette colour.
std::string svg_color(int color);
// A number with at most three decimals and no trailing zeros.
std::string svg_number(double value);
// Text made safe for an attribute value or element content.
std::string svg_escape(const std::string& text);

// Whether the op shows in the SVG as drawn: XOR drawings and images put with an
// operation other than copy depend on the pixels under them, which SVG cannot combine;
// they are left out (the screen writer puts their pixels back as pixel runs).
bool svg_shows(const DrawOp& op);
// Appends the op's elements (nothing when !svg_shows(op) or for a frame).
void svg_append_op(std::string& out, const DrawOp& op);

// One line as the screen draws it from pixel (x1, y1) to (x2, y2), with its pattern.
// It is filled as a band one pixel across its major axis, so that each column (or row)
// of it holds the centre of the one pixel the screen sets there; a stroke that thin
// would be drawn faint.
void svg_append_line(std::string& out, int x1, int y1, int x2, int y2, int color, uint16_t pattern);

// Appends the pieces to out one after the other.
template <typename... Pieces>
void svg_put(std::string& out, const Pieces&... pieces) {
    ((out += pieces), ...);
}

// Pixel runs: for each colour, one path of the rows' runs of that colour inside the
// width x height rectangle at (left, top); color_at(x, y) < 0 leaves a pixel out.
template <typename ColorAt>
void svg_append_runs(std::string& out, int left, int top, int width, int height, ColorAt color_at) {
    std::string paths[16];
    for (int y = top; y < top + height; ++y) {
        int x = left;
        while (x < left + width) {
            const int c = color_at(x, y);
            int end = x + 1;
            while (end < left + width && color_at(end, y) == c) ++end;
            if (c >= 0 && c < 16) {
                const std::string run = std::to_string(end - x);
                svg_put(paths[c], "M", std::to_string(x), " ", std::to_string(y), "h", run, "v1h-", run, "z");
            }
            x = end;
        }
    }
    for (int c = 0; c < 16; ++c) {
        if (!paths[c].empty()) out += std::string("<path fill=\"") + svg_color(c) + "\" d=\"" + paths[c] + "\"/>\n";
    }
}
