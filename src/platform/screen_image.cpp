// Saving screen rectangles into buffers and putting them back.
#include <algorithm>
#include <cstring>

#include "lanes/lanes.h"
#include "platform/screen.h"

namespace {

constexpr size_t IMAGE_HEADER = 4;

size_t row_bytes(long width) { return static_cast<size_t>((width + 1) / 2); }

// The pixels of an image row are packed two to a byte, the left one in the high half.
// Both directions go sixteen pixels (eight bytes) at a time where a row allows it.

// Packs the pixels of image columns first..last-1 into the image row; column x lies
// at line[left + x] of the screen row.
void get_row(uint8_t* row, const uint8_t* line, long left, long first, long last) {
    long x = first;
    if ((x & 1) != 0 && x < last) {
        row[x / 2] = line[left + x];
        ++x;
    }
    for (; x + 16 <= last; x += 16) {
        const i32x4 pixels = load128(&line[left + x]);
        const i32x4 high = and_bits(shift_left_i16(pixels, 4), splat_i16(0x00F0));
        const i32x4 bytes = or_bits(high, shift_right_u16(pixels, 8));
        store64(row + x / 2, narrow_sat_u8(bytes, bytes));
    }
    for (; x + 1 < last; x += 2) row[x / 2] = static_cast<uint8_t>(line[left + x] << 4 | line[left + x + 1]);
    if (x < last) row[x / 2] = static_cast<uint8_t>(line[left + x] << 4);
}

// The put operations on one pixel and on sixteen.
struct Copy {
    static uint8_t one(uint8_t, uint8_t s) { return s; }
    static i32x4 many(i32x4, i32x4 s) { return s; }
};
struct Xor {
    static uint8_t one(uint8_t o, uint8_t s) { return o ^ s; }
    static i32x4 many(i32x4 o, i32x4 s) { return xor_bits(o, s); }
};
struct Or {
    static uint8_t one(uint8_t o, uint8_t s) { return o | s; }
    static i32x4 many(i32x4 o, i32x4 s) { return or_bits(o, s); }
};
struct And {
    static uint8_t one(uint8_t o, uint8_t s) { return o & s; }
    static i32x4 many(i32x4 o, i32x4 s) { return and_bits(o, s); }
};
struct Not {
    static uint8_t one(uint8_t, uint8_t s) { return static_cast<uint8_t>(~s & 15); }
    static i32x4 many(i32x4, i32x4 s) { return mask_off(s, splat_i8(15)); }
};

// Puts the image columns first..last-1 of one packed row on the screen row line, column
// ix at line[x + ix], each combined with the pixel under it.
template <typename Op>
void put_row(uint8_t* line, long x, const uint8_t* packed, long first, long last) {
    const auto pixel = [packed](long ix) { return static_cast<uint8_t>((ix & 1) ? (packed[ix / 2] & 15) : (packed[ix / 2] >> 4)); };
    long ix = first;
    if ((ix & 1) != 0 && ix < last) {
        line[x + ix] = Op::one(line[x + ix], pixel(ix));
        ++ix;
    }
    for (; ix + 16 <= last; ix += 16) {
        const i32x4 bytes = load64(packed + ix / 2);
        const i32x4 low = splat_i8(15);
        const i32x4 high = and_bits(shift_right_u16(bytes, 4), low);
        const i32x4 pixels = interleave_lo_i8(high, and_bits(bytes, low));
        uint8_t* at = &line[x + ix];
        store128(at, Op::many(load128(at), pixels));
    }
    for (; ix < last; ++ix) line[x + ix] = Op::one(line[x + ix], pixel(ix));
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
        get_row(row, screen.pixels[sy], left, first, last);
    }
}

void screen_put_image(int x, int y, const void* buf, size_t capacity, int operation) {
    screen_changed();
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
        uint8_t* line = screen.pixels[sy];
        switch (operation) {
            case PUT_XOR: put_row<Xor>(line, x, row, first, last); break;
            case PUT_OR: put_row<Or>(line, x, row, first, last); break;
            case PUT_AND: put_row<And>(line, x, row, first, last); break;
            case PUT_NOT: put_row<Not>(line, x, row, first, last); break;
            default: put_row<Copy>(line, x, row, first, last); break;
        }
    }
}
