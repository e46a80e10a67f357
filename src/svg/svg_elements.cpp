// Writing the operations of the display list as SVG elements.
#include "svg/svg_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/draw_modes.h"
#include "platform/font.h"
#include "platform/font_data.h"
#include "platform/palette.h"
#include "platform/raster.h"

namespace {

// Turns one drawing operation at a time into SVG text added to the end of the caller's string,
// keeping no state between calls. svg_append_op first asks svg_shows, then picks a helper by kind.
// Lines, patterned outlines and polygon edges meet in line_data, which gives path data;
// append_path wraps the data of a whole operation in one path element. Text and images become runs
// of pixels instead. The helpers read op.points at fixed positions without checking its size, so
// the operation must carry the coordinates its kind needs.
constexpr int MAX_FILL_CORNERS = 64;  // as the screen's polygon fill

std::string point(double x, double y) { return svg_number(x) + std::string(",") + svg_number(y); }

// A line, or a dash of it, as the band one pixel high (for a line nearer horizontal)
// around the line from its first to its last pixel: each column of the band holds the
// centre of one pixel, the one the screen's line sets.
struct LineShape {
    int x1, y1, x2, y2;
    bool x_major;
};

LineShape line_shape(int x1, int y1, int x2, int y2) {
    // A line at exactly 45 degrees counts as x-major. So would a single point, but line_data deals
    // with that first, as segment_path would divide by a zero dx.
    return {x1, y1, x2, y2, std::abs(x2 - x1) >= std::abs(y2 - y1)};
}

// The band over the pixels a to b of the line (a and b on it).
std::string segment_path(int ax, int ay, int bx, int by, const LineShape& s) {
    // The slope comes from the whole line, not from the dash, so that dashes stay in line with
    // each other however short they are.
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    std::string d;
    if (s.x_major) {
        const double lo = std::min(ax, bx) - 0.5, hi = std::max(ax, bx) + 0.5;
        const auto y = [&](double x) { return s.y1 + (x - s.x1) * dy / dx + 0.5; };
        // The line (0,0) to (4,2) has lo = -0.5 and hi = 4.5, so y gives 0.25 and 2.75 and the
        // path is M0,-0.25L5,2.25L5,3.25L0,0.75z, which spans columns 0 to 4 in full.
        d = std::string("M") + point(lo + 0.5, y(lo) - 0.5) + std::string("L") + point(hi + 0.5, y(hi) - 0.5) + std::string("L") + point(hi + 0.5, y(hi) + 0.5) +
            std::string("L") + point(lo + 0.5, y(lo) + 0.5) + "z";
    } else {
        const double lo = std::min(ay, by) - 0.5, hi = std::max(ay, by) + 0.5;
        const auto x = [&](double y) { return s.x1 + (y - s.y1) * dx / dy + 0.5; };
        // Turning the same way as the band of a flatter line, so that where bands of
        // one path overlap they add up rather than cancel.
        d = std::string("M") + point(x(lo) + 0.5, lo + 0.5) + std::string("L") + point(x(hi) + 0.5, hi + 0.5) + std::string("L") + point(x(hi) - 0.5, hi + 0.5) +
            std::string("L") + point(x(lo) - 0.5, lo + 0.5) + "z";
    }
    return d;
}

// The path data of a line as the screen draws it: its band, or the bands of its dashes,
// the runs of set pattern bits along its pixels.
std::string line_data(int x1, int y1, int x2, int y2, uint16_t pattern) {
    if (x1 == x2 && y1 == y2) {
        // A single pixel takes the first pattern bit. With that bit clear the result is empty, and
        // append_path then writes no element.
        return (pattern & 0x8000) ? std::string("M") + std::to_string(x1) + std::string(" ") + std::to_string(y1) + "h1v1h-1z" : "";
    }
    const LineShape shape = line_shape(x1, y1, x2, y2);
    if (pattern == 0xFFFF) return segment_path(x1, y1, x2, y2, shape);
    std::string d;
    unsigned i = 0;
    int ax = 0, ay = 0, bx = 0, by = 0;
    bool in_dash = false;
    for_each_line_pixel(x1, y1, x2, y2, [&](int x, int y) {
        // The top bit belongs to the first pixel and the pattern repeats after 16. With 0xF0F0,
        // pixels 0 to 3 form a dash, 4 to 7 a gap and 8 to 11 the next dash. The count starts anew
        // for each line, so each edge of a polygon begins its pattern afresh.
        const bool on = pattern & (0x8000u >> (i++ & 15u));
        if (on && !in_dash) { ax = x; ay = y; }
        if (on) { bx = x; by = y; }
        // The dash ends at b, the last set pixel, not at the clear pixel that revealed its end.
        if (!on && in_dash) d += segment_path(ax, ay, bx, by, shape);
        in_dash = on;
    });
    // A dash that reaches the end of the line meets no clear bit, so it is closed here.
    if (in_dash) d += segment_path(ax, ay, bx, by, shape);
    return d;
}

// No fill rule is given, so SVG's default, nonzero, applies: overlapping pieces that turn the same
// way stay filled.
void append_path(std::string& out, const std::string& d, int color) {
    if (!d.empty()) out += std::string("<path fill=\"") + svg_color(color) + "\" d=\"" + d + "\"/>\n";
}

void append_pixel(std::string& out, int x, int y, int color) {
    out += std::string("<rect x=\"") + std::to_string(x) + std::string("\" y=\"") + std::to_string(y) + "\" width=\"1\" height=\"1\" fill=\"" +
           svg_color(color) + "\"/>\n";
}

// The rectangle outline as the screen draws it: each pixel once.
void append_rect(std::string& out, const DrawOp& op) {
    const int l = op.points[0], t = op.points[1], r = op.points[2], b = op.points[3];
    // A stroke one unit wide through the pixel centres covers the border pixels: l = 2 and r = 5
    // give x = 2.5 and width 3, painted from 2 to 6. SVG does not render a rect of zero width or
    // height, so flat outlines take the path below, as patterned ones do.
    if (op.pattern == 0xFFFF && l != r && t != b) {
        out += std::string("<rect x=\"") + svg_number(std::min(l, r) + 0.5) + std::string("\" y=\"") + svg_number(std::min(t, b) + 0.5) +
               std::string("\" width=\"") + std::to_string(std::abs(r - l)) + std::string("\" height=\"") + std::to_string(std::abs(b - t)) +
               std::string("\" fill=\"none\" stroke=\"") + svg_color(op.color) + "\"/>\n";
        return;
    }
    std::string d = line_data(l, t, r, t, op.pattern);
    const int step = b > t ? 1 : -1;
    if (b != t) d += line_data(l, b, r, b, op.pattern);
    // The sides leave out the corner rows, which the horizontal edges have drawn: t = 10 and b =
    // 13 leave rows 11 and 12. When the edges are on adjacent rows, b - t equals step and no side
    // remains.
    if (b != t && b - t != step) {
        d += line_data(l, t + step, l, b - step, op.pattern);
        if (r != l) d += line_data(r, t + step, r, b - step, op.pattern);
    }
    append_path(out, d, op.color);
}

void append_polyline(std::string& out, const std::vector<int16_t>& p, int n, bool closed, const DrawOp& op) {
    std::string d;
    for (int i = 0; i + 1 < n; ++i) d += line_data(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], op.pattern);
    // Closing a single corner joins it to itself and gives one pixel, while an open polyline of
    // one corner draws nothing.
    if (closed && n > 0) d += line_data(p[2 * n - 2], p[2 * n - 1], p[0], p[1], op.pattern);
    append_path(out, d, op.color);
}

