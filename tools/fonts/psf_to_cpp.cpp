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

namespace {

constexpr int GLYPH_SIZE = 8;
using Glyph = std::array<uint8_t, GLYPH_SIZE>;

// Code page 437 as Unicode, with its graphic characters for the control codes.
// Code 0 stays empty: it is the end of a text and never drawn.
constexpr std::array<char32_t, 32> CP437_LOW = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t CP437_DELETE = 0x2302;  // the house sign at 0x7F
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

char32_t cp437_to_unicode(int code) {
    if (code < 0x20) return CP437_LOW[code];
    if (code < 0x7F) return static_cast<char32_t>(code);
    if (code == 0x7F) return CP437_DELETE;
    return CP437_HIGH[code - 0x80];
}

struct PsfFont {
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> glyph_of;  // empty when the font has no Unicode table
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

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

std::string hex_byte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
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

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    if (!out) fail("cannot write " + path);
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
