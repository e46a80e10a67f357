// Lines, words and numbers of the text formats.
#include "convert/text_scan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "convert/convert_error.h"

// Turns a text held in memory into lines, words and numbers. TextLines hands out one line at a
// time, WordStream splits lines into words as they are asked for, and the parse functions take one
// whole word and leave value untouched when they refuse it. Lines and words are views, into the
// caller's bytes or, for joined lines, into joined_, so the bytes must outlive them and a view of
// a joined line lasts only until the next line is read. Errors go through TextLines::fail, which
// supplies the current line number.
TextLines::TextLines(const uint8_t* data, size_t size, std::string name, size_t offset)
    : data_(data), size_(size), name_(std::move(name)), pos_(offset) {
    if (offset == 0 && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) pos_ = 3;
}

bool TextLines::next() {
    if (pos_ >= size_) return false;
    read_physical_line();
    const size_t first = number_;
    if (!continuations_ || !line_.ends_with('\\')) return true;
    // A backslash at the end joins the next line on, in place of the line break.
    joined_.clear();
    // The blank keeps the words on both sides apart: "f 1 2\" followed by "3 4" gives "f 1 2 3 4".
    while (line_.ends_with('\\')) {
        joined_.append(line_.substr(0, line_.size() - 1));
        joined_ += ' ';
        // A backslash on the last line has nothing to join; what stands before it still makes a
        // line.
        if (pos_ >= size_) break;
        read_physical_line();
        if (!line_.ends_with('\\')) joined_.append(line_);
    }
    line_ = joined_;
    shown_number_ = first;
    return true;
}

// Needs pos_ < size_, which next checks before both calls. Leaves pos_ after the line break, so
// end_offset is right even when the line has been shortened by its "\r".
void TextLines::read_physical_line() {
    const auto* start = data_ + pos_;
    const auto* newline = static_cast<const uint8_t*>(std::memchr(start, '\n', size_ - pos_));
    const size_t length = newline != nullptr ? static_cast<size_t>(newline - start) : size_ - pos_;
    pos_ += length + (newline != nullptr ? 1 : 0);
    // Set before the NUL check, so that a failure names this very line, even in the middle of a
    // joined one.
    shown_number_ = ++number_;
    line_ = std::string_view(reinterpret_cast<const char*>(start), length);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    if (line_.find('\0') != std::string_view::npos) fail("a NUL byte: this is not a text file");
}

// An empty file fails on its first line.
void TextLines::fail(const std::string& what) const {
    fail_at_line(name_, shown_number_ > 0 ? shown_number_ : 1, what);
}

