// Build-time tool: cuts the program's icons out of a picture the headless program drew.
//
// Usage: icon_maker PICTURE.png LEFT TOP RIGHT BOTTOM OUTPUT_PREFIX SIZE... [--cpp FILE SIZE]
// Looks for the pixels that are not black (colour 0) inside the rectangle LEFT..RIGHT,
// TOP..BOTTOM (inclusive), takes the smallest square around them with a thin margin,
// and writes it scaled to SIZE x SIZE as OUTPUT_PREFIX-SIZE.png for each size. Black
// becomes transparent; each icon pixel averages the picture's pixels it covers, so
// small icons are smooth. With --cpp, the icon of that size also becomes a C++ source
// FILE that defines WINDOW_ICON_SIZE and WINDOW_ICON_RGBA (src/platform/sdl/window_icon.h),
// the window's own icon. Exit status 0, or 1 with a message.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "files/png_io.h"

namespace {

struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

struct Square {
    double left, top, side;
};

// The rectangle of the picture to look in, clipped to the picture.
struct Area {
    int left, top, right, bottom;
};

// A margin of 3 % of the object on each side keeps it off the icon's edge.
constexpr double MARGIN = 0.03;
constexpr int MAX_ICON = 1024;

bool object_pixel(const Picture& p, const Area& a, int x, int y) {
    if (x < a.left || x > a.right || y < a.top || y > a.bottom) return false;
    return p.pixels[static_cast<size_t>(y) * p.width + x] != 0;
}

// The square around every object pixel, or false when there is none.
bool find_object(const Picture& p, const Area& a, Square& square) {
    int left = p.width, right = -1, top = p.height, bottom = -1;
    for (int y = a.top; y <= a.bottom; ++y) {
        for (int x = a.left; x <= a.right; ++x) {
            if (!object_pixel(p, a, x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return false;
    const double w = right - left + 1, h = bottom - top + 1;
    const double side = std::max(w, h) * (1 + 2 * MARGIN);
    square = {left + w / 2 - side / 2, top + h / 2 - side / 2, side};
    return true;
}

// How much of the source pixel [i, i + 1) lies in [from, to).
double overlap(int i, double from, double to) { return std::max(0.0, std::min(i + 1.0, to) - std::max<double>(i, from)); }

// One icon pixel: the area-weighted mean of the object pixels under it, and how much of
// it they cover as its alpha.
void icon_pixel(const Picture& p, const Area& a, double x0, double y0, double step, uint8_t* rgba) {
    double r = 0, g = 0, b = 0, covered = 0;
    for (int y = static_cast<int>(std::floor(y0)); y < y0 + step; ++y) {
        const double wy = overlap(y, y0, y0 + step);
        for (int x = static_cast<int>(std::floor(x0)); x < x0 + step; ++x) {
            const double w = wy * overlap(x, x0, x0 + step);
            if (w <= 0 || !object_pixel(p, a, x, y)) continue;
            const PaletteColor& c = palette[p.pixels[static_cast<size_t>(y) * p.width + x] & 0x0F];
            r += w * c.r;
            g += w * c.g;
            b += w * c.b;
            covered += w;
        }
    }
    const double alpha = covered / (step * step);
    const auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    rgba[0] = covered > 0 ? channel(r / covered) : 0;
    rgba[1] = covered > 0 ? channel(g / covered) : 0;
    rgba[2] = covered > 0 ? channel(b / covered) : 0;
    rgba[3] = channel(alpha * 255);
}

std::vector<uint8_t> icon_rgba(const Picture& p, const Area& a, const Square& s, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    const double step = s.side / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            icon_pixel(p, a, s.left + x * step, s.top + y * step, step, &rgba[(static_cast<size_t>(y) * size + x) * 4]);
        }
    }
    return rgba;
}

bool write_icon(const Picture& p, const Area& a, const Square& s, int size, const std::string& path) {
    const std::vector<uint8_t> rgba = icon_rgba(p, a, s, size);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool write_icon_source(const Picture& p, const Area& a, const Square& s, int size, const std::string& path) {
    const std::vector<uint8_t> rgba = icon_rgba(p, a, s, size);
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    std::fprintf(out, "// Generated by icon_maker from the icons' picture: the window's icon, RGBA.\n");
    std::fprintf(out, "#include \"platform/sdl/window_icon.h\"\n\nconst int WINDOW_ICON_SIZE = %d;\n", size);
    std::fprintf(out, "const unsigned char WINDOW_ICON_RGBA[] = {");
    for (size_t i = 0; i < rgba.size(); ++i) std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", rgba[i]);
    std::fprintf(out, "\n};\n");
    return std::fclose(out) == 0;
}

bool parse_int(const char* text, int lo, int hi, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "icon_maker: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) return fail("usage: icon_maker PICTURE.png LEFT TOP RIGHT BOTTOM OUTPUT_PREFIX SIZE...");
    Picture picture;
    if (!png_read_indexed(argv[1], picture.pixels, picture.width, picture.height)) {
        return fail(std::string("cannot read ") + argv[1] + " as a picture in the palette");
    }
    Area area{};
    if (!parse_int(argv[2], 0, picture.width - 1, area.left) || !parse_int(argv[3], 0, picture.height - 1, area.top) ||
        !parse_int(argv[4], area.left, picture.width - 1, area.right) ||
        !parse_int(argv[5], area.top, picture.height - 1, area.bottom)) {
        return fail("the rectangle must lie inside the picture, left and top first");
    }
    Square square{};
    if (!find_object(picture, area, square)) return fail(std::string("nothing but black in ") + argv[1]);
    int last = argc;
    if (argc >= 10 && std::strcmp(argv[argc - 3], "--cpp") == 0) {
        last = argc - 3;
        int size = 0;
        if (!parse_int(argv[argc - 1], 1, MAX_ICON, size)) return fail(std::string("bad icon size '") + argv[argc - 1] + "'");
        if (!write_icon_source(picture, area, square, size, argv[argc - 2])) return fail(std::string("cannot write ") + argv[argc - 2]);
    }
    for (int i = 7; i < last; ++i) {
        int size = 0;
        if (!parse_int(argv[i], 1, MAX_ICON, size)) return fail(std::string("bad icon size '") + argv[i] + "'");
        const std::string path = std::string(argv[6]) + "-" + std::to_string(size) + ".png";
        if (!write_icon(picture, area, square, size, path)) return fail("cannot write " + path);
    }
    return 0;
}
