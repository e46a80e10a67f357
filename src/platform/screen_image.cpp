// Saving screen rectangles into buffers and putting them back.
#include <algorithm>
#include <cstring>

#include "platform/screen.h"

namespace {

constexpr size_t IMAGE_HEADER = 4;

size_t row_bytes(long width) { return static_cast<size_t>((width + 1) / 2); }

// Puts the image pixels first..last-1 of one packed row at dst, combining each with
// the pixel under it; the operation is a template argument so that the row loop is one
// plain pass.
template <typename Combine>
void put_row(uint8_t* dst, const uint8_t* packed, long first, long last, Combine combine) {
    for (long ix = first; ix < last; ++ix, ++dst) {
        const uint8_t src = (ix & 1) ? (packed[ix / 2] & 15) : (packed[ix / 2] >> 4);
        *dst = static_cast<uint8_t>(combine(*dst, src));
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
    // Pixels off the screen read as 0; only the part of each row on the screen is read.
    const long first = std::clamp<long>(-long{left}, 0, w);
    const long last = std::clamp<long>(long{SCREEN_WIDTH} - left, first, w);
    uint8_t* row = out + IMAGE_HEADER;
    for (long y = 0; y < h; ++y, row += rb) {
        std::memset(row, 0, rb);
        const long sy = top + y;
        if (sy < 0 || sy >= SCREEN_HEIGHT) continue;
        const uint8_t* src = screen.pixels[sy];
        long x = first;
        if ((x & 1) != 0 && x < last) {
            row[x / 2] = src[left + x];
            ++x;
        }
        for (; x + 1 < last; x += 2) row[x / 2] = static_cast<uint8_t>(src[left + x] << 4 | src[left + x + 1]);
        if (x < last) row[x / 2] = static_cast<uint8_t>(src[left + x] << 4);
    }
}

void screen_put_image(int x, int y, const void* buf, size_t capacity, int operation) {
    if (buf == nullptr || capacity < IMAGE_HEADER) return;
    const auto* in = static_cast<const uint8_t*>(buf);
    const long w = in[0] | (in[1] << 8);
    long h = in[2] | (in[3] << 8);
    const size_t rb = row_bytes(w);
    if (rb > 0) h = std::min<long>(h, static_cast<long>((capacity - IMAGE_HEADER) / rb));
    const long first = std::clamp<long>(-long{x}, 0, w);
    const long last = std::clamp<long>(long{SCREEN_WIDTH} - x, first, w);
    const uint8_t* row = in + IMAGE_HEADER;
    for (long iy = 0; iy < h; ++iy, row += rb) {
        const long sy = y + iy;
        if (sy < 0 || sy >= SCREEN_HEIGHT) continue;
        uint8_t* dst = screen.pixels[sy] + (x + first);
        const uint8_t* packed = row;
        switch (operation) {
            case PUT_XOR: put_row(dst, packed, first, last, [](uint8_t o, uint8_t s) { return o ^ s; }); break;
            case PUT_OR: put_row(dst, packed, first, last, [](uint8_t o, uint8_t s) { return o | s; }); break;
            case PUT_AND: put_row(dst, packed, first, last, [](uint8_t o, uint8_t s) { return o & s; }); break;
            case PUT_NOT: put_row(dst, packed, first, last, [](uint8_t, uint8_t s) { return ~s & 15; }); break;
            default: put_row(dst, packed, first, last, [](uint8_t, uint8_t s) { return s; }); break;
        }
    }
}
