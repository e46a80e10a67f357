// Tests of the two fonts: their metrics, what they draw, and clipping at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/screen.h"

namespace {

constexpr uint8_t INK = 14;
constexpr uint8_t PAPER = 1;

// The screen with a filled background and the text colour set.
void prepare_screen(uint8_t paper = 0) {
    screen_reset();
    screen_set_fill_color(paper);
    screen_bar(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    screen_set_color(INK);
}

// A w x h patch of the screen as text rows: '#' for ink, '.' for anything else.
std::vector<std::string> patch(int x, int y, int w, int h) {
    std::vector<std::string> rows;
    for (int row = y; row < y + h; ++row) {
        std::string line;
        for (int col = x; col < x + w; ++col) line += screen.pixels[row][col] == INK ? '#' : '.';
        rows.push_back(line);
    }
    return rows;
}

struct Box {
    int left = SCREEN_WIDTH, top = SCREEN_HEIGHT, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
};

// The bounding box of every pixel that is not the background colour.
Box changed_box(uint8_t paper) {
    Box box;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (screen.pixels[y][x] == paper) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

using Pixels = std::vector<uint8_t>;

Pixels snapshot() { return Pixels(&screen.pixels[0][0], &screen.pixels[0][0] + sizeof screen.pixels); }

Pixels drawn(int font, int x, int y, const char* text) {
    prepare_screen();
    font_draw_text(font, x, y, text);
    return snapshot();
}

// Texts that between them hold every printable character, and some with descenders,
// brackets and characters only the bitmap font has.
const std::vector<std::string> SAMPLE_TEXTS = {
    "Kestrovarinda 2.3",
    "(c) 1994 Kestrel Software",
    " !\"#$%&'()*+,-./0123456789:;<=>?",
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
    "`abcdefghijklmnopqrstuvwxyz{|}~",
    "gjpqy|()[]{}",
    "\\",
    "A\xC9\xCD\xBB\xB0\xDB\x82\x01Z",
};

}  // namespace

// ---- Metrics ------------------------------------------------------------------------

namespace {

struct MetricCase {
    int font;
    const char* text;
    int width;
    int height;
};

}  // namespace

TEST(FontMetrics, WidthsAndHeights) {
    // The small font's widths are sums of whole-pixel advances: "E" 5, "I" 2, a blank
    // 4; its height is the 8 rows of its capitals.
    const MetricCase cases[] = {
        {FONT_BITMAP, "", 0, 8},
        {FONT_BITMAP, nullptr, 0, 8},
        {FONT_BITMAP, "E", 8, 8},
        {FONT_BITMAP, "gjpqy", 40, 8},
        {FONT_BITMAP, "Kestrovarinda 2.3", 136, 8},
        {FONT_BITMAP, "\xC4\xC4\xFF", 24, 8},
        {FONT_STROKED, "", 0, 8},
        {FONT_STROKED, nullptr, 0, 8},
        {FONT_STROKED, "E", 5, 8},
        {FONT_STROKED, "I", 2, 8},
        {FONT_STROKED, " ", 4, 8},
        {FONT_STROKED, "gjpqy", 24, 8},
        {FONT_STROKED, "Kestrovarinda 2.3", 76, 8},
        {FONT_STROKED, "(c) 1994 Kestrel Software", 113, 8},
    };
    for (const MetricCase& c : cases) {
        const std::string text = c.text ? c.text : "(null)";
        SCOPED_TRACE("font " + std::to_string(c.font) + " \"" + text + "\"");
        EXPECT_EQ(font_text_width(c.font, c.text), c.width);
        EXPECT_EQ(font_text_height(c.font, c.text), c.height);
    }
}

TEST(FontMetrics, StrokedTextIsItsCharactersSideBySide) {
    // A text drawn at x is each of its characters drawn at x plus the width of the
    // characters before it, and its width is the sum of theirs: what the input line's
    // Backspace relies on when it draws the last character again to erase it.
    for (const std::string& text : SAMPLE_TEXTS) {
        SCOPED_TRACE(text);
        const Pixels whole = drawn(FONT_STROKED, 30, 60, text.c_str());
        prepare_screen();
        int x = 30;
        for (char c : text) {
            const char one[2] = {c, '\0'};
            font_draw_text(FONT_STROKED, x, 60, one);
            x += font_text_width(FONT_STROKED, one);
        }
        EXPECT_EQ(snapshot(), whole);
        EXPECT_EQ(x - 30, font_text_width(FONT_STROKED, text.c_str()));
    }
}

TEST(FontMetrics, UnknownCharactersAdvanceLikeASpaceInTheStrokedFont) {
    for (const char* odd : {"\x01", "\x7F", "\xC4", "\xFF"}) {
        const std::string with_odd = std::string("A") + odd + "B";
        EXPECT_EQ(font_text_width(FONT_STROKED, with_odd.c_str()), font_text_width(FONT_STROKED, "A B"));
        EXPECT_EQ(drawn(FONT_STROKED, 20, 20, with_odd.c_str()), drawn(FONT_STROKED, 20, 20, "A B"));
    }
}

TEST(FontMetrics, OtherFontNumbersBehaveAsTheBitmapFont) {
    for (int font : {-1, 1, 3, 7}) {
        EXPECT_EQ(font_text_width(font, "abc"), 24);
        EXPECT_EQ(font_text_height(font, "abc"), 8);
        EXPECT_EQ(drawn(font, 30, 40, "Hi!"), drawn(FONT_BITMAP, 30, 40, "Hi!"));
    }
}

// ---- Glyph shapes -------------------------------------------------------------------

namespace {

struct ShapeCase {
    int font;
    const char* text;
    std::vector<std::string> rows;
};

}  // namespace

TEST(FontShapes, GlyphsMatchTheFonts) {
    // The bitmap rows are the console font's own glyphs; the stroked ones are the
    // Hershey glyphs on pixels, capitals from row 0 to the baseline at 7, ink from the
    // pen position, one blank column after; a 0 is a column narrower than an O.
    const ShapeCase cases[] = {
        {FONT_BITMAP, "A",
         {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", "##...##.", "##...##.", "........"}},
        {FONT_BITMAP, "g",
         {"........", "........", ".###.##.", "##..##..", "##..##..", ".#####..", "....##..", "#####..."}},
        {FONT_BITMAP, "\x82",  // e acute in the DOS character set
         {"....##..", "...##...", ".#####..", "##...##.", "#######.", "##......", ".#####..", "........"}},
        {FONT_BITMAP, "\xC4",  // box drawing, horizontal
         {"........", "........", "........", "........", "########", "........", "........", "........"}},
        {FONT_STROKED, "H",
         {"#...#.", "#...#.", "#...#.", "#####.", "#...#.", "#...#.", "#...#.", "#...#."}},
        {FONT_STROKED, "E", {"####.", "#....", "#....", "###..", "#....", "#....", "#....", "####."}},
        {FONT_STROKED, "0", {".##..", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", ".##.."}},
        {FONT_STROKED, "O",
         {".###..", ".#.#..", "#...#.", "#...#.", "#...#.", "#...#.", ".#.#..", ".###.."}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string("font ") + std::to_string(c.font) + " \"" + c.text + "\"");
        prepare_screen(PAPER);
        font_draw_text(c.font, 100, 50, c.text);
        EXPECT_EQ(patch(100, 50, static_cast<int>(c.rows[0].size()), 8), c.rows);
    }
}

TEST(FontShapes, BitmapCharactersFollowEachOtherEightPixelsApart) {
    prepare_screen(PAPER);
    font_draw_text(FONT_BITMAP, 200, 60, "\xC4" "A\xC4");
    EXPECT_EQ(patch(200, 64, 24, 1), std::vector<std::string>{"########" "##...##." "########"});
}

TEST(FontShapes, CodesTheConsoleFontLacksDrawNothing) {
    // Lat15 has no Greek: alpha (0xE0) and the control code 0x01 are blank.
    EXPECT_EQ(drawn(FONT_BITMAP, 10, 10, "\xE0\x01"), drawn(FONT_BITMAP, 10, 10, ""));
}

TEST(FontShapes, StrokedCapitalsSitBetweenTheTopAndTheBaseline) {
    for (const char* text : {"H", "E", "KESTREL"}) {
        SCOPED_TRACE(text);
        prepare_screen();
        font_draw_text(FONT_STROKED, 50, 100, text);
        const Box box = changed_box(0);
        EXPECT_EQ(box.top, 100);
        EXPECT_EQ(box.bottom, 107);
    }
    prepare_screen();
    font_draw_text(FONT_STROKED, 50, 100, "gjpqy");
    EXPECT_GT(changed_box(0).bottom, 107);
}

namespace {

using Glyph = std::vector<std::string>;

// A small-font character as drawn, rows from the text's top, over its advance.
Glyph stroked_glyph(char c) {
    const char text[2] = {c, '\0'};
    prepare_screen(PAPER);
    font_draw_text(FONT_STROKED, 100, 50, text);
    return patch(100, 50, font_text_width(FONT_STROKED, text), 10);
}

// The number of pieces the glyph's ink falls into, pixels touching at a corner counted
// as joined: a mark that shows as separate is at least one blank pixel from the rest.
int ink_pieces(const Glyph& glyph) {
    std::vector<std::string> rows = glyph;
    int pieces = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] != '#') continue;
            ++pieces;
            std::vector<std::pair<int, int>> todo{{static_cast<int>(x), static_cast<int>(y)}};
            rows[y][x] = '.';
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qy < 0 || qy >= static_cast<int>(rows.size()) || qx < 0 ||
                            qx >= static_cast<int>(rows[0].size()) || rows[qy][qx] != '#')
                            continue;
                        rows[qy][qx] = '.';
                        todo.push_back({qx, qy});
                    }
                }
            }
        }
    }
    return pieces;
}

}  // namespace

