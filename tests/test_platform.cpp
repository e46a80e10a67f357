// The platform layer: screen primitives, images, the heap and the keyboard queue.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "test_support.h"

using Rows = std::vector<std::string>;

// Fixture that puts screen, heap and keyboard queue back to their start state before each test.
// Some tests end with XOR mode or a dotted line style still set, so the ones that run after them
// depend on this reset as much as on the cleared pixels.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        screen_reset();
        heap_reset();
        kbd_reset();
    }
};

struct LineCase {
    int x1, y1, x2, y2;
};

TEST_F(Platform, LinesDrawBothEndPoints) {
    // The cases cover a shallow line in both directions, a vertical, a horizontal, a single point
    // and both diagonals. The screen is reset for each, so an end point can't pass on a pixel left
    // by an earlier line.
    const LineCase cases[] = {
        {2, 3, 7, 5}, {7, 5, 2, 3}, {4, 1, 4, 8}, {1, 6, 9, 6}, {5, 5, 5, 5}, {0, 0, 9, 9}, {9, 0, 0, 9},
    };
    for (const LineCase& c : cases) {
        screen_reset();
        gfx_line(c.x1, c.y1, c.x2, c.y2, 12);
        EXPECT_EQ(screen_get_pixel(c.x1, c.y1), 12) << c.x1 << "," << c.y1;
        EXPECT_EQ(screen_get_pixel(c.x2, c.y2), 12) << c.x2 << "," << c.y2;
    }
}

TEST_F(Platform, LineIsConnectedAndThin) {
    gfx_line(0, 0, 9, 3, 15);
    // The ideal height is x / 3, rounded to the nearest row: x 2 gives 0.67 and so row 1, x 5
    // gives 1.67 and so row 2. Every column gets exactly one pixel.
    EXPECT_EQ(screen_rows(0, 0, 9, 3), (Rows{"ff........", "..fff.....", ".....fff..", "........ff"}));
}

TEST_F(Platform, UserPatternRepeatsAlongTheLine) {
    // The pattern is read from its highest bit and repeats after 16 pixels. 0x7070 is 0111 0000
    // 0111 0000, which lights x 1 to 3 and 9 to 11, then 17 to 19 in the second round.
    gfx_set_line_style(LINE_USER_PATTERN, 0x7070, 0, 7);
    gfx_line(0, 10, 19, 10, 7);
    EXPECT_EQ(screen_row(10, 0, 19), ".777.....777.....777");
    // The pattern applies to vertical lines and rectangles too.
    gfx_line(30, 0, 30, 7, 7);
    // Each line starts the pattern at its first bit. The line before used 20 pixels; had the
    // pattern run on from there, the top of this one would be dark instead of lit at y 1 to 3.
    EXPECT_EQ(screen_rows(30, 0, 30, 7), (Rows{".", "7", "7", "7", ".", ".", ".", "."}));
    gfx_set_line_style(LINE_SOLID, 0, 0, 15);
    gfx_line(0, 12, 5, 12, 15);
    EXPECT_EQ(screen_row(12, 0, 5), "ffffff");
}

// Pixels shared by two edges may be flipped more than once in a pass, but the second pass flips
// each pixel as often as the first, so the total is even and the old colour returns. The check
// inside the loop makes sure the first pass drew something.
TEST_F(Platform, XorDrawnTwiceRestoresTheScreen) {
    fill_screen_pattern();
    const ScreenCopy before = copy_screen();
    gfx_set_write_mode(WRITE_XOR);
    for (int pass = 0; pass < 2; ++pass) {
        gfx_line(10, 10, 300, 200, 12);
        gfx_rect(50, 60, 120, 90, 9);
        const int16_t poly[] = {400, 100, 500, 150, 450, 250, 400, 100};
        gfx_draw_poly(4, poly, 5);
        if (pass == 0) {
            EXPECT_GT(count_changed_pixels(before), 0);
        }
    }
    gfx_set_write_mode(WRITE_COPY);
    EXPECT_EQ(count_changed_pixels(before), 0);
}

