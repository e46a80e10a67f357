// Build tool: turns a Hershey font in James Hurt's .jhf format into the small font's
// bitmap table, each glyph put on pixels once here (see glyph_raster.h), or set by hand
// where the rasterised glyph does not read at its size (see hand_set_glyphs.h).
//
// Usage: jhf_to_cpp FONT.jhf OUTPUT.cpp
//
// Each glyph record is a 5-character glyph number, a 3-character count of coordinate
// pairs, then the pairs, two characters each with the value char - 'R'. The first
// pair is the glyph's left and right extent, " R" lifts the pen. A long record goes on
// over the following lines, so records are read by their count, not by line. The font
// must begin with the printable ASCII characters 32..126 in order.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyph_raster.h"
#include "hand_set_glyphs.h"
#include "hershey_glyph.h"
#include "platform/font_data.h"
#include "tool_support.h"

namespace {

using hershey::Glyph;

constexpr int FIRST_CHAR = STROKED_FIRST_CHAR;
constexpr int GLYPH_COUNT = STROKED_GLYPH_COUNT;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks the file's characters, line breaks aside, and knows the line it is on.
class Cursor {
public:
    explicit Cursor(const std::string& text) : text_(text) {}
    int line() const { return line_; }
    bool at_end() const { return pos_ >= text_.size(); }
    bool at_line_end() const { return at_end() || text_[pos_] == '\n' || text_[pos_] == '\r'; }

    // The next character of the record, which may go on over a line break.
    char record_char() {
        while (!at_end() && at_line_end()) skip_line_break();
        if (at_end()) fail(where() + "the file ends inside a glyph record");
        return text_[pos_++];
    }
    // The next character, which must be on the current line.
    char line_char() {
        if (at_line_end()) fail(where() + "the glyph record's header is cut short");
        return text_[pos_++];
    }
    // Skips spaces to the end of the line and past it; anything else is an error.
    void finish_line() {
        while (!at_line_end() && text_[pos_] == ' ') ++pos_;
        if (!at_line_end()) fail(where() + "unexpected characters after the glyph record");
        if (!at_end()) skip_line_break();
    }
    // Skips lines holding nothing but spaces; true when a record follows.
    bool next_record() {
        while (!at_end()) {
            size_t end = pos_;
            while (end < text_.size() && text_[end] == ' ') ++end;
            if (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') return true;
            pos_ = end;
            if (!at_end()) skip_line_break();
        }
        return false;
    }
    std::string where() const { return "line " + std::to_string(line_) + ": "; }

private:
    void skip_line_break() {
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// A right-aligned number in a fixed-width field; blanks before the digits only.
int read_field(Cursor& in, int width) {
    int value = 0;
    bool digits = false;
    for (int i = 0; i < width; ++i) {
        const char c = in.line_char();
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        } else if (c != ' ' || digits) {
            fail(in.where() + "the glyph record's header is not a number");
        }
    }
    if (!digits) fail(in.where() + "the glyph record's header is not a number");
    return value;
}

int coordinate(Cursor& in, char c) {
    if (c < '!' || c > '~') fail(in.where() + "a coordinate is not a printable character");
    return c - 'R';
}

Glyph read_glyph(Cursor& in) {
    read_field(in, 5);  // the glyph number, not used: the order gives the character
    const int pairs = read_field(in, 3);
    if (pairs < 1) fail(in.where() + "a glyph record without its extent");
    Glyph glyph;
    glyph.left = coordinate(in, in.record_char());
    glyph.right = coordinate(in, in.record_char());
    if (glyph.left > glyph.right) fail(in.where() + "a glyph whose left extent is right of its right");
    bool pen_up = true;
    for (int i = 1; i < pairs; ++i) {
        const char cx = in.record_char();
        const char cy = in.record_char();
        if (cx == ' ' && cy == 'R') {
            pen_up = true;
            continue;
        }
        if (pen_up) glyph.strokes.emplace_back();
        glyph.strokes.back().push_back({coordinate(in, cx), coordinate(in, cy)});
        pen_up = false;
    }
    in.finish_line();
    return glyph;
}

std::vector<Glyph> read_font(const std::string& text) {
    Cursor in(text);
    std::vector<Glyph> glyphs;
    while (in.next_record()) glyphs.push_back(read_glyph(in));
    if (glyphs.size() < GLYPH_COUNT)
        fail("only " + std::to_string(glyphs.size()) + " glyphs; ASCII 32..126 needs 95");
    // Glyphs past '~' (the simplex font ends with a box for code 127) are not used.
    glyphs.resize(GLYPH_COUNT);
    return glyphs;
}

std::string char_comment(int code) {
    if (code == '\\') return "backslash";
    return std::string("'") + static_cast<char>(code) + "'";
}

std::string table_source(const std::vector<Glyph>& glyphs, const std::string& source) {
    std::ostringstream out;
    out << "// Generated by jhf_to_cpp from " << source << "; do not edit.\n"
        << "#include \"platform/font_data.h\"\n\n"
        << "const StrokedGlyph font_stroked_glyphs[STROKED_GLYPH_COUNT] = {\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int code = FIRST_CHAR + static_cast<int>(i);
        // Every glyph is rasterised, so that the font file is checked whole, and the
        // hand-set ones then take the place of theirs.
        RasterGlyph raster = rasterise_glyph(code, glyphs[i]);
        hand_set_glyph(code, raster);
        out << "    {" << raster.advance << ", {";
        for (int row = 0; row < STROKED_ROWS; ++row) out << (row ? ", " : "") << hex_byte(raster.rows[row]);
        out << "}},  // " << char_comment(code) << "\n";
    }
    out << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jhf_to_cpp FONT.jhf OUTPUT.cpp\n");
        return 2;
    }
    try {
        write_file(argv[2], table_source(read_font(read_file(argv[1])), argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "jhf_to_cpp: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
