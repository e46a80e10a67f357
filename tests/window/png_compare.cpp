// Test helper: compares two pictures pixel for pixel by palette index.
//
// Usage: png_compare FIRST.png SECOND.png [X Y FACTOR]
// Without a placement the two must be the same. With one, SECOND is a window's picture
// that must show FIRST scaled up FACTOR times with its top left corner at (X, Y), and
// black (colour 0) everywhere else. Exit status 0 when they agree, 1 when they do not
// (the differences are described), 2 when a file cannot be read as a picture in the
// palette or the arguments are wrong.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/png_io.h"

namespace {

struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Placement {
    int x = 0, y = 0, factor = 1;
};

bool load(const char* path, Picture& picture) {
    if (png_read_indexed(path, picture.pixels, picture.width, picture.height)) return true;
    std::fprintf(stderr, "png_compare: cannot read %s as a picture in the palette\n", path);
    return false;
}

// What the second picture should show at (x, y).
uint8_t expected_at(const Picture& first, const Placement& place, int x, int y) {
    const int fx = x - place.x, fy = y - place.y;
    if (fx < 0 || fy < 0) return 0;
    const int sx = fx / place.factor, sy = fy / place.factor;
    return sx < first.width && sy < first.height ? first.at(sx, sy) : 0;
}

// Counts the pixels that differ and prints the first of them and the box around them.
long report_differences(const Picture& first, const Picture& second, const Placement& place) {
    long count = 0;
    int left = second.width, top = second.height, right = -1, bottom = -1;
    for (int y = 0; y < second.height; ++y) {
        for (int x = 0; x < second.width; ++x) {
            const uint8_t want = expected_at(first, place, x, y);
            if (second.at(x, y) == want) continue;
            if (count++ == 0) {
                std::printf("first difference at (%d, %d): colour %d against %d\n", x, y, want,
                            second.at(x, y));
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (count > 0)
        std::printf("%ld pixels differ, within x %d..%d, y %d..%d\n", count, left, right, top,
                    bottom);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: png_compare FIRST.png SECOND.png [X Y FACTOR]\n");
        return 2;
    }
    Placement place;
    if (argc == 6) place = Placement{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    if (place.factor < 1) {
        std::fprintf(stderr, "png_compare: the factor must be 1 or more\n");
        return 2;
    }
    Picture first, second;
    if (!load(argv[1], first) || !load(argv[2], second)) return 2;
    if (argc == 3 && (first.width != second.width || first.height != second.height)) {
        std::printf("sizes differ: %d x %d against %d x %d\n", first.width, first.height,
                    second.width, second.height);
        return 1;
    }
    if (argc == 6 &&
        (place.x < 0 || place.y < 0 || place.x + first.width * place.factor > second.width ||
         place.y + first.height * place.factor > second.height)) {
        std::printf("the first picture, scaled %d times at (%d, %d), does not fit in %d x %d\n",
                    place.factor, place.x, place.y, second.width, second.height);
        return 1;
    }
    return report_differences(first, second, place) == 0 ? 0 : 1;
}