void append_fill(std::string& out, const DrawOp& op) {
    // The limit cuts the outline as well as the fill, and an odd last coordinate is ignored.
    const int n = std::min<int>(static_cast<int>(op.points.size() / 2), MAX_FILL_CORNERS);
    if (n >= 3) {
        out += std::string("<polygon fill=\"") + svg_color(op.fill) + "\" fill-rule=\"evenodd\" points=\"";
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            out += point(op.points[2 * i] + 0.5, op.points[2 * i + 1] + 0.5);
        }
        out += "\"/>\n";
    }
    // The outline comes after the fill so that it lies on top of the fill's edge. It is drawn even
    // for one or two corners, which have no area to fill.
    append_polyline(out, op.points, n, true, op);
}

// Each row is one byte with its leftmost pixel in the top bit. A row of 0x66 gives two rectangles
// two pixels wide, at left + 1 and left + 5.
void glyph_runs(std::string& d, int left, int top, const uint8_t* rows, int count) {
    for (int row = 0; row < count; ++row) {
        for (int col = 0; col < 8;) {
            if (!(rows[row] & (0x80 >> col))) {
                ++col;
                continue;
            }
            int end = col;
            while (end < 8 && (rows[row] & (0x80 >> end))) ++end;
            const std::string run = std::to_string(end - col);
            svg_put(d, "M", std::to_string(left + col), " ", std::to_string(top + row), "h", run, "v1h-", run, "z");
            col = end;
        }
    }
}

