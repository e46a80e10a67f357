// The screen frame: framed boxes, the title bar and the two states of the status line.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "platform/screen.h"
#include "test_support.h"
#include "ui/frame.h"
#include "ui/ui_state.h"

// Draws the screen frame into the shared in-memory screen and checks the resulting pixels, either
// as colour counts over inclusive rectangles or as strings with one character per pixel, where
// black reads as a dot. The fixture resets the screen, UI state and colours before each test,
// because drawing the title bar also rewrites the work area that the status line is placed by.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        screen_reset();
        reset_ui_state();
        init_color_scheme();
        ui_state.work_area = WorkArea{0, 639, 0, 479};
    }
};


// The pattern goes down first so that even black drawing would show as a change.
TEST_F(Frame, UnknownBoxStylesDrawNothing) {
    fill_screen_pattern();
    const ScreenCopy before = copy_screen();
    draw_box(10, 10, 200, 100, "Title", 3);
    draw_box(10, 10, 200, 100, "Title", -1);
    EXPECT_EQ(count_changed_pixels(before), 0);
}

TEST_F(Frame, FramedBoxHasAFourPixelBorder) {
    draw_box(10, 10, 30, 30, "", BOX_FRAMED);
    // Column 9 lies outside the box; the border is columns 10 to 13, black, two of frame colour,
    // black, and the window colour starts at 14.
    EXPECT_EQ(screen_row(20, 9, 16), "..dd.fff");
    EXPECT_EQ(screen_row(20, 24, 31), "fff.dd..");
    EXPECT_EQ(screen_rows(20, 9, 20, 16), (std::vector<std::string>{".", ".", "d", "d", ".", "f", "f", "f"}));
}

TEST_F(Frame, PlainBoxIsWindowColourWithBlackOutline) {
    fill_screen_pattern();
    // Both corners are inclusive, so 5..9 by 5..8 is five columns by four rows, leaving a 3 x 2
    // interior.
    draw_box(5, 5, 9, 8, "", BOX_PLAIN);
    EXPECT_EQ(screen_rows(5, 5, 9, 8), (std::vector<std::string>{".....", ".fff.", ".fff.", "....."}));
}

TEST_F(Frame, TitleBarLaysOutTheStartupScreen) {
    draw_title_bar();
    const WorkArea& wa = ui_state.work_area;
    EXPECT_EQ(wa.left, 4);
    EXPECT_EQ(wa.right, 635);
    EXPECT_EQ(wa.top, 20);
    EXPECT_EQ(wa.bottom, 458);
    // Outer outline, two rows of the frame colour, inner outline, then the red strip.
    EXPECT_EQ(screen_rows(100, 0, 100, 5), (std::vector<std::string>{".", "d", "d", ".", "4", "4"}));
    EXPECT_EQ(screen_row(300, 0, 5), ".dd...");
    // The strip covers rows 4 to 18; the interior starts on row 19.
    EXPECT_EQ(screen_rows(4, 18, 4, 19), (std::vector<std::string>{"4", "."}));
    // Title ink replaces red with white, so only the two counts together fill the strip of 632
    // columns by 15 rows.
    EXPECT_EQ(count_color(4, 4, 635, 18, 4) + count_color(4, 4, 635, 18, 15), 632 * 15);
    EXPECT_EQ(count_color(4, 19, 635, 458, 0), 632 * 440);  // black interior
    // The status line: a black row, then light green down to the inner outline.
    EXPECT_EQ(screen_rows(20, 458, 20, 477), (std::vector<std::string>{".", ".", "a", "a", "a", "a", "a",
                                                                       "a", "a", "a", "a", "a", "a", "a",
                                                                       "a", "a", "a", "a", ".", "d"}));
}

TEST_F(Frame, TitleIsCentredInWhiteBitmapFont) {
    draw_title_bar();
    const int w = 8 * 17;
    // This gives (639 - 136) / 2 = 251, so the title's 17 cells span columns 251 to 386.
    const int x0 = (639 - w) / 2;
    EXPECT_GT(count_color(x0, 7, x0 + w - 1, 14, 15), 100);
    EXPECT_EQ(count_color(4, 4, x0 - 1, 19, 15), 0);
    EXPECT_EQ(count_color(x0 + w, 4, 635, 19, 15), 0);
    EXPECT_EQ(count_color(4, 4, 635, 6, 15) + count_color(4, 15, 635, 19, 15), 0);
}

TEST_F(Frame, MakerLineIsRightAligned) {
    draw_title_bar();
    // The style must be set before measuring, since the width depends on the current font.
    gfx_text_style(FONT_STROKED, 0);
    const int w = gfx_text_width(MAKER_LINE);
    EXPECT_EQ(std::string(MAKER_LINE).size(), 25u);
    EXPECT_GT(count_color(635 - w - 10, 460, 635 - 10, 475, 0), 50);
    EXPECT_EQ(count_color(4, 460, 635 - w - 11, 475, 0), 0);
    EXPECT_EQ(count_color(635 - 9, 460, 635, 475, 0), 0);
}

TEST_F(Frame, PromptShowsMarkerAndTextOnWhite) {
    draw_title_bar();
    show_prompt("");
    // No light green may remain, and the marker is the only black left, so the maker line is gone
    // too.
    EXPECT_EQ(count_color(4, 460, 635, 475, 10), 0);
    EXPECT_GT(count_color(14, 460, 24, 475, 0), 3);  // the ">" marker
    EXPECT_EQ(count_color(25, 460, 635, 475, 0), 0);
    show_prompt("Enter Location of Cube !");
    EXPECT_GT(count_color(29, 460, 200, 475, 0), 50);
    show_idle_status();
    EXPECT_EQ(count_color(4, 460, 200, 475, 15), 0);
}

TEST_F(Frame, StatusLineOfTheFullScreenViewIsClipped) {
    draw_box(0, 0, 639, 479, "", BOX_FRAMED);
    ui_state.work_area = WorkArea{4, 635, 4, 475};
    const ScreenCopy before = copy_screen();
    show_idle_status();
    // The bar starts two rows below the work area: 475 + 2 = 477, leaving rows 477 to 479. Row 476
    // was already black, so it adds no changed pixels.
    EXPECT_EQ(screen_rows(100, 475, 100, 479), (std::vector<std::string>{"f", ".", "a", "a", "a"}));
    // Only the top three rows of the bar fall on the screen, and no text.
    EXPECT_EQ(count_changed_pixels(before), 632 * 3);
}

TEST_F(Frame, TitleWiderThanItsBoxOverhangsBothSides) {
    // At eight pixels a character the 31-character title needs 248 pixels, while the box is 41
    // wide.
    draw_box(100, 100, 140, 150, "A title much wider than its box", BOX_TITLED);
    EXPECT_GT(count_color(0, 107, 99, 114, 15), 0);
    EXPECT_GT(count_color(141, 107, 639, 114, 15), 0);
}

TEST_F(Frame, TitleBarTakesTheBackgroundColour) {
    // The colour is read at drawing time, so it has to change before the call; the strip and
    // window colours stay as they were.
    ui_state.colors.background = 7;
    draw_title_bar();
    EXPECT_EQ(screen_get_pixel(300, 200), 7);
    EXPECT_EQ(screen_get_pixel(10, 10), 4);
    EXPECT_EQ(ui_state.colors.window, 15);
}
