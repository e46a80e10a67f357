// Lines, words and numbers of the text formats.
#include "convert/text_scan.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "convert/convert_error.h"

TextLines::TextLines(const uint8_t* data, size_t size, std::string name, size_t offset)
    : data_(data), size_(size), name_(std::move(name)), pos_(offset) {
    if (offset == 0 && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) pos_ = 3;
}

bool TextLines::next() {
    if (pos_ >= size_) return false;
    const auto* start = data_ + pos_;
    const auto* newline = static_cast<const uint8_t*>(std::memchr(start, '\n', size_ - pos_));
    const size_t length = newline != nullptr ? static_cast<size_t>(newline - start) : size_ - pos_;
    pos_ += length + (newline != nullptr ? 1 : 0);
    ++number_;
    line_ = std::string_view(reinterpret_cast<const char*>(start), length);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    if (line_.find('\0') != std::string_view::npos) fail("a NUL byte: this is not a text file");
    return true;
}

void TextLines::fail(const std::string& what) const { fail_at_line(name_, number_, what); }

bool WordStream::next(std::string_view& word) {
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
    size_t end = line.size();
    while (end > i && is_blank(line[end - 1])) --end;
    return line.substr(i, end - i);
}

bool same_word_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

namespace {

// from_chars takes a minus sign but no plus sign, and would take "nan" and "inf".
template <typename T>
bool parse_real(std::string_view word, T& value) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty() || word[0] == '+') return false;
    const char first = word[0] == '-' && word.size() > 1 ? word[1] : word[0];
    if (!(first == '.' || (first >= '0' && first <= '9'))) return false;
    T parsed{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parse_float(std::string_view word, float& value) { return parse_real(word, value); }
bool parse_double(std::string_view word, double& value) { return parse_real(word, value); }

bool parse_integer(std::string_view word, int64_t& value) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty() || word[0] == '+') return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size()) return false;
    value = parsed;
    return true;
}

std::string quoted(std::string_view word) {
    constexpr size_t LIMIT = 40;
    std::string text = "'";
    for (size_t i = 0; i < word.size() && i < LIMIT; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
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
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 9).ptr;
    text.append(number, end);
}