// Both fonts as their glyph rows, one path for the text, which it names.
void append_text(std::string& out, const DrawOp& op) {
    std::string d;
    int left = op.points[0];
    // Taking the bytes as unsigned keeps codes above 127 from becoming negative indexes into the
    // glyph table.
    for (unsigned char c : op.text) {
        if (op.font == FONT_STROKED) {
            const bool has = c >= STROKED_FIRST_CHAR && c < STROKED_FIRST_CHAR + STROKED_GLYPH_COUNT;
            // A character outside the stroked font draws nothing but still moves left by the
            // advance of the first glyph.
            const StrokedGlyph& g = font_stroked_glyphs[has ? c - STROKED_FIRST_CHAR : 0];
            if (has) glyph_runs(d, left, op.points[1], g.rows, STROKED_ROWS);
            left += g.advance;
        } else {
            glyph_runs(d, left, op.points[1], font_bitmap_glyphs[c], BITMAP_GLYPH_SIZE);
            left += BITMAP_GLYPH_SIZE;
        }
    }
    if (d.empty()) return;
    out += std::string("<path fill=\"") + svg_color(op.color) + std::string("\" aria-label=\"") + svg_escape(op.text) + "\" d=\"" + d + "\"/>\n";
}

void append_image(std::string& out, const DrawOp& op) {
    const uint8_t* in = op.image.data();
    // The data starts with width and height, 16 bits each, low byte first. Reading them relies on
    // svg_shows having refused images shorter than 4 bytes.
    const int w = in[0] | (in[1] << 8);
    const int rb = (w + 1) / 2;
    // The height is cut to the whole rows present. Width 5 needs 3 bytes a row, so 7 bytes after
    // the header give 2 rows even if the header says 3. A zero width makes rb zero, and the test
    // avoids dividing by it.
    const int h = std::min<int>(in[2] | (in[3] << 8), rb ? static_cast<int>((op.image.size() - 4) / rb) : 0);
    const int x0 = op.points[0], y0 = op.points[1];
    svg_append_runs(out, x0, y0, w, h, [&](int x, int y) {
        const int ix = x - x0, iy = y - y0;
        const uint8_t b = in[4 + iy * rb + ix / 2];
        // Two pixels share a byte, the left one in the high half.
        return (ix & 1) ? (b & 15) : (b >> 4);
    });
}

}  // namespace

std::string svg_color(int color) {
    const PaletteColor& c = palette[color & 15];
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string svg_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The decimal point stops the stripping of zeros, so 100.000 becomes 100 and not 1. A tiny
    // negative value ends up as -0, which the next line turns into 0.
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string svg_escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Bytes outside printable ASCII become one question mark each, since most control
            // characters are not allowed in XML and a lone high byte is not valid UTF-8.
            default: out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

bool svg_shows(const DrawOp& op) {
    switch (op.kind) {
        case DrawKind::Image: return op.write_mode == PUT_COPY && op.image.size() >= 4;
        case DrawKind::Line:
        case DrawKind::Rect:
        case DrawKind::FillPoly:
        case DrawKind::DrawPoly: return op.write_mode == WRITE_COPY;
        case DrawKind::Frame: return false;
        // Pixels, bars and text are shown whatever their write mode says.
        default: return true;
    }
}

void svg_append_line(std::string& out, int x1, int y1, int x2, int y2, int color, uint16_t pattern) {
    append_path(out, line_data(x1, y1, x2, y2, pattern), color);
}

void svg_append_op(std::string& out, const DrawOp& op) {
    if (!svg_shows(op)) return;
    switch (op.kind) {
        case DrawKind::Pixel: append_pixel(out, op.points[0], op.points[1], op.color); break;
        case DrawKind::Line:
            svg_append_line(out, op.points[0], op.points[1], op.points[2], op.points[3], op.color, op.pattern);
            break;
        case DrawKind::Bar:
            // Both corners belong to the bar, hence the + 1: columns 10 to 19 give width 10.
            out += std::string("<rect x=\"") + std::to_string(op.points[0]) + std::string("\" y=\"") + std::to_string(op.points[1]) +
                   std::string("\" width=\"") + std::to_string(op.points[2] - op.points[0] + 1) + "\" height=\"" +
                   std::to_string(op.points[3] - op.points[1] + 1) + std::string("\" fill=\"") + svg_color(op.fill) + "\"/>\n";
            break;
        case DrawKind::Rect: append_rect(out, op); break;
        case DrawKind::FillPoly: append_fill(out, op); break;
        case DrawKind::DrawPoly: append_polyline(out, op.points, static_cast<int>(op.points.size() / 2), false, op); break;
        case DrawKind::Text: append_text(out, op); break;
        case DrawKind::Image: append_image(out, op); break;
        case DrawKind::Frame: break;
    }
}