TEST_F(Platform, XorCombinesWithTheScreen) {
    gfx_bar(0, 0, 3, 0, 6);
    gfx_set_write_mode(WRITE_XOR);
    gfx_line(0, 0, 3, 0, 3);
    // 6 XOR 3 is 0110 ^ 0011 = 0101, colour 5.
    EXPECT_EQ(screen_row(0, 0, 3), "5555");
}

TEST_F(Platform, BarsFillTheirEdgesExactly) {
    gfx_bar(3, 3, 3, 3, 9);
    EXPECT_EQ(screen_rows(2, 2, 4, 4), (Rows{"...", ".9.", "..."}));
    gfx_bar(10, 5, 13, 6, 4);
    EXPECT_EQ(screen_rows(9, 4, 14, 7), (Rows{"......", ".4444.", ".4444.", "......"}));
}

TEST_F(Platform, BarsIgnoreTheWriteMode) {
    gfx_bar(0, 0, 3, 0, 6);
    gfx_set_write_mode(WRITE_XOR);
    // If the bar followed the XOR mode, 6 ^ 6 would turn the row black. Code that needs an
    // inverting bar can't get one by setting the write mode.
    gfx_bar(0, 0, 3, 0, 6);
    EXPECT_EQ(screen_row(0, 0, 3), "6666");
}

TEST_F(Platform, RectangleOutlineIncludesItsEdges) {
    gfx_rect(1, 1, 5, 4, 14);
    EXPECT_EQ(screen_rows(0, 0, 6, 5),
              (Rows{".......", ".eeeee.", ".e...e.", ".e...e.", ".eeeee.", "......."}));
}

TEST_F(Platform, FilledPolygonHasInteriorAndOutline) {
    const int16_t square[] = {1, 1, 6, 1, 6, 5, 1, 5};
    // Only the four corners are passed; the edge from the last back to the first is added by the
    // call. The third argument is the outline colour and the fourth the fill, and the outline lies
    // on the corner coordinates themselves, so the fill shows from x 2 to 5 only.
    gfx_fill_poly(4, square, 4, 11);
    EXPECT_EQ(screen_rows(0, 0, 7, 6), (Rows{"........", ".444444.", ".4bbbb4.", ".4bbbb4.",
                                             ".4bbbb4.", ".444444.", "........"}));
    screen_reset();
    const int16_t triangle[] = {1, 1, 9, 1, 1, 9};
    gfx_fill_poly(3, triangle, 2, 3);
    EXPECT_EQ(screen_rows(0, 0, 10, 10),
              (Rows{"...........", ".222222222.", ".23333332..", ".2333332...", ".233332....",
                    ".23332.....", ".2332......", ".232.......", ".22........", ".2.........",
                    "..........."}));
}

TEST_F(Platform, FilledPolygonOutlineFollowsLineStyleFillDoesNot) {
    const int16_t square[] = {0, 0, 19, 0, 19, 3, 0, 3};
    gfx_set_line_style(LINE_USER_PATTERN, 0x7070, 0, 7);
    // The closing edge runs from (0, 3) up to (0, 0), four pixels with the pattern bits 0, 1, 1,
    // 1. Its last bit lights the corner that the top edge, starting on a 0 bit, left dark.
    gfx_fill_poly(4, square, 7, 1);
    // The closing edge ends on the first corner, where its own pattern sets the pixel;
    // the gaps of the outline show the fill, which covers the border rows as well.
    EXPECT_EQ(screen_row(0, 0, 19), "77771111177711111777");
    EXPECT_EQ(screen_row(1, 1, 18), "111111111111111111");
}

TEST_F(Platform, ConcaveAndDegeneratePolygonsStayInside) {
    // The third edge pair folds inward to (4, 4), so row 4 must start there and not at x 0. At the
    // tip the edges have slope one half: x 7 lies at y 3.5 and rounds into row 4, which makes the
    // outline two pixels wide there.
    const int16_t arrow[] = {0, 0, 8, 4, 0, 8, 4, 4};
    gfx_fill_poly(4, arrow, 2, 1);
    int outside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) outside += (x > 8 || y > 8) && screen_get_pixel(x, y) != 0;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(screen_row(4, 0, 9), "....21122.");  // the notch left of x 4 stays empty
    // Three corners on one line enclose no area, so only the outline colour 6 may appear and the
    // fill colour 9 must not.
    const int16_t line[] = {20, 20, 25, 20, 30, 20};
    gfx_fill_poly(3, line, 6, 9);
    EXPECT_EQ(screen_rows(19, 19, 31, 21), (Rows{".............", ".66666666666.", "............."}));
}