TEST(FontShapes, SeparateMarksOfTheDesignStaySeparate) {
    // The dots of ! ? i j : ; and the two strokes of = and " each stay a blank pixel
    // away from the rest; the % keeps its lower ring off the slash. Glyphs drawn in one
    // piece stay in one piece.
    const std::pair<char, int> cases[] = {{'!', 2}, {'?', 2}, {'i', 2}, {'j', 2}, {':', 2}, {';', 2},
                                          {'=', 2}, {'"', 2}, {'%', 2}, {'l', 1}, {'|', 1}, {',', 1},
                                          {'.', 1}, {'A', 1}, {'W', 1}, {'m', 1}, {'0', 1}, {'@', 1}};
    for (const auto& [c, pieces] : cases) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_EQ(ink_pieces(stroked_glyph(c)), pieces);
    }
}

TEST(FontShapes, EveryPrintableCharacterIsToldApart) {
    // Any two printable characters differ in their pixels, so ! differs from l and |,
    // : from ; and i, a comma from a full stop, 0 from O, I from l.
    std::vector<Glyph> glyphs;
    for (int c = 32; c <= 126; ++c) glyphs.push_back(stroked_glyph(static_cast<char>(c)));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            const char a = static_cast<char>(32 + i), b = static_cast<char>(32 + j);
            EXPECT_NE(glyphs[i], glyphs[j]) << "'" << a << "' and '" << b << "'";
        }
    }
}

