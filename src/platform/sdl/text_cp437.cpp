// The Unicode to code page 437 table for typed text, and a strict UTF-8 decoder.
#include "platform/sdl/text_cp437.h"

#include <array>

namespace {

// Bytes 0x80..0xFF of code page 437 as Unicode.
constexpr std::array<char32_t, 128> CP437_HIGH = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Look-alikes that keyboards produce for characters code page 437 holds under
// another code point: the Greek beta and mu, and the ohm sign.
struct Alias {
    char32_t code_point;
    uint8_t byte;
};
constexpr std::array<Alias, 3> ALIASES = {{{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}}};

constexpr long MALFORMED = -1;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that starts with this byte, 0 when no sequence can.
size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The code point of the sequence at text[at] of the given length, refusing overlong
// forms, surrogates and values past U+10FFFF.
long decode_sequence(std::string_view text, size_t at, size_t length) {
    static constexpr unsigned char LEAD_MASK[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr long SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
    long value = static_cast<unsigned char>(text[at]) & LEAD_MASK[length];
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!is_continuation(byte)) return MALFORMED;
        value = (value << 6) | (byte & 0x3F);
    }
    if (value < SHORTEST[length] || value > 0x10FFFF) return MALFORMED;
    if (value >= 0xD800 && value <= 0xDFFF) return MALFORMED;
    return value;
}

}  // namespace

int unicode_to_cp437(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    for (size_t i = 0; i < CP437_HIGH.size(); ++i) {
        if (CP437_HIGH[i] == code_point) return static_cast<int>(0x80 + i);
    }
    for (const Alias& alias : ALIASES) {
        if (alias.code_point == code_point) return alias.byte;
    }
    return -1;
}

std::vector<uint8_t> utf8_to_cp437(std::string_view text) {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = sequence_length(static_cast<unsigned char>(text[at]));
        if (length == 0 || at + length > text.size()) {
            ++at;  // a stray byte: skip it and look for the next sequence
            continue;
        }
        const long value = decode_sequence(text, at, length);
        if (value == MALFORMED) {
            ++at;
            continue;
        }
        at += length;
        const int byte = unicode_to_cp437(static_cast<char32_t>(value));
        if (byte >= 0) bytes.push_back(static_cast<uint8_t>(byte));
    }
    return bytes;
}