TEST_F(Platform, ColoursUseTheirLowFourBits) {
    // 17 is 16 + 1 and leaves 1, -1 has all bits set and leaves 15, and 0x2C leaves 12.
    gfx_put_pixel(0, 0, 17);
    gfx_bar(1, 0, 1, 0, -1);
    gfx_line(2, 0, 2, 0, 0x2C);
    EXPECT_EQ(screen_row(0, 0, 2), "1fc");
}

TEST_F(Platform, TextColourIsTheLastColourSet) {
    gfx_bar(0, 0, 50, 20, 15);
    gfx_text_style(FONT_BITMAP, 12);
    // The rectangle is drawn well away from the letter; it is here only because its colour
    // argument replaces the 12 given to gfx_text_style.
    gfx_rect(100, 100, 110, 110, 0);
    gfx_text(0, 0, "H");
    int black = 0, red = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            black += screen_get_pixel(x, y) == 0;
            red += screen_get_pixel(x, y) == 12;
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_EQ(red, 0);
}

TEST_F(Platform, ImageSizeReportsLargeRectanglesAsFFFF) {
    EXPECT_EQ(gfx_image_size(0, 0, 639, 479), 0xFFFF);
    // An image is a 4-byte header plus rows packed two pixels to a byte, with an odd width rounded
    // up. Ten pixels take 5 bytes a row, one pixel takes 1. The full screen would need 4 + 320 *
    // 480 bytes, too many for a 16-bit size.
    EXPECT_EQ(gfx_image_size(0, 0, 9, 9), 4 + 5 * 10);
    EXPECT_EQ(gfx_image_size(0, 0, 0, 0), 4 + 1);
    // The largest pop-up of the program, the input line window, fits easily.
    EXPECT_LT(gfx_image_size(85, 110, 308, 213), 12000);
}

TEST_F(Platform, SaveAndRestoreLeavesTheScreenAsItWas) {
    fill_screen_pattern();
    const ScreenCopy before = copy_screen();
    void* image = heap_alloc(gfx_image_size(101, 51, 300, 180));
    ASSERT_NE(image, nullptr);
    gfx_get_image(101, 51, 300, 180, image);
    gfx_bar(101, 51, 300, 180, 4);
    gfx_line(101, 51, 300, 180, 12);
    // The rectangle has 200 x 130 = 26000 pixels. The limit is lower because pattern pixels that
    // already had the bar's colour don't count as changed.
    EXPECT_GT(count_changed_pixels(before), 20000);
    gfx_put_image(101, 51, image, PUT_COPY);
    EXPECT_EQ(count_changed_pixels(before), 0);
    heap_free(image);
}

TEST_F(Platform, PutImageOperationsCombinePixels) {
    gfx_bar(0, 0, 3, 0, 0xA);
    void* image = heap_alloc(gfx_image_size(0, 0, 3, 0));
    ASSERT_NE(image, nullptr);
    gfx_get_image(0, 0, 3, 0, image);
    struct OpCase { int16_t op; const char* result; };
    // The saved pixel is 1010 and the screen pixel 0011: XOR gives 1001, OR 1011, AND 0010. NOT
    // stores the inverse of the saved pixel, 0101, and ignores the screen. Row 1 is repainted
    // before each case so that results don't build up.
    const OpCase cases[] = {{PUT_COPY, "aaaa"}, {PUT_XOR, "9999"}, {PUT_OR, "bbbb"},
                            {PUT_AND, "2222"}, {PUT_NOT, "5555"}};
    for (const OpCase& c : cases) {
        gfx_bar(0, 1, 3, 1, 3);
        gfx_put_image(0, 1, image, c.op);
        EXPECT_EQ(screen_row(1, 0, 3), c.result) << "operation " << c.op;
    }
    heap_free(image);
}