namespace {

// The pixels in which two glyphs differ, the narrower one taken as blank beyond its
// advance.
int differing_pixels(const Glyph& a, const Glyph& b) {
    int count = 0;
    const size_t width = std::max(a[0].size(), b[0].size());
    for (size_t y = 0; y < a.size(); ++y) {
        for (size_t x = 0; x < width; ++x) {
            const char pa = x < a[y].size() ? a[y][x] : '.', pb = x < b[y].size() ? b[y][x] : '.';
            count += pa != pb;
        }
    }
    return count;
}

int ink_in_rows(const Glyph& glyph, size_t first, size_t last) {
    int count = 0;
    for (size_t y = first; y <= last; ++y) count += static_cast<int>(std::count(glyph[y].begin(), glyph[y].end(), '#'));
    return count;
}

}  // namespace

TEST(FontShapes, CharactersThatAreEasilyConfusedDifferInMoreThanAPixel) {
    // At 8 pixels a single pixel is easily missed: the characters a reader mixes up
    // first differ in two pixels or more.
    const std::vector<std::string> groups = {"ao", "ec", "nh", "0O", "1lI|!", "MNW", "HN", ",.", ":;", "uv", "gqy"};
    for (const std::string& group : groups) {
        for (size_t i = 0; i < group.size(); ++i) {
            for (size_t j = i + 1; j < group.size(); ++j) {
                EXPECT_GE(differing_pixels(stroked_glyph(group[i]), stroked_glyph(group[j])), 2)
                    << "'" << group[i] << "' and '" << group[j] << "'";
            }
        }
    }
}

