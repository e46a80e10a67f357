// Conversions between 32-bit floats and text: the fixed number field of the read-outs
// and the strict reading of typed numbers.
#pragma once

// What text_to_float gives for a text that is not a number.
inline constexpr float TEXT_NUMBER_ERROR = 0.99999f;

// The value as eight characters: a sign position ("-" or a blank), three integer
// digits with leading zeros, a point and three truncated decimals (" 001.500"). Only
// the last three digits of the integer part are shown. A value whose integer part
// does not fit 16 bits (32768 or more in magnitude, an infinity, NaN) shows its sign
// position and "***.***". The result is one shared field that the next call overwrites.
const char* float_to_text(float value);

// An optional "-", then digits with at most one point, which must be followed by a
// digit. Anything else, and a null pointer, gives TEXT_NUMBER_ERROR. The empty text
// is 0.0 and a lone "-" is -0.0.
float text_to_float(const char* text);
