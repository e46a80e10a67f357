// Indexed PNG files for the browser build, which has no libpng: the picture data go
// into the file uncompressed, in deflate's stored blocks, which every PNG reader takes.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/palette.h"
#include "files/png_io.h"
#include "files/save_target.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::array<uint32_t, 256> crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

const std::array<uint32_t, 256> CRC_TABLE = crc_table();

uint32_t crc32(const uint8_t* data, size_t size) {
    const std::array<uint32_t, 256>& table = CRC_TABLE;
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const Bytes& data) {
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : data) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

void put_u32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: its length, its type and data, and the CRC over type and data.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks, each at most 65535 bytes.
Bytes stored_zlib(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t size = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(size));
        out.push_back(static_cast<uint8_t>(size >> 8));
        out.push_back(static_cast<uint8_t>(~size));
        out.push_back(static_cast<uint8_t>(~size >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + size));
        at += size;
    } while (at < raw.size());
    put_u32(out, adler32(raw));
    return out;
}

Bytes png_file(const uint8_t* pixels, int width, int height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
    put_chunk(out, "IHDR", header);
    Bytes colors;
    for (const PaletteColor& c : palette) colors.insert(colors.end(), {c.r, c.g, c.b});
    put_chunk(out, "PLTE", colors);
    // Each row starts with its filter type, 0: the row as it is.
    Bytes raw;
    raw.reserve(static_cast<size_t>(width + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y + 1) * width);
    }
    put_chunk(out, "IDAT", stored_zlib(raw));
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace

bool png_write_indexed(const std::string& path, const uint8_t* pixels, int width, int height, std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "the picture has no pixels";
        return false;
    }
    const Bytes file = png_file(pixels, width, height);
    return write_file_replacing(path, file.data(), file.size(), why);
}
