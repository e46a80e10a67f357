// Build tool: turns a gzip'd PSF console font into the 8 x 8 bitmap glyph table.
//
// Usage: psf_to_cpp FONT.psf.gz OUTPUT.cpp
//
// The program's texts are in the DOS character set (code page 437), so each of the 256
// byte codes is looked up in the font through its Unicode table. Codes the font has no
// glyph for are left blank.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"

#include "tool_support.h"

namespace {

constexpr int GLYPH_SIZE = 8;
using Glyph = std::array<uint8_t, GLYPH_SIZE>;


struct PsfFont {
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> glyph_of;  // empty when the font has no Unicode table
};

std::vector<uint8_t> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) fail("cannot open the file");
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
    int status = Z_OK;
    const std::string reason = gzerror(file, &status);
    gzclose(file);
    if (got < 0 || status != Z_OK) fail("cannot decompress it (" + reason + ")");
    return data;
}

// A bounds-checked little-endian reader over the decompressed file.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& data) : data_(data) {}
    size_t pos() const { return pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    void seek(size_t pos) {
        if (pos > data_.size()) fail("the file is cut short: it holds less than its header says");
        pos_ = pos;
    }
    uint8_t u8() {
        if (at_end()) fail("the file is cut short");
        return data_[pos_++];
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }

private:
    const std::vector<uint8_t>& data_;
    size_t pos_ = 0;
};

// Reads count glyphs of eight one-byte rows.
std::vector<Glyph> read_glyphs(Reader& in, size_t count, uint32_t height) {
    if (height != GLYPH_SIZE) fail("the glyphs are " + std::to_string(height) + " rows high, not 8");
    const size_t start = in.pos();
    in.seek(start + count * GLYPH_SIZE);
    in.seek(start);
    std::vector<Glyph> glyphs(count);
    for (Glyph& glyph : glyphs)
        for (uint8_t& row : glyph) row = in.u8();
    return glyphs;
}

// Notes the first glyph of each code point; later glyphs for the same one lose.
void map_code_point(PsfFont& font, char32_t code_point, int glyph) {
    font.glyph_of.emplace(code_point, glyph);
}

// PSF1's table: for each glyph, 16-bit code points up to 0xFFFF. Multi-character
// sequences after 0xFFFE are composed characters and are skipped.
void read_psf1_table(Reader& in, PsfFont& font) {
    for (int glyph = 0; glyph < static_cast<int>(font.glyphs.size()); ++glyph) {
        bool in_sequence = false;
        for (uint16_t value = in.u16(); value != 0xFFFF; value = in.u16()) {
            if (value == 0xFFFE) in_sequence = true;
            else if (!in_sequence) map_code_point(font, value, glyph);
        }
    }
}

char32_t read_utf8(Reader& in, uint8_t lead) {
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (lead < 0x80) return lead;
    if (extra < 0 || lead >= 0xF8) fail("the Unicode table holds a broken UTF-8 character");
    char32_t value = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        const uint8_t next = in.u8();
        if ((next & 0xC0) != 0x80) fail("the Unicode table holds a broken UTF-8 character");
        value = value << 6 | (next & 0x3F);
    }
    return value;
}

// PSF2's table: for each glyph, UTF-8 characters up to 0xFF, sequences after 0xFE.
void read_psf2_table(Reader& in, PsfFont& font) {
    for (int glyph = 0; glyph < static_cast<int>(font.glyphs.size()); ++glyph) {
        bool in_sequence = false;
        for (uint8_t lead = in.u8(); lead != 0xFF; lead = in.u8()) {
            if (lead == 0xFE) {
                in_sequence = true;
                continue;
            }
            const char32_t code_point = read_utf8(in, lead);
            if (!in_sequence) map_code_point(font, code_point, glyph);
        }
    }
}

PsfFont parse_psf1(Reader& in) {
    in.seek(2);
    const uint8_t mode = in.u8();
    const uint8_t height = in.u8();
    PsfFont font;
    font.glyphs = read_glyphs(in, mode & 0x01 ? 512 : 256, height);
    if (mode & 0x06) read_psf1_table(in, font);
    return font;
}

PsfFont parse_psf2(Reader& in) {
    in.seek(4);
    in.u32();  // version
    const uint32_t header_size = in.u32();
    const uint32_t flags = in.u32();
    const uint32_t count = in.u32();
    const uint32_t glyph_bytes = in.u32();
    const uint32_t height = in.u32();
    const uint32_t width = in.u32();
    if (width != GLYPH_SIZE) fail("the glyphs are " + std::to_string(width) + " pixels wide, not 8");
    if (count == 0 || count > 65536) fail("the header gives a glyph count of " + std::to_string(count));
    if (glyph_bytes != height) fail("the header's glyph size does not match its height");
    in.seek(header_size);
    PsfFont font;
    font.glyphs = read_glyphs(in, count, height);
    if (flags & 0x01) read_psf2_table(in, font);
    return font;
}

PsfFont parse_psf(const std::vector<uint8_t>& data) {
    Reader in(data);
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
        return parse_psf2(in);
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) return parse_psf1(in);
    fail("not a PSF font (no PSF1 or PSF2 signature)");
}

// Fonts without a Unicode table are taken to be in the DOS order already.
int glyph_for_code(const PsfFont& font, int code) {
    if (font.glyph_of.empty()) return code < static_cast<int>(font.glyphs.size()) ? code : -1;
    if (code == 0) return -1;
    const auto found = font.glyph_of.find(cp437_to_unicode(code));
    return found == font.glyph_of.end() ? -1 : found->second;
}

// The generated source, one line of eight rows per byte code.
std::string table_source(const PsfFont& font, const std::string& source, int& blank) {
    std::ostringstream out;
    out << "// Generated by psf_to_cpp from " << source << "; do not edit.\n"
        << "#include \"platform/font_data.h\"\n\n"
        << "const uint8_t font_bitmap_glyphs[256][BITMAP_GLYPH_SIZE] = {\n";
    blank = 0;
    for (int code = 0; code < 256; ++code) {
        const int glyph = glyph_for_code(font, code);
        if (glyph < 0 && code != 0) ++blank;
        const Glyph rows = glyph < 0 ? Glyph{} : font.glyphs[glyph];
        out << "    {";
        for (int row = 0; row < GLYPH_SIZE; ++row) out << (row ? ", " : "") << hex_byte(rows[row]);
        out << "},  // " << hex_byte(static_cast<uint8_t>(code)) << "\n";
    }
    out << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psf_to_cpp FONT.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    try {
        int blank = 0;
        write_file(argv[2], table_source(parse_psf(read_gzip(argv[1])), argv[1], blank));
        if (blank) std::fprintf(stderr, "psf_to_cpp: %d byte codes are blank: the font lacks them\n", blank);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "psf_to_cpp: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
