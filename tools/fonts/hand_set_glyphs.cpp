// The hand-set glyphs of the small font, drawn after the simplex Roman design. At 8
// pixels the rasterised strokes lose what tells letters apart: the bowl of an a closes
// into an o, an e loses its bar, the diagonals of M, N and W break up, and a comma or
// a full stop shrinks to a dot. Here each glyph keeps it, in the rows of the rasterised
// font: capitals and ascenders from row 0 to the baseline at row 7, the lower case
// from row 2, descenders to row 9.
#include "hand_set_glyphs.h"

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

// A sheet: a line naming the characters, then STROKED_ROWS lines of rows, one column
// of cells a character, '#' ink and '.' blank. A cell's width is the character's
// advance; its last column stays blank, to keep the characters of a text apart.
//
// The advances are the rasterised font's but for a few: the tails of the l, the comma
// and the semicolon, the point of the v, the grave accent and the braces take a column
// more, the K one less (its arms fit four columns) and the hyphen two. The 0 and the O
// stay as rasterised, the 0 a column narrower than the O; the I stays one upright, the
// l has its tail and the 1 its flag.
const char* const SHEETS[] = {
    R"(
a      b      c      d      e      g      h      i   j     k      l    m       n      o      p      q
.....  #....  .....  ...#.  .....  .....  #....  #.  ..#.  #....  #..  ......  .....  .....  .....  .....
.....  #....  .....  ...#.  .....  .....  #....  ..  ....  #....  #..  ......  .....  .....  .....  .....
.##..  ###..  .##..  .###.  .##..  .###.  #.#..  #.  ..#.  #..#.  #..  ##.#..  #.#..  .##..  ###..  .###.
...#.  #..#.  #..#.  #..#.  #..#.  #..#.  ##.#.  #.  ..#.  #.#..  #..  #.#.#.  ##.#.  #..#.  #..#.  #..#.
.###.  #..#.  #....  #..#.  ####.  #..#.  #..#.  #.  ..#.  ##...  #..  #.#.#.  #..#.  #..#.  #..#.  #..#.
#..#.  #..#.  #....  #..#.  #....  #..#.  #..#.  #.  ..#.  ##...  #..  #.#.#.  #..#.  #..#.  #..#.  #..#.
#..#.  #..#.  #..#.  #..#.  #..#.  #..#.  #..#.  #.  ..#.  #.#..  #..  #.#.#.  #..#.  #..#.  #..#.  #..#.
.###.  ###..  .##..  .###.  .##..  .###.  #..#.  #.  ..#.  #..#.  .#.  #.#.#.  #..#.  .##..  ###..  .###.
.....  .....  .....  .....  .....  ...#.  .....  ..  ..#.  .....  ...  ......  .....  .....  #....  ...#.
.....  .....  .....  .....  .....  .##..  .....  ..  ##..  .....  ...  ......  .....  .....  #....  ...#.
)",
    R"(