TEST(FontShapes, PunctuationIsLargeEnoughToSee) {
    // A full stop and the dots of a colon are two pixels each; a comma and the tail of
    // a semicolon reach below the baseline and turn to the left.
    const Glyph stop = stroked_glyph('.'), colon = stroked_glyph(':');
    EXPECT_EQ(ink_in_rows(stop, 0, 9), 2);
    EXPECT_EQ(ink_in_rows(colon, 0, 4), 2);
    EXPECT_EQ(ink_in_rows(colon, 5, 9), 2);
    for (const char c : {',', ';'}) {
        SCOPED_TRACE(std::string(1, c));
        const Glyph tail = stroked_glyph(c);
        EXPECT_GT(ink_in_rows(tail, 8, 9), 0) << "below the baseline";
        EXPECT_EQ(tail[8].find('#'), 0u) << "the tail's foot is its leftmost pixel";
        EXPECT_GT(tail[7].find('#'), 0u);
    }
}

TEST(FontShapes, ThirtyOfTheWidestTypedCharacterFitTheEntryField) {
    // The input line takes codes 32..122 and keeps 30 of them; its text starts at x and
    // the field's black frame is at x + 190.
    for (int c = 32; c <= 122; ++c) {
        SCOPED_TRACE(c);
        const std::string text(30, static_cast<char>(c));
        EXPECT_LE(font_text_width(FONT_STROKED, text.c_str()), 190);
        prepare_screen();
        font_draw_text(FONT_STROKED, 100, 100, text.c_str());
        const Box box = changed_box(0);
        if (!box.empty()) {
            EXPECT_LT(box.right, 100 + 190);
        }
    }
}

// ---- What gets drawn ----------------------------------------------------------------

TEST(FontDrawing, OnlyStrokePixelsChange) {
    for (int font : {FONT_BITMAP, FONT_STROKED}) {
        SCOPED_TRACE(font);
        prepare_screen(PAPER);
        font_draw_text(font, 300, 200, "HIH");
        int ink = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                ASSERT_TRUE(screen.pixels[y][x] == PAPER || screen.pixels[y][x] == INK);
                ink += screen.pixels[y][x] == INK;
            }
        }
        EXPECT_GT(ink, 20);
        // Between the uprights of the first H, above and below its bar.
        EXPECT_EQ(screen.pixels[201][303], PAPER);
        EXPECT_EQ(screen.pixels[205][303], PAPER);
    }
}

TEST(FontDrawing, TextStaysWithinItsWidthAndNearItsHeight) {
    for (int font : {FONT_BITMAP, FONT_STROKED}) {
        for (const std::string& text : SAMPLE_TEXTS) {
            SCOPED_TRACE(std::to_string(font) + " \"" + text + "\"");
            const int x = 20, y = 100;
            const int w = font_text_width(font, text.c_str());
            const int h = font_text_height(font, text.c_str());
            prepare_screen(PAPER);
            font_draw_text(font, x, y, text.c_str());
            const Box box = changed_box(PAPER);
            ASSERT_FALSE(box.empty());
            EXPECT_GE(box.left, x);
            EXPECT_LT(box.right, x + w);
            // The width is not much more than what is drawn.
            EXPECT_GE(box.right, x + w - 4);
            // Nothing is drawn above y; descenders reach two rows below the capitals.
            EXPECT_GE(box.top, y);
            EXPECT_LT(box.bottom, font == FONT_BITMAP ? y + 8 : y + h + 2);
        }
    }
}

