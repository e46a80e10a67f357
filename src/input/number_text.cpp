// The number field of the read-outs and the reading of typed numbers, both plain digit
// loops with their own fixed format.
#include "input/number_text.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "input/input_state.h"

namespace {

// Writes the last three digits of n at positions 1 to 3, with leading zeros.
void write_integer_digits(char* field, int16_t n) {
    for (int pos = 3; pos >= 1; --pos) {
        field[pos] = static_cast<char>('0' + n % 10);
        n = static_cast<int16_t>(n / 10);
    }
}

// Three decimals of a fraction in [0, 1) at positions 5 to 7, truncated. The fraction
// comes from a float, so every product and difference here is exact and each digit
// lies in 0..9.
void write_decimals(char* field, double fraction) {
    for (int pos = 5; pos <= 7; ++pos) {
        fraction *= 10.0;
        const int digit = static_cast<int>(fraction);
        field[pos] = static_cast<char>('0' + digit);
        fraction -= digit;
    }
}

// Writes the stars that stand for a value the 16-bit integer part cannot hold.
void write_overflow(char* field) {
    for (int pos : {1, 2, 3, 5, 6, 7}) field[pos] = '*';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* float_to_text(float value) {
    char* field = input_state.number_field;
    double v = value;
    // -0.0 is not less than zero, so it gets a blank like 0.0.
    field[0] = v < 0.0 ? '-' : ' ';
    if (v < 0.0) v = -v;
    // The test is written so that NaN fails it too.
    if (!(v < 32768.0)) {
        write_overflow(field);
        return field;
    }
    const auto n = static_cast<int16_t>(v);  // truncation toward zero
    write_integer_digits(field, n);
    write_decimals(field, v - n);
    return field;
}

float text_to_float(const char* text) {
    if (text == nullptr) return TEXT_NUMBER_ERROR;
    const bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    size_t point = 0;  // the index of the first character after the point; 0 for none
    float s = 0.0f;
    while (text[i] != '\0') {
        if (text[i] == '.') {
            if (point != 0) return TEXT_NUMBER_ERROR;
            point = ++i;
        }
        // This also refuses the NUL behind a point that ends the text.
        if (!is_digit(text[i])) return TEXT_NUMBER_ERROR;
        // Each operation is rounded to a 32-bit float; a long text overflows to infinity.
        s = s * 10.0f;
        s = s + static_cast<float>(text[i] - '0');
        ++i;
    }
    // One rounded division per decimal, which is not always the float nearest to the
    // text: "99.99" comes out one step above it.
    if (point != 0) {
        for (size_t n = i - point; n > 0; --n) s = s / 10.0f;
    }
    return negative ? -s : s;
}