r     s      u      v       w       x      y      z      ,    .   :   ;    *      -     `    ~       !
....  .....  .....  ......  ......  .....  .....  .....  ...  ..  ..  ...  .....  ....  #..  ......  #.
....  .....  .....  ......  ......  .....  .....  .....  ...  ..  ..  ...  #..#.  ....  .#.  ......  #.
#.#.  .###.  #..#.  #...#.  #...#.  #..#.  #..#.  ####.  ...  ..  #.  .#.  .##..  ....  ...  ......  #.
##..  #....  #..#.  #...#.  #...#.  #..#.  #..#.  ...#.  ...  ..  #.  .#.  ####.  ....  ...  .#....  #.
#...  .##..  #..#.  #...#.  #.#.#.  .##..  #..#.  ..#..  ...  ..  ..  ...  .##..  ###.  ...  #.#.#.  ..
#...  ...#.  #..#.  .#.#..  #.#.#.  .##..  #..#.  .#...  ...  ..  ..  ...  #..#.  ....  ...  ...#..  ..
#...  ...#.  #..#.  .#.#..  #.#.#.  #..#.  #..#.  #....  .#.  #.  #.  .#.  .....  ....  ...  ......  #.
#...  ###..  .###.  ..#...  .#.#..  #..#.  .###.  ####.  .#.  #.  #.  .#.  .....  ....  ...  ......  #.
....  .....  .....  ......  ......  .....  ...#.  .....  #..  ..  ..  #..  .....  ....  ...  ......  ..
....  .....  .....  ......  ......  .....  .##..  .....  ...  ..  ..  ...  .....  ....  ...  ......  ..
)",
    R"(
A       B       C       D       G       K      M       N       P       Q       R       S       V       W       X       Y       Z
..#...  ####..  .###..  ####..  .###..  #..#.  #...#.  #...#.  ####..  .###..  ####..  .###..  #...#.  #...#.  #...#.  #...#.  #####.
.#.#..  #...#.  #...#.  #...#.  #...#.  #..#.  ##.##.  #...#.  #...#.  #...#.  #...#.  #...#.  #...#.  #...#.  #...#.  #...#.  ....#.
#...#.  #...#.  #.....  #...#.  #.....  #.#..  #.#.#.  ##..#.  #...#.  #...#.  #...#.  #.....  #...#.  #...#.  .#.#..  .#.#..  ...#..
#...#.  ####..  #.....  #...#.  #.....  ##...  #.#.#.  #.#.#.  ####..  #...#.  ####..  .###..  #...#.  #...#.  ..#...  ..#...  ..#...
#####.  #...#.  #.....  #...#.  #..##.  ##...  #...#.  #.#.#.  #.....  #...#.  #.#...  ....#.  .#.#..  #.#.#.  ..#...  ..#...  ..#...
#...#.  #...#.  #.....  #...#.  #...#.  #.#..  #...#.  #..##.  #.....  #.#.#.  #..#..  ....#.  .#.#..  #.#.#.  .#.#..  ..#...  .#....
#...#.  #...#.  #...#.  #...#.  #...#.  #..#.  #...#.  #...#.  #.....  #..#..  #...#.  #...#.  .#.#..  ##.##.  #...#.  ..#...  #.....
#...#.  ####..  .###..  ####..  .###..  #..#.  #...#.  #...#.  #.....  .##.#.  #...#.  .###..  ..#...  #...#.  #...#.  ..#...  #####.
......  ......  ......  ......  ......  .....  ......  ......  ......  ......  ......  ......  ......  ......  ......  ......  ......
......  ......  ......  ......  ......  .....  ......  ......  ......  ......  ......  ......  ......  ......  ......  ......  ......
)",
    R"(
2      3      4      5      6      7      8      9      ?      #       $       &       @       ^       {     }
.##..  ####.  ...#.  ####.  .##..  ####.  .##..  .##..  .##..  .#.#..  ..#...  .#....  .###..  ..#...  ..#.  #...
#..#.  ...#.  ..##.  #....  #....  ...#.  #..#.  #..#.  #..#.  .#.#..  .####.  #.#...  #...#.  .#.#..  .#..  .#..
...#.  ..#..  .#.#.  ###..  #....  ...#.  #..#.  #..#.  ...#.  #####.  #.#...  #.#...  #.###.  #...#.  .#..  .#..
...#.  .##..  #..#.  ...#.  ###..  ..#..  .##..  #..#.  ..#..  .#.#..  .###..  .#....  #.#.#.  ......  .#..  .#..
..#..  ...#.  ####.  ...#.  #..#.  ..#..  #..#.  .###.  .#...  .#.#..  ..#.#.  #.#.#.  #.###.  ......  #...  ..#.
.#...  ...#.  ...#.  ...#.  #..#.  .#...  #..#.  ...#.  .#...  #####.  ..#.#.  #..#..  #.....  ......  .#..  .#..
#....  #..#.  ...#.  #..#.  #..#.  .#...  #..#.  ...#.  .....  .#.#..  ####..  #..#..  .###..  ......  .#..  .#..
####.  .##..  ...#.  .##..  .##..  .#...  .##..  .##..  .#...  .#.#..  ..#...  .##.#.  ......  ......  .#..  .#..
.....  .....  .....  .....  .....  .....  .....  .....  .....  ......  ......  ......  ......  ......  ..#.  #...
.....  .....  .....  .....  .....  .....  .....  .....  .....  ......  ......  ......  ......  ......  ....  ....
)",
};

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

RasterGlyph glyph_of(const std::vector<std::string>& cells, int code) {
    const std::string where = "the hand-set glyph of character " + std::to_string(code);
    RasterGlyph raster;
    raster.advance = static_cast<int>(cells[0].size());
    if (raster.advance < 2 || raster.advance > 6) fail(where + " is not 2 to 6 pixels wide");
    for (size_t row = 0; row < cells.size(); ++row) {
        const std::string& cell = cells[row];
        if (cell.size() != cells[0].size()) fail(where + " has rows of different widths");
        if (cell.back() != '.') fail(where + " has ink in its last column, which is kept blank");
        for (size_t col = 0; col < cell.size(); ++col) {
            if (cell[col] != '#' && cell[col] != '.') fail(where + " has a cell that is neither '#' nor '.'");
            if (cell[col] == '#') raster.rows[row] |= static_cast<uint8_t>(0x80 >> col);
        }
    }
    return raster;
}

void read_sheet(const char* sheet, std::map<int, RasterGlyph>& glyphs) {
    std::istringstream in(sheet);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);)
        if (!words_of(line).empty()) lines.push_back(words_of(line));
    if (lines.size() != STROKED_ROWS + 1) fail("a sheet of hand-set glyphs is not a line of names and its rows");
    const std::vector<std::string>& names = lines[0];
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].size() != 1) fail("a sheet of hand-set glyphs names " + names[i] + ", not one character");
        std::vector<std::string> cells;
        for (size_t row = 1; row < lines.size(); ++row) {
            if (lines[row].size() != names.size()) fail("a row of a sheet of hand-set glyphs lacks cells");
            cells.push_back(lines[row][i]);
        }
        const int code = static_cast<unsigned char>(names[i][0]);
        if (!glyphs.emplace(code, glyph_of(cells, code)).second)
            fail("character " + std::to_string(code) + " is hand set twice");
    }
}

const std::map<int, RasterGlyph>& hand_set_table() {
    static const std::map<int, RasterGlyph> table = [] {
        std::map<int, RasterGlyph> glyphs;
        for (const char* sheet : SHEETS) read_sheet(sheet, glyphs);
        return glyphs;
    }();
    return table;
}

}  // namespace

bool hand_set_glyph(int code, RasterGlyph& raster) {
    const auto found = hand_set_table().find(code);
    if (found == hand_set_table().end()) return false;
    raster = found->second;
    return true;
}