TEST_F(Platform, ImagesNeverOverrunTheirBlock) {
    fill_screen_pattern();
    // Only two rows of the rectangle fit in this block: the save stops there.
    void* image = heap_alloc(4 + 2 * 50);
    ASSERT_NE(image, nullptr);
    gfx_get_image(0, 0, 99, 99, image);
    gfx_bar(0, 0, 99, 99, 0);
    // The put has to stop at the end of the block as well: rows 0 and 1 come back from the image,
    // while row 2 keeps the black of the bar.
    gfx_put_image(0, 0, image, PUT_COPY);
    EXPECT_NE(screen_row(1, 0, 99), std::string(100, '.'));
    EXPECT_EQ(screen_row(2, 0, 99), std::string(100, '.'));
    heap_free(image);
    void* whole = heap_alloc(gfx_image_size(0, 0, 639, 479));
    ASSERT_NE(whole, nullptr);
    gfx_get_image(0, 0, 639, 479, whole);  // 0xFFFF bytes hold part of the screen only
    gfx_put_image(0, 0, whole, PUT_COPY);
    heap_free(whole);
}

// An image cut by any edge, at odd and even offsets, wide enough for the sixteen-pixel
// blocks: every pixel off the screen is saved as 0, and a put combines exactly the
// pixels on the screen under the image, in every operation.
TEST_F(Platform, ImagesCutByTheEdgesKeepEveryPixel) {
    struct CutCase { int left, top, put_x, put_y; };
    const CutCase cases[] = {{-3, -2, 0, 0}, {-4, 5, 603, 474}, {603, 474, -3, -1},
                             {634, 10, 100, 101}, {7, 8, 601, 3}, {100, 100, -36, 476}};
    struct OpCase { int16_t op; int (*combine)(int old, int saved); };
    const OpCase ops[] = {{PUT_COPY, [](int, int s) { return s; }},
                          {PUT_XOR, [](int o, int s) { return o ^ s; }},
                          {PUT_OR, [](int o, int s) { return o | s; }},
                          {PUT_AND, [](int o, int s) { return o & s; }},
                          {PUT_NOT, [](int, int s) { return ~s & 15; }}};
    // The odd width leaves half of each row's last byte unused, and together with odd and even
    // offsets it makes both the save and the put start in either half of a byte.
    const int w = 41, h = 5;
    for (const CutCase& c : cases) {
        for (const OpCase& op : ops) {
            screen_reset();
            fill_screen_pattern();
            void* image = heap_alloc(gfx_image_size(0, 0, w - 1, h - 1));
            ASSERT_NE(image, nullptr);
            gfx_get_image(c.left, c.top, c.left + w - 1, c.top + h - 1, image);
            // Copied after the save and before the put, so one snapshot serves both as the picture
            // under the image and as the source of the saved pixels, even where the two rectangles
            // overlap.
            const ScreenCopy before = copy_screen();
            const auto old_pixel = [&before](int x, int y) -> int {
                const bool on = x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
                return on ? before.pixels[static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x)] : 0;
            };
            gfx_put_image(c.put_x, c.put_y, image, op.op);
            // The whole screen is compared, not just the target rectangle, so a cut row that wraps
            // round to the other side is caught too.
            for (int y = 0; y < SCREEN_HEIGHT; ++y) {
                for (int x = 0; x < SCREEN_WIDTH; ++x) {
                    const int ix = x - c.put_x, iy = y - c.put_y;
                    const bool under = ix >= 0 && ix < w && iy >= 0 && iy < h;
                    const int expected = under ? op.combine(old_pixel(x, y), old_pixel(c.left + ix, c.top + iy)) : old_pixel(x, y);
                    ASSERT_EQ(screen_get_pixel(x, y), expected) << "at " << x << "," << y << " for the image at "
                                                                << c.left << "," << c.top << ", operation " << op.op;
                }
            }
            heap_free(image);
        }
    }
}

