// Reading the text formats line by line and word by word, with the line number at hand
// for every error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text held in memory. A line ends at "\n" (a "\r" before it is dropped)
// or at the end of the text. A NUL byte makes the file binary, not text: the line that
// holds it fails.
class TextLines {
public:
    // Starts at offset, on line 1; a UTF-8 byte order mark at offset 0 is skipped.
    TextLines(const uint8_t* data, size_t size, std::string name, size_t offset = 0);

    // Lines that end in a backslash go on on the next one (OBJ and MTL files).
    void join_continued_lines() { continuations_ = true; }
    // Moves to the next line; false at the end of the text.
    bool next();
    std::string_view line() const { return line_; }
    // The number of the line, the first of those joined.
    size_t line_number() const { return shown_number_; }
    // The offset of the first byte after the current line and its end.
    size_t end_offset() const { return pos_; }
    size_t size() const { return size_; }
    const std::string& name() const { return name_; }
    [[noreturn]] void fail(const std::string& what) const;

private:
    const uint8_t* data_;
    size_t size_;
    std::string name_;
    size_t pos_;
    size_t number_ = 0;        // of the last line read
    size_t shown_number_ = 0;  // of the current line, the first of those joined
    bool continuations_ = false;
    std::string joined_;
    std::string_view line_;

    void read_physical_line();
};

// The words of a text one after the other across its lines, each with its line.
class WordStream {
public:
    explicit WordStream(TextLines& lines) : lines_(lines) {}
    // The next word; false at the end of the text.
    bool next(std::string_view& word);
    // Passes over the words left on the line of the word last returned.
    void skip_rest_of_line() { next_ = words_.size(); }
    // The line of the word last returned (or the last line, at the end).
    size_t line_number() const { return lines_.line_number(); }
    [[noreturn]] void fail(const std::string& what) const { lines_.fail(what); }
    const std::string& name() const { return lines_.name(); }

private:
    TextLines& lines_;
    std::vector<std::string_view> words_;
    size_t next_ = 0;
};

// Splits a line at blanks and tabs into words, into words (cleared first).
void split_words(std::string_view line, std::vector<std::string_view>& words);
// The rest of line after its first word, without the blanks around it.
std::string_view rest_after_word(std::string_view line);
bool same_word_ignoring_case(std::string_view a, std::string_view b);

// A whole word as a finite float or double: a decimal or exponent form with an optional
// sign, never the locale's. A number too small for the type is 0 with its sign. False
// for anything else, including numbers too large for the type, "nan" and "inf".
bool parse_float(std::string_view word, float& value);
bool parse_double(std::string_view word, double& value);
// Why a word is no number parse_float takes: "malformed number 'w'", or "number 'w' out
// of range" for one too large.
std::string bad_number(std::string_view word);
// A whole word as a decimal integer with an optional sign.
bool parse_integer(std::string_view word, int64_t& value);

// A word as it goes into an error message: in quotes, cut after 40 characters, bytes
// outside printable ASCII as \xNN.
std::string quoted(std::string_view word);

// Appends value as printf's %.9g would in the C locale, which brings back the same
// 32-bit float when read: 9 significant digits, exponent form for large and small ones.
void append_float(std::string& text, float value);
