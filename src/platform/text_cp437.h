// Typed text as key bytes: UTF-8 from the window system or the browser turned into the
// DOS character set.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The code page 437 byte of a Unicode character, or -1 when code page 437 lacks it.
// Printable ASCII stays as it is; characters that code page 437 draws in its control
// code range (0x01..0x1F, 0x7F) are not offered, because as key bytes those codes are
// the control keys (13 is Enter, 27 is Esc).
int unicode_to_cp437(char32_t code_point);

// Each code point of the UTF-8 text as one key byte; characters without a byte and
// malformed sequences are dropped.
std::vector<uint8_t> utf8_to_cp437(std::string_view text);