TEST_F(Platform, DrawingClipsAtEveryEdge) {
    // Each primitive reaches past one edge; only the on-screen part may change.
    gfx_bar(-10, -10, 2, 1, 5);
    EXPECT_EQ(screen_rows(0, 0, 3, 2), (Rows{"555.", "555.", "...."}));
    screen_reset();
    gfx_line(-100, 240, 800, 240, 9);
    EXPECT_EQ(screen_row(240, 0, 639), std::string(640, '9'));
    EXPECT_EQ(screen_row(239, 0, 639), std::string(640, '.'));
    screen_reset();
    const int16_t poly[] = {600, 470, 700, 470, 700, 600, 600, 600};
    gfx_fill_poly(4, poly, 3, 3);
    // The polygon starts at x 600, which leaves 640 - 600 = 40 columns on the screen.
    EXPECT_EQ(screen_row(479, 598, 639), ".." + std::string(40, '3'));
    screen_reset();
    gfx_rect(-5, -5, 700, 500, 8);
    // The corners span the full 16-bit range, so differences between them reach 65535 and need
    // wider arithmetic. From the rectangle above to the end, no pixels are compared; the test
    // relies on the colour check at the end to notice a stray write.
    const int16_t far[] = {-32768, -32768, 32767, -32768, 32767, 32767};
    gfx_fill_poly(3, far, 6, 6);
    gfx_text_style(FONT_BITMAP, 15);
    gfx_text(636, 476, "Wide text past the corner");
    gfx_text(-20, -4, "Wide text past the corner");
    gfx_text_style(FONT_STROKED, 15);
    gfx_text(630, 470, "Small text");
    void* image = heap_alloc(gfx_image_size(0, 0, 9, 9));
    gfx_get_image(-5, -5, 4, 4, image);
    gfx_put_image(635, 475, image, PUT_COPY);
    gfx_put_image(-8, -8, image, PUT_XOR);
    heap_free(image);
    EXPECT_EQ(screen.color, 15);  // the drawing state behind the pixels is intact
}

TEST_F(Platform, HeapRefusesZeroAndOverBudgetRequests) {
    heap_reset(1000);
    EXPECT_EQ(heap_alloc(0), nullptr);
    EXPECT_EQ(heap_alloc(1001), nullptr);
    void* a = heap_alloc(600);
    ASSERT_NE(a, nullptr);
    // The budget counts just the bytes asked for, with no overhead per block, so 600 and 400 fill
    // 1000 exactly and a request for 401 fails in between.
    EXPECT_EQ(heap_free_bytes(), 400u);
    EXPECT_EQ(heap_alloc(401), nullptr);
    void* b = heap_alloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap_free_bytes(), 0u);
    heap_free(a);
    EXPECT_EQ(heap_free_bytes(), 600u);
    EXPECT_EQ(heap_live_blocks(), 1u);
    // The reset drops the block b that is still allocated, so pointers from before a reset must
    // not be used or freed after it.
    heap_reset(1000);
    EXPECT_EQ(heap_live_blocks(), 0u);
    EXPECT_EQ(heap_free_bytes(), 1000u);
}

TEST_F(Platform, HeapBlocksAreZeroFilled) {
    auto* a = static_cast<unsigned char*>(heap_alloc(256));
    ASSERT_NE(a, nullptr);
    // The block is filled with nonzero bytes before it is freed, so that if the next request of
    // the same size gets the same memory, zeros can only come from heap_alloc clearing it.
    for (int i = 0; i < 256; ++i) a[i] = 0xEE;
    heap_free(a);
    auto* b = static_cast<unsigned char*>(heap_alloc(256));
    ASSERT_NE(b, nullptr);
    int nonzero = 0;
    for (int i = 0; i < 256; ++i) nonzero += b[i] != 0;
    EXPECT_EQ(nonzero, 0);
    EXPECT_EQ(heap_block_size(b), 256u);
    EXPECT_EQ(heap_free_bytes(), HEAP_DEFAULT_BUDGET - 256);
}

TEST_F(Platform, KeyboardQueueDeliversExtendedKeysAsTwoBytes) {
    kbd_push('a');
    kbd_push_extended(SCAN_UP);
    kbd_push(KEY_ENTER);
    // An extended key arrives as a 0 followed by its scan code, here 72 for the up arrow. A reader
    // that gets 0 must read once more, or the scan code will be taken for an ordinary character.
    const int expected[] = {'a', 0, 72, 13};
    for (int e : expected) {
        ASSERT_TRUE(kbd_hit());
        EXPECT_EQ(kbd_read(), e);
    }
    EXPECT_TRUE(kbd_queue_empty());
}