bool WordStream::next(std::string_view& word) {
    // A loop, because blank lines give no words. At the end of the text words_ stays used up, so
    // later calls return false as well.
    while (next_ >= words_.size()) {
        if (!lines_.next()) return false;
        split_words(lines_.line(), words_);
        next_ = 0;
    }
    word = words_[next_++];
    return true;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

void split_words(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

std::string_view rest_after_word(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    while (i < line.size() && is_blank(line[i])) ++i;
    // With a single word on the line, i is already at the end and the result is empty.
    size_t end = line.size();
    while (end > i && is_blank(line[end - 1])) --end;
    return line.substr(i, end - i);
}

bool same_word_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

namespace {

// Negative, so that a zero counts as too small and never as too large, whatever its exponent.
constexpr int64_t ZERO_MAGNITUDE = INT64_MIN / 4;

// Stops at half the 64-bit range. The sign of the sum survives, and that is what parse_real looks
// at.
int64_t add_saturating(int64_t a, int64_t b) {
    if (b > 0 && a > INT64_MAX / 2 - b) return INT64_MAX / 2;
    if (b < 0 && a < INT64_MIN / 2 - b) return INT64_MIN / 2;
    return a + b;
}

// The exponent after "e" or "E": an optional sign and digits, saturated far beyond any
// type's range.
bool read_exponent(std::string_view text, int64_t& exponent) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    if (i == text.size()) return false;
    exponent = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Further digits are still checked but no longer added, so the value stays below ten
        // thousand million and cannot overflow.
        if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
    return true;
}

// Whether word has the form of a decimal number: an optional sign, digits with at most
// one point among them, an optional exponent. magnitude is then the power of ten of its
// first significant digit (ZERO_MAGNITUDE for zero), which tells a number too small for
// a type from one too large without parsing it.
bool decimal_shape(std::string_view word, int64_t& magnitude) {
    size_t i = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
    int64_t whole_digits = 0, digits = 0, whole_index = 0, fraction_power = 0;
    bool point = false, significant = false;
    for (; i < word.size() && word[i] != 'e' && word[i] != 'E'; ++i) {
        const char c = word[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        ++digits;
        if (!point) ++whole_digits;
        if (significant || c == '0') continue;
        // The first significant digit: which whole digit it is, or its power after the point.
        significant = true;
        if (point) {
            fraction_power = -(digits - whole_digits);
        } else {
            whole_index = whole_digits - 1;
        }
    }
    if (digits == 0) return false;
    int64_t exponent = 0;
    if (i < word.size() && !read_exponent(word.substr(i + 1), exponent)) return false;
    // "1234.5" has four whole digits and its first significant one at index 0, so the power is 3.
    // In "0.0025e1" the 2 is the third digit after the point, so the power is -3 and the magnitude
    // -2.
    const int64_t power = fraction_power < 0 ? fraction_power : whole_digits - 1 - whole_index;
    magnitude = significant ? add_saturating(power, exponent) : ZERO_MAGNITUDE;
    return true;
}

// from_chars takes a minus sign but no plus sign, and would take "nan" and "inf".
template <typename T>
bool parse_real(std::string_view word, T& value) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty() || word[0] == '+') return false;
    const char first = word[0] == '-' && word.size() > 1 ? word[1] : word[0];
    if (!(first == '.' || (first >= '0' && first <= '9'))) return false;
    T parsed{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    int64_t magnitude = 0;
    // from_chars reports the same error for too small and too large, and magnitude tells them
    // apart: as a float, "1e-60" has magnitude -60 and becomes 0, while "1e60" has 60 and is
    // refused below.
    if (error == std::errc::result_out_of_range && decimal_shape(word, magnitude) && magnitude < 0) {
        value = word[0] == '-' ? -T{0} : T{0};
        return true;
    }
    // from_chars stops at the first character it cannot use, so "12abc" succeeds there and only
    // the check of end refuses it.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parse_float(std::string_view word, float& value) { return parse_real(word, value); }
bool parse_double(std::string_view word, double& value) { return parse_real(word, value); }

std::string bad_number(std::string_view word) {
    int64_t magnitude = 0;
    // Expects a word that parse_float has refused: "1e60" has the shape of a number, so its size
    // is at fault, while "1.2.3" has not.
    if (decimal_shape(word, magnitude)) return "number " + quoted(word) + " out of range";
    return "malformed number " + quoted(word);
}

bool parse_integer(std::string_view word, int64_t& value) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty() || word[0] == '+') return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // "1.5" is refused here because parsing stops at the point; a value beyond 64 bits sets error.
    if (error != std::errc() || end != word.data() + word.size()) return false;
    value = parsed;
    return true;
}

std::string quoted(std::string_view word) {
    constexpr size_t LIMIT = 40;
    std::string text = "'";
    // The limit counts bytes of the word, not of the result, where an escaped byte takes four
    // characters.
    for (size_t i = 0; i < word.size() && i < LIMIT; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // The byte is unsigned, so both halves index the table from 0 to 15: 0xE9 gives 14 and
            // 9, written \xe9.
            const char digits[] = "0123456789abcdef";
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    if (word.size() > LIMIT) text += "...";
    return text + "'";
}

void append_float(std::string& text, float value) {
    // The longest results, such as "-1.17549435e-38", take 15 characters. to_chars writes no
    // terminating NUL, so the text is appended up to end.
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 9).ptr;
    text.append(number, end);
}
