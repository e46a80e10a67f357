// Test helper: compares two pictures pixel for pixel by palette index.
//
// Usage: png_compare FIRST.png SECOND.png
// Exit status 0 when they are the same, 1 when they differ (the differences are
// described), 2 when a file cannot be read as a picture in the palette.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/png_io.h"

namespace {

struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

bool load(const char* path, Picture& picture) {
    if (png_read_indexed(path, picture.pixels, picture.width, picture.height)) return true;
    std::fprintf(stderr, "png_compare: cannot read %s as a picture in the palette\n", path);
    return false;
}

// Prints how many pixels differ, the box around them and the first of them.
void describe_differences(const Picture& a, const Picture& b) {
    long count = 0;
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if (a.pixels[i] == b.pixels[i]) continue;
            if (count++ == 0) {
                std::printf("first difference at (%d, %d): colour %d against %d\n", x, y,
                            a.pixels[i], b.pixels[i]);
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    std::printf("%ld pixels differ, within x %d..%d, y %d..%d\n", count, left, right, top, bottom);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_compare FIRST.png SECOND.png\n");
        return 2;
    }
    Picture a, b;
    if (!load(argv[1], a) || !load(argv[2], b)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %d x %d against %d x %d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    if (a.pixels == b.pixels) return 0;
    describe_differences(a, b);
    return 1;
}
