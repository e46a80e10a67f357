// Reading diffuse colours from material libraries and writing the palette as one.
#include "convert/mtl_format.h"

#include <charconv>

#include "convert/palette_match.h"
#include "convert/text_scan.h"
#include "platform/palette.h"

namespace {

// "Kd r [g b]": a single value stands for all three.
void read_kd(const TextLines& lines, const std::vector<std::string_view>& words, const std::string& material,
             MaterialColors& materials) {
    // These forms are left before the number checks, as their words need not be numbers. The
    // material stays defined but without a colour.
    if (words.size() >= 2 && (words[1] == "spectral" || words[1] == "xyz")) return;
    // The count includes the keyword itself, so 2 words mean one value and 4 mean three; "Kd 0.5
    // 0.5" fails.
    if (words.size() != 2 && words.size() != 4) lines.fail("Kd needs one or three numbers");
    double rgb[3];
    for (size_t i = 1; i < words.size(); ++i) {
        if (!parse_double(words[i], rgb[i - 1])) lines.fail(bad_number(words[i]));
    }
    if (words.size() == 2) rgb[1] = rgb[2] = rgb[0];
    // Assignment rather than insertion: a later Kd for the same name, in this library or the next
    // one read into materials, replaces the earlier colour.
    materials.colors[material] = nearest_palette_color_unit(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

void read_mtl(const std::vector<uint8_t>& bytes, const std::string& name, MaterialColors& materials) {
    TextLines lines(bytes.data(), bytes.size(), name);
    lines.join_continued_lines();
    std::vector<std::string_view> words;
    std::string material;
    // Statements before the first newmtl belong to no material and are passed over.
    bool in_material = false;
    while (lines.next()) {
        split_words(lines.line(), words);
        // The empty test must come first, because a blank line has no words[0].
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "newmtl") {
            // Taken from the whole rest of the line, as usemtl does in the OBJ reader, so names
            // with blanks match between the two files.
            material = std::string(rest_after_word(lines.line()));
            if (material.empty()) lines.fail("newmtl without a name");
            // Recorded even if no Kd follows, which lets the OBJ reader tell a material without a
            // colour from one that no library has.
            materials.defined.insert(material);
            in_material = true;
        } else if (in_material && words[0] == "Kd") {
            read_kd(lines, words, material, materials);
        }
    }
}

std::string palette_material_name(uint8_t color) { return "c" + std::to_string(color); }

std::string write_palette_mtl() {
    std::string text = "# The 16 colours of the Kestrovarinda palette\n";
    for (int i = 0; i < PALETTE_SIZE; ++i) {
        text += "\nnewmtl " + palette_material_name(static_cast<uint8_t>(i)) + "\nKd";
        for (const uint8_t component : {palette[i].r, palette[i].g, palette[i].b}) {
            char number[32];
            // to_chars ignores the locale, so the decimal sign is always a point. It writes no
            // terminating zero, hence the append up to end. A component of 128 becomes
            // 0.501960784, and 255 becomes 1.
            const auto end = std::to_chars(number, number + sizeof number, component / 255.0,
                                           std::chars_format::general, 9).ptr;
            text += ' ';
            text.append(number, end);
        }
        text += '\n';
    }
    return text;
}
