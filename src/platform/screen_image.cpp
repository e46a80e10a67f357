// Saving screen rectangles into buffers and putting them back.
#include <algorithm>
#include <cstring>

#include "platform/screen.h"

namespace {

constexpr size_t IMAGE_HEADER = 4;

size_t row_bytes(long width) { return static_cast<size_t>((width + 1) / 2); }

uint8_t read_pixel(int x, int y) { return screen_get_pixel(x, y); }

uint8_t combine(uint8_t old, uint8_t src, int operation) {
    switch (operation) {
        case PUT_XOR: return old ^ src;
        case PUT_OR: return old | src;
        case PUT_AND: return old & src;
        case PUT_NOT: return static_cast<uint8_t>(~src & 15);
        default: return src;
    }
}

}  // namespace

unsigned screen_image_size(int left, int top, int right, int bottom) {
    const long w = long{right} - left + 1;
    const long h = long{bottom} - top + 1;
    if (w <= 0 || h <= 0) return IMAGE_HEADER;
    const unsigned long bytes = IMAGE_HEADER + row_bytes(w) * static_cast<unsigned long>(h);
    // As on the old machine, a rectangle of 64 KB or more reports 0xFFFF.
    return bytes >= 0x10000ul ? 0xFFFFu : static_cast<unsigned>(bytes);
}

void screen_get_image(int left, int top, int right, int bottom, void* buf, size_t capacity) {
    if (buf == nullptr || capacity < IMAGE_HEADER) return;
    auto* out = static_cast<uint8_t*>(buf);
    long w = long{right} - left + 1;
    long h = long{bottom} - top + 1;
    if (w <= 0 || h <= 0 || w > 0xFFFF) w = h = 0;
    const size_t rb = row_bytes(w);
    if (rb > 0) h = std::min<long>(h, static_cast<long>((capacity - IMAGE_HEADER) / rb));
    if (h > 0xFFFF) h = 0xFFFF;
    out[0] = static_cast<uint8_t>(w & 0xFF);
    out[1] = static_cast<uint8_t>(w >> 8);
    out[2] = static_cast<uint8_t>(h & 0xFF);
    out[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* row = out + IMAGE_HEADER;
    for (long y = 0; y < h; ++y, row += rb) {
        std::memset(row, 0, rb);
        for (long x = 0; x < w; ++x) {
            const uint8_t p = read_pixel(static_cast<int>(left + x), static_cast<int>(top + y));
            row[x / 2] |= static_cast<uint8_t>((x & 1) ? p : p << 4);
        }
    }
}

void screen_put_image(int x, int y, const void* buf, size_t capacity, int operation) {
    if (buf == nullptr || capacity < IMAGE_HEADER) return;
    const auto* in = static_cast<const uint8_t*>(buf);
    const long w = in[0] | (in[1] << 8);
    long h = in[2] | (in[3] << 8);
    const size_t rb = row_bytes(w);
    if (rb > 0) h = std::min<long>(h, static_cast<long>((capacity - IMAGE_HEADER) / rb));
    const uint8_t* row = in + IMAGE_HEADER;
    for (long iy = 0; iy < h; ++iy, row += rb) {
        const long sy = y + iy;
        if (sy < 0 || sy >= SCREEN_HEIGHT) continue;
        for (long ix = 0; ix < w; ++ix) {
            const long sx = x + ix;
            if (sx < 0 || sx >= SCREEN_WIDTH) continue;
            const uint8_t src = (ix & 1) ? (row[ix / 2] & 15) : (row[ix / 2] >> 4);
            uint8_t& p = screen.pixels[sy][sx];
            p = combine(p, src, operation);
        }
    }
}
