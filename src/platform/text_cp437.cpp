// The Unicode to code page 437 table for typed text, and a strict UTF-8 decoder.
#include "platform/text_cp437.h"

#include <array>

#include "platform/cp437.h"

namespace {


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