TEST(FontDrawing, StrokedTextInXorModeSetsEveryStrokePixelOnce) {
    // Strokes meet at the apex of the A and cross in the X; plotting a shared pixel
    // twice would clear it again.
    const Pixels copied = drawn(FONT_STROKED, 40, 40, "AXK#");
    prepare_screen();
    screen_set_write_mode(WRITE_XOR);
    font_draw_text(FONT_STROKED, 40, 40, "AXK#");
    EXPECT_EQ(snapshot(), copied);
    font_draw_text(FONT_STROKED, 40, 40, "AXK#");
    EXPECT_EQ(snapshot(), drawn(FONT_STROKED, 40, 40, ""));
}

TEST(FontDrawing, BitmapTextInXorModeFlipsItsPixelsAndTwiceRestoresThem) {
    // On and off the screen's edge: whole glyphs and cut ones take different paths.
    for (const int x : {40, 636, -4}) {
        SCOPED_TRACE(x);
        const Pixels copied = drawn(FONT_BITMAP, x, 40, "A\xDBg");
        prepare_screen(PAPER);
        screen_set_write_mode(WRITE_XOR);
        font_draw_text(FONT_BITMAP, x, 40, "A\xDBg");
        int flipped = 0;
        for (size_t i = 0; i < copied.size(); ++i) {
            const uint8_t expected = copied[i] == INK ? static_cast<uint8_t>(PAPER ^ INK) : PAPER;
            ASSERT_EQ((&screen.pixels[0][0])[i], expected) << "at " << i % SCREEN_WIDTH << "," << i / SCREEN_WIDTH;
            flipped += copied[i] == INK;
        }
        EXPECT_GT(flipped, 10);
        font_draw_text(FONT_BITMAP, x, 40, "A\xDBg");
        const Pixels twice = snapshot();
        prepare_screen(PAPER);
        EXPECT_EQ(twice, snapshot());
    }
}

TEST(FontDrawing, TextIsDrawnInTheCurrentColour) {
    for (int font : {FONT_BITMAP, FONT_STROKED}) {
        prepare_screen();
        screen_set_color(9);
        font_draw_text(font, 10, 10, "W");
        EXPECT_FALSE(changed_box(0).empty());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) EXPECT_TRUE(screen.pixels[y][x] == 0 || screen.pixels[y][x] == 9);
    }
}

// ---- Clipping -----------------------------------------------------------------------

namespace {

// Text drawn at (x, y) must be the text drawn well inside the screen, moved, and cut
// at the edges: nothing wraps into the next row and nothing else changes.
void expect_clipped_copy(int font, const char* text, int x, int y) {
    const int ref_x = 300, ref_y = 200;
    const Pixels reference = drawn(font, ref_x, ref_y, text);
    const Pixels clipped = drawn(font, x, y, text);
    int inside = 0;
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        for (int col = 0; col < SCREEN_WIDTH; ++col) {
            const int rx = col - x + ref_x, ry = row - y + ref_y;
            const bool in_ref = rx >= 0 && rx < SCREEN_WIDTH && ry >= 0 && ry < SCREEN_HEIGHT;
            const uint8_t expected = in_ref ? reference[ry * SCREEN_WIDTH + rx] : 0;
            ASSERT_EQ(clipped[row * SCREEN_WIDTH + col], expected) << "at " << col << "," << row;
            inside += expected != 0;
        }
    }
    EXPECT_GT(inside, 0);
}

}  // namespace

TEST(FontClipping, TextAtTheEdgesIsCut) {
    struct Where {
        int x, y;
    };
    for (int font : {FONT_BITMAP, FONT_STROKED}) {
        for (const Where w : {Where{635, 100}, Where{-5, -3}, Where{-12, 475}, Where{630, 476},
                              Where{100, -6}}) {
            SCOPED_TRACE(std::to_string(font) + " at " + std::to_string(w.x) + "," + std::to_string(w.y));
            expect_clipped_copy(font, "WgH\xDB", w.x, w.y);
        }
    }
}

TEST(FontClipping, TextFarOffTheScreenDrawsNothing) {
    for (int font : {FONT_BITMAP, FONT_STROKED}) {
        for (const int x : {-1000, 700}) {
            EXPECT_EQ(drawn(font, x, 10, "Kestrovarinda"), drawn(font, 0, 0, ""));
            EXPECT_EQ(drawn(font, 10, x, "Kestrovarinda"), drawn(font, 0, 0, ""));
        }
    }
}
