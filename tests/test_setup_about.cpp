// The Setup menu (colours and frame size), the About box with its hidden lines and the
// Help box, called directly and through the menus of the headless player.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "play/play.h"
#include "render/render.h"
#include "render/view.h"
#include "scene/generators.h"
#include "test_support.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "app/setup_about.h"
#include "ui/ui_state.h"

namespace {

// Every wait for a key is answered with a blank; the picture shown at each wait is kept.
std::vector<ScreenCopy> wait_pictures;

// Fills the three backend slots that these tests have no use for.
void nothing() {}
// A clock that stands still, so no difference between two pictures can come from elapsed time.
uint32_t no_ticks() { return 0; }

// The picture is copied before the blank is queued, so it shows the screen as it stands while the
// program waits. One entry is added per wait, so the size of wait_pictures also counts the waits.
void answer_key() {
    wait_pictures.push_back(copy_screen());
    kbd_push(' ');
}

// Only the third slot, the wait for a key, does any work.
const Backend answering_backend = {nothing, nothing, answer_key, nothing, no_ticks};


// Pixels of the work area that are neither of the two colours.
int count_other_colors(const WorkArea& wa, int a, int b) {
    int n = 0;
    // The edges of a work area are its last pixels, not one past them, so both loops include their
    // upper bound.
    for (int y = wa.top; y <= wa.bottom; ++y) {
        for (int x = wa.left; x <= wa.right; ++x) {
            const int c = screen_get_pixel(x, y);
            // Each comparison adds 0 or 1. Passing the same colour twice counts the pixels that
            // differ from that single colour.
            n += c != a && c != b;
        }
    }
    return n;
}

// Pixels outside the rectangle that changed since the copy.
int count_changed_outside(const ScreenCopy& before, const WorkArea& wa) {
    int n = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool inside = x >= wa.left && x <= wa.right && y >= wa.top && y <= wa.bottom;
            // The copy is one flat array stored row by row, while the live screen is indexed by
            // row and column, hence y * SCREEN_WIDTH + x.
            n += !inside && before.pixels[y * SCREEN_WIDTH + x] != screen.pixels[y][x];
        }
    }
    return n;
}

// Writes the pixels directly instead of through the drawing calls, so screen_changed() has to
// report the change afterwards. The copy must hold a whole screen, since the byte count is taken
// from the screen and not from the copy.
void restore_screen(const ScreenCopy& copy) {
    std::memcpy(screen.pixels, copy.pixels.data(), sizeof screen.pixels);
    screen_changed();
}

// The program as start-up leaves it, over a busy work area so that a pixel that should
// have been cleared shows.
class SetupAbout : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // Takes the answering backend out again, so that the tests outside this fixture do not run
    // with it.
    void TearDown() override { backend_install(nullptr); }

    // The order matters: the backend is in place before the program starts, the pattern needs the
    // work area that start-up has set, and the pictures are cleared last so that a test counts its
    // own waits only. Tests that loop over cases call this again to give each case a fresh state.
    static void start() {
        reset_program_state();
        backend_install(&answering_backend);
        start_program(WithCursor::No);
        const WorkArea& wa = ui_state.work_area;
        fill_screen_pattern(wa.left, wa.top, wa.right, wa.bottom);
        wait_pictures.clear();
    }

    // Appends one cube to the scene without drawing it. With a body present the Setup commands
    // render the scene; with none they show the "No object !" box and wait for a key.
    static void add_cube() {
        BodyTable& table = scene_state.table;
        table.bodies[table.body_count++] = make_cube(Vertex{0, 0, 0}, 1.0f);
    }

    // The picture of a text box drawn over the given screen.
    static ScreenCopy text_box_picture(const ScreenCopy& under, int16_t x, int16_t y, const char* title,
                                       int16_t count, const char* const* lines) {
        // The current screen is saved here and put back below, so the caller's screen survives.
        // The recorded pictures do not: a caller must copy its own picture out of wait_pictures
        // before calling this.
        const ScreenCopy now = copy_screen();
        restore_screen(under);
        wait_pictures.clear();
        text_box(x, y, title, count, lines);
        restore_screen(now);
        // Returned by value, so the result outlives the next clear. at(0) throws if the box did
        // not wait for a key.
        return wait_pictures.at(0);
    }
};

// The outcome of one scripted run: the player's return value and the lines that the "@state" words
// of the script produced.
struct PlayResult {
    int status;
    std::vector<std::string> states;
};

// Runs a script from start to finish. The state lines are written straight into the result through
// a pointer, and the screen and ui_state are left as the run ended, so tests can inspect them
// afterwards.
PlayResult play(const std::string& script) {
    PlayResult r;
    PlayOptions options;
    options.script_text = script;
    options.state_lines = &r.states;
    r.status = play_run(options);
    return r;
}

// Callers look for this text inside a state line, so the spelling and the order left, right, top,
// bottom must match that line exactly.
std::string work_area_json(int left, int right, int top, int bottom) {
    return "\"work_area\":{\"left\":" + std::to_string(left) + ",\"right\":" + std::to_string(right) +
           ",\"top\":" + std::to_string(top) + ",\"bottom\":" + std::to_string(bottom) + "}";
}

// The Setup pull-down with ScreenSize highlighted.
constexpr const char* TO_SCREEN_SIZE = "Right*5 Enter Down ";
// ScreenSize chosen in an empty scene: the blank closes the "No object !" box and the
// pull-down opens again with ScreenSize still highlighted.
constexpr const char* SCREEN_SIZE = "Enter Space ";

}  // namespace

TEST_F(SetupAbout, ColorsSwitchesBetweenTheTwoPairsAndRedrawsTheScene) {
    struct Case {
        int choices;
        int16_t background, line;
    };
    const Case cases[] = {{1, 7, 4}, {2, 0, 15}, {3, 7, 4}, {4, 0, 15}};
    for (const Case& c : cases) {
        start();
        // Without a body the command would open the message box, and the check for no waits below
        // would fail.
        add_cube();
        render_scene();
        const ScreenCopy before = copy_screen();
        for (int i = 0; i < c.choices; ++i) setup_command(0);
        const WorkArea& wa = ui_state.work_area;
        EXPECT_EQ(ui_state.colors.background, c.background) << c.choices << " choices";
        EXPECT_EQ(ui_state.colors.line, c.line) << c.choices << " choices";
        // The whole work area is background or cube and render time in the line colour.
        EXPECT_EQ(count_other_colors(wa, c.background, c.line), 0) << c.choices << " choices";
        // The count of other colours would also be 0 for an empty area, so this makes sure that
        // the cube was really drawn.
        EXPECT_GT(count_color(wa.left, wa.top, wa.right, wa.bottom, c.line), 100) << c.choices << " choices";
        // The copy was taken before the colour changes, so any repainting of the frame in other
        // colours would show here.
        EXPECT_EQ(count_changed_outside(before, wa), 0) << "the frame is not redrawn";
        EXPECT_TRUE(wait_pictures.empty());
        // The other four colours stay as they were.
        EXPECT_EQ(ui_state.colors.frame, 13);
        EXPECT_EQ(ui_state.colors.window, 15);
    }
}

TEST_F(SetupAbout, ColorsWithoutBodiesClearsTheAreaAndShowsNoObject) {
    const ScreenCopy before = copy_screen();
    setup_command(0);
    ASSERT_EQ(wait_pictures.size(), 1u);
    // A copy, because wait_pictures is cleared before the comparison below.
    const ScreenCopy shown = wait_pictures[0];
    const WorkArea& wa = ui_state.work_area;
    // Once the message is gone the work area is plain light grey.
    EXPECT_EQ(count_other_colors(wa, 7, 7), 0);
    EXPECT_EQ(count_changed_outside(before, wa), 0);
    wait_pictures.clear();
    // The expected picture is made by drawing the same box by hand over the area that was just
    // cleared. It matches only if the command cleared the area before it showed the message, not
    // after.
    message_box(300, 200, NO_OBJECT_MESSAGE);
    EXPECT_EQ(wait_pictures.at(0).pixels, shown.pixels);
}

TEST_F(SetupAbout, ScreenSizeStepsThroughFourMarginsAndRedrawsTheFrameInside) {
    // The step wraps after four choices: the fourth gives margin 0 again and the fifth starts over
    // with 15.
    const int margins[] = {15, 30, 45, 0, 15, 30};
    for (int n = 1; n <= 6; ++n) {
        start();
        add_cube();
        for (int i = 0; i < n; ++i) setup_command(1);
        const int m = margins[n - 1];
        // The last column and row of the frame. With m = 15 they are 624 and 464, which makes the
        // work area run from 19 to 620 across and from 51 to 443 down.
        const int r = 639 - m, b = 479 - m;
        EXPECT_EQ(ui_state.screen_step, m / 15) << n << " choices";
        const WorkArea& wa = ui_state.work_area;
        EXPECT_EQ(wa.left, m + 4) << n << " choices";
        EXPECT_EQ(wa.right, r - 4) << n << " choices";
        EXPECT_EQ(wa.top, m + 36) << n << " choices";
        EXPECT_EQ(wa.bottom, b - 21) << n << " choices";
        // The margin is black all round, whatever the screen held before.
        const int margin_pixels = 640 * 480 - (640 - 2 * m) * (480 - 2 * m);
        // Black inside the frame, such as its outline and the work area, is subtracted, leaving
        // the black of the margin. For m = 15 that must be 307200 - 610 * 450 = 32700 pixels.
        const int black = count_color(0, 0, 639, 479, 0) - count_color(m, m, r, b, 0);
        EXPECT_EQ(black, margin_pixels) << n << " choices";
        // The frame starts at the margin: a black outline, then the frame colour, the
        // title strip, the menu bar and the status line.
        EXPECT_EQ(screen_get_pixel(m, m), 0) << n << " choices";
        EXPECT_EQ(screen_get_pixel(m + 1, m + 1), 13) << n << " choices";
        EXPECT_EQ(screen_get_pixel(r - 1, b - 1), 13) << n << " choices";
        EXPECT_EQ(screen_get_pixel(r, b), 0) << n << " choices";
        EXPECT_EQ(screen_get_pixel(m + 5, m + 5), 4) << n << " choices";
        EXPECT_EQ(screen_get_pixel(m + 4, m + 20), 15) << n << " choices";
        EXPECT_EQ(screen_get_pixel(m + 5, b - 10), 10) << n << " choices";
        // The cube is drawn in the new work area.
        EXPECT_GT(count_color(wa.left, wa.top, wa.right, wa.bottom, 15), 100) << n << " choices";
        EXPECT_TRUE(wait_pictures.empty()) << n << " choices";
    }
}

TEST_F(SetupAbout, FourScreenSizesGiveBackTheStartingPicture) {
    add_cube();
    render_scene();
    const ScreenCopy before = copy_screen();
    // The margins go 15, 30, 45 and back to 0, so the last redraw has to cover all that the
    // smaller frames left on the screen.
    for (int i = 0; i < 4; ++i) setup_command(1);
    EXPECT_EQ(count_changed_pixels(before), 0);
    EXPECT_EQ(ui_state.screen_step, 0);
}

TEST_F(SetupAbout, ScreenSizeWithoutBodiesShowsNoObjectInTheNewFrame) {
    setup_command(1);
    // Taken after the message box has closed, so it shows the new frame with an empty work area.
    const ScreenCopy framed = copy_screen();
    ASSERT_EQ(wait_pictures.size(), 1u);
    const ScreenCopy shown = wait_pictures[0];
    const WorkArea& wa = ui_state.work_area;
    EXPECT_EQ(count_other_colors(wa, 0, 0), 0);
    // With a margin of 15, pixel 14 is the last one of the margin, 15 is the frame's black outline
    // and 16 has the frame colour.
    EXPECT_EQ(screen_get_pixel(14, 14), 0);
    EXPECT_EQ(screen_get_pixel(16, 16), 13);
    wait_pictures.clear();
    message_box(300, 200, NO_OBJECT_MESSAGE);
    EXPECT_EQ(wait_pictures.at(0).pixels, shown.pixels);
    // Drawing the box by hand and closing it must bring back the same framed screen.
    EXPECT_EQ(count_changed_pixels(framed), 0);
}

TEST_F(SetupAbout, OtherItemsDoNothing) {
    add_cube();
    render_scene();
    const ScreenCopy before = copy_screen();
    // Both menus act on items 0 and 1, so these are values below, just above and far above that
    // range.
    for (int16_t item : {-1, 2, 3, 100}) {
        setup_command(item);
        about_command(item);
    }
    EXPECT_EQ(count_changed_pixels(before), 0);
    EXPECT_TRUE(wait_pictures.empty());
    EXPECT_EQ(ui_state.screen_step, 0);
    EXPECT_EQ(ui_state.colors.background, 0);
}

TEST_F(SetupAbout, HelpLinesAreTheCursorKeys) {
    // Seven blanks after the first line keep it the widest in the small font.
    const char* const expected[HELP_LINE_COUNT] = {
        "Cursor manipulation:       ",
        " ",
        "   Arrows  - x,y direction",
        "   'a','z'  - z direction",
    };
    // Compares the characters and not the pointers, so the blanks at the end of the first line
    // count too.
    for (int i = 0; i < HELP_LINE_COUNT; ++i) EXPECT_STREQ(help_lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(SetupAbout, HelpBoxStaysAtTheSamePlaceForEveryFrameSize) {
    for (int steps : {0, 1, 3}) {
        start();
        // The scene is empty, so each of these choices shows the message box and records a
        // picture. That is why wait_pictures is cleared before the Help box opens.
        for (int i = 0; i < steps; ++i) setup_command(1);
        const ScreenCopy before = copy_screen();
        wait_pictures.clear();
        about_command(1);
        ASSERT_EQ(wait_pictures.size(), 1u) << steps << " steps";
        const ScreenCopy shown = wait_pictures[0];
        EXPECT_EQ(count_changed_pixels(before), 0) << "the box leaves nothing behind";
        EXPECT_EQ(shown.pixels, text_box_picture(before, 250, 200, "Help", HELP_LINE_COUNT, help_lines).pixels)
            << steps << " steps";
        // Puts the recorded picture back on the screen, because screen_get_pixel reads the live
        // screen and the box has already closed.
        restore_screen(shown);
        // The box's black outline and frame begin at (250, 200).
        EXPECT_EQ(screen_get_pixel(250, 200), 0) << steps << " steps";
        EXPECT_EQ(screen_get_pixel(251, 201), 13) << steps << " steps";
        restore_screen(before);
    }
}

TEST_F(SetupAbout, AboutBoxHangsFromTheBottomRightOfTheWorkArea) {
    struct Case {
        int steps;
        int16_t x, y;
    };
    // Default work area right 635, bottom 458; each step moves both in by 15.
    const Case cases[] = {{0, 385, 308}, {1, 370, 293}, {3, 340, 263}};
    for (const Case& c : cases) {
        start();
        for (int i = 0; i < c.steps; ++i) setup_command(1);
        const ScreenCopy before = copy_screen();
        wait_pictures.clear();
        about_command(0);
        ASSERT_EQ(wait_pictures.size(), 1u) << c.steps << " steps";
        const ScreenCopy shown = wait_pictures[0];
        EXPECT_EQ(count_changed_pixels(before), 0);
        const char* lines[ABOUT_LINE_COUNT];
        // Collected after about_command, so the expected box is drawn with the hidden lines
        // already filled in. text_box takes an array of pointers, hence the separate list.
        for (int i = 0; i < ABOUT_LINE_COUNT; ++i) lines[i] = ui_state.about_lines[i];
        EXPECT_EQ(shown.pixels, text_box_picture(before, c.x, c.y, "About", ABOUT_LINE_COUNT, lines).pixels)
            << c.steps << " steps";
        restore_screen(shown);
        EXPECT_EQ(screen_get_pixel(c.x, c.y), 0) << c.steps << " steps";
        EXPECT_EQ(screen_get_pixel(c.x + 1, c.y + 1), 13) << c.steps << " steps";
        EXPECT_EQ(screen_get_pixel(c.x + 5, c.y + 5), 4) << "the title strip";
        restore_screen(before);
    }
}

TEST_F(SetupAbout, AboutLinesStartWithTheProductAndBlankHiddenLines) {
    // Each line is padded to the full length, so a hidden line is a row of blanks and not an empty
    // string.
    const std::string blank(ABOUT_LINE_LENGTH, ' ');
    const std::string expected[ABOUT_LINE_COUNT] = {
        "     Kestrovarinda Version 2.3      ",
        "         Copr. 1994 Kestrel         ",
        blank,
        "        Freely distributable        ",
        blank,
        blank,
        blank,
    };
    for (int i = 0; i < ABOUT_LINE_COUNT; ++i) {
        EXPECT_EQ(std::string(ui_state.about_lines[i]), expected[i]) << "line " << i + 1;
    }
}

TEST_F(SetupAbout, AboutBoxFillsTheHiddenLinesTheSameEveryTime) {
    // Copied before the first call, as the box writes into the lines of ui_state themselves.
    const std::vector<std::string> before(ui_state.about_lines, ui_state.about_lines + ABOUT_LINE_COUNT);
    std::vector<std::string> first;
    for (int call = 0; call < 3; ++call) {
        about_box();
        std::vector<std::string> lines(ui_state.about_lines, ui_state.about_lines + ABOUT_LINE_COUNT);
        if (call == 0) first = lines;
        // Opening the box again must unscramble to the same text, so a call may not alter its
        // source words or add to what an earlier call wrote.
        EXPECT_EQ(lines, first) << "call " << call + 1;
    }
    // Lines 6 and 7 now hold printable text of at most 34 and 30 characters, blank after it.
    const size_t widths[] = {34, 30};
    for (int i = 0; i < 2; ++i) {
        const std::string line = first[5 + i];
        // A string built from a C string stops at the first NUL, so the full length shows that
        // none was copied into the line.
        ASSERT_EQ(line.size(), size_t{ABOUT_LINE_LENGTH});
        const size_t last = line.find_last_not_of(' ');
        ASSERT_NE(last, std::string::npos) << "line " << 6 + i << " is still blank";
        // last is an index, so being below the width means that at most that many characters are
        // used.
        EXPECT_LT(last, widths[i]) << "line " << 6 + i;
        for (char ch : line) EXPECT_TRUE(ch >= ' ' && ch <= '~') << "line " << 6 + i;
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first[i], before[i]) << "line " << i + 1;
    EXPECT_EQ(wait_pictures.size(), 3u);
}

TEST(AboutWords, HoldTwoRunsOfSeventeenAndFifteenWordsAndAClosingZero) {
    for (int p = 0; p < ABOUT_WORD_COUNT; ++p) {
        // Words 0 to 16 are the first run and 17 its zero, words 18 to 32 the second run and 33
        // its zero, and 34 closes the table. No other word may be 0, because a zero is what ends a
        // run.
        const bool end_of_run = p == 17 || p == 33 || p == 34;
        EXPECT_EQ(about_words[p] == 0, end_of_run) << "word " << p;
    }
}

namespace {

// Pairs of characters scrambled as the About box keeps them, each run closed by a zero.
std::vector<uint16_t> scramble(const std::vector<std::string>& runs, uint16_t key) {
    std::vector<uint16_t> words;
    for (const std::string& run : runs) {
        for (size_t i = 0; i < run.size(); i += 2) {
            const auto low = static_cast<unsigned char>(run[i]);
            // A run of odd length has no partner for its last character, so the high byte becomes
            // 0.
            const auto high = i + 1 < run.size() ? static_cast<unsigned char>(run[i + 1]) : 0u;
            // The first character goes into the low byte. "AB" gives 0x4241, and with the key
            // 0x1234 the word becomes 0x5075. A pair equal to the key would turn into 0 and look
            // like the end of the run, so the texts used here must avoid that.
            words.push_back(static_cast<uint16_t>((low | high << 8) ^ key));
        }
        // The closing zero is stored without the key, and an empty run consists of this word
        // alone.
        words.push_back(0);
    }
    words.push_back(0);
    return words;
}

}  // namespace

TEST(UnscrambleRun, CopiesTheTextOverTheStartOfTheLine) {
    struct Case {
        const char* name;
        std::vector<std::string> runs;
        std::string line;  // 36 characters after the first run
        int16_t next;      // the position after the first run
    };
    const std::string dots(ABOUT_LINE_LENGTH, '.');
    // The length is given because the text starts with a NUL and would otherwise be taken as
    // empty.
    const std::string nul_pair("\0X", 2);
    // The position returned depends on the words in the run and not on the characters copied.
    // "AB", the NUL pair and "CD" are three words and a zero, so it is 4 although the text ends
    // after "AB". Forty characters are 20 words and a zero, so it is 21 although 36 characters are
    // kept.
    const Case cases[] = {
        {"first character in the low byte", {"ABCD"}, "ABCD" + dots.substr(4), 3},
        {"odd length ends on a NUL", {"ABC"}, "ABC" + dots.substr(3), 3},
        {"a NUL in a low byte ends the text", {"AB" + nul_pair + "CD"}, "AB" + dots.substr(2), 4},
        {"empty run", {""}, dots, 1},
        {"a full line", {std::string(36, 'w')}, std::string(36, 'w'), 19},
        {"too long for the line", {std::string(40, 'v')}, std::string(36, 'v'), 21},
    };
    for (const uint16_t key : {uint16_t{0x1234}, uint16_t{0xA5C3}}) {
        for (const Case& c : cases) {
            std::vector<uint16_t> words = scramble(c.runs, key);
            char line[ABOUT_LINE_LENGTH + 1];
            // The size includes the terminator, so the line starts as 36 dots and a NUL. Dots that
            // remain show where copying stopped.
            std::memcpy(line, dots.c_str(), sizeof line);
            EXPECT_EQ(unscramble_run(words.data(), 0, key, line), c.next) << c.name;
            // Takes all 37 bytes, so the terminator is checked as well and a write over it would
            // be noticed.
            EXPECT_EQ(std::string(line, sizeof line), c.line + '\0') << c.name;
        }
    }
}

TEST(UnscrambleRun, RunsFollowEachOther) {
    const uint16_t key = 0x5A5A;
    std::vector<uint16_t> words = scramble({"Hello", "ab"}, key);
    char first[ABOUT_LINE_LENGTH + 1] = "                                    ";
    char second[ABOUT_LINE_LENGTH + 1] = "                                    ";
    const int16_t p = unscramble_run(words.data(), 0, key, first);
    EXPECT_EQ(p, 4);
    // The position returned for one run is where the next begins. "Hello" fills words 0 to 2 with
    // its zero at 3, and "ab" fills word 4 with its zero at 5.
    EXPECT_EQ(unscramble_run(words.data(), p, key, second), 6);
    EXPECT_EQ(words[6], 0) << "the closing zero word";
    EXPECT_EQ(std::string(first), "Hello" + std::string(31, ' '));
    EXPECT_EQ(std::string(second), "ab" + std::string(34, ' '));
}

TEST(SetupMenus, ScreenSizeReopensSetupAtItsNewPlaceWithoutTheTitle) {
    ASSERT_EQ(play(std::string(TO_SCREEN_SIZE) + SCREEN_SIZE).status, 0);
    const MenuDef& setup = ui_state.menu_table[6];
    // The top of the menu bar is the margin of the first step, 15, plus the 20 rows above the bar.
    const int bar_top = 15 + 20;
    EXPECT_EQ(setup.box_top, bar_top + 30);
    EXPECT_EQ(ui_state.popups.depth, 1);
    // ScreenSize is highlighted, Colors is not.
    EXPECT_EQ(screen_get_pixel(setup.box_left, setup.box_top), 0);
    // The items are 12 rows apart, so the same spot in the second item lies 12 rows below that of
    // the first. Black here means highlighted and white means not.
    EXPECT_EQ(screen_get_pixel(setup.box_left + 2, setup.box_top + 12 + 9), 0);
    EXPECT_EQ(screen_get_pixel(setup.box_left + 2, setup.box_top + 9), 15);
    EXPECT_GT(count_color(setup.box_left + 20, setup.box_top + 22, setup.box_right - 2, setup.box_top + 29, 15), 20);
    // The title slot of Setup is white on its top row: not highlighted.
    const int h = ui_state.menu_spacing / 2;
    // A title's slot begins half a spacing before its text and ends where the next title's slot
    // begins, so the next menu entry is needed to find its right edge.
    const int x0 = setup.title_x - h, x1 = ui_state.menu_table[7].title_x - h;
    // Both ends are counted, hence the extra 1.
    EXPECT_EQ(count_color(x0, bar_top, x1, bar_top, 15), x1 - x0 + 1);
    EXPECT_GT(count_color(setup.title_x, bar_top + 4, setup.title_x + 39, bar_top + 11, 0), 20);
}

TEST(SetupMenus, FourScreenSizesBringBackTheFullFrameAndThePullDown) {
    play(TO_SCREEN_SIZE);
    // The pull-down reopened after a new screen size has no highlighted title, so the highlight is
    // removed from the reference picture too.
    unselect_title(6);
    const ScreenCopy full = copy_screen();
    std::string script = TO_SCREEN_SIZE;
    for (int i = 0; i < 4; ++i) script += SCREEN_SIZE;
    ASSERT_EQ(play(script).status, 0);
    EXPECT_EQ(count_changed_pixels(full), 0);
}

TEST(SetupMenus, EscOnTheBarRestoresTheFullFrameAndTheCycleGoesOn) {
    // Three snapshots: after the first new size, after the two Esc keys, and after choosing
    // ScreenSize once more.
    const std::string script = std::string(TO_SCREEN_SIZE) + SCREEN_SIZE + "@state Esc Esc @state Enter Down " +
                               SCREEN_SIZE + "@state";
    const PlayResult r = play(script);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_NE(r.states[0].find(work_area_json(19, 620, 51, 443)), std::string::npos) << r.states[0];
    EXPECT_NE(r.states[1].find(work_area_json(4, 635, 36, 458)), std::string::npos) << r.states[1];
    EXPECT_NE(r.states[1].find("\"current_menu\":6"), std::string::npos) << r.states[1];
    // The margin is now 30 and not 15, so restoring the full frame did not set the step back. The
    // edges follow from it: 30 + 4, 609 - 4, 30 + 36 and 449 - 21.
    EXPECT_NE(r.states[2].find(work_area_json(34, 605, 66, 428)), std::string::npos) << r.states[2];
    EXPECT_EQ(count_color(0, 0, 639, 29, 0), 640 * 30) << "a 30-pixel margin";
    EXPECT_EQ(screen_get_pixel(31, 31), 13);
}

TEST(SetupMenus, EveryRunStartsWithTheFullFrameAndTheFirstStep) {
    // Both runs share one process, so a step left over from the first would make the second end
    // with step 2 and a left edge of 34.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(play(std::string(TO_SCREEN_SIZE) + SCREEN_SIZE).status, 0);
        EXPECT_EQ(ui_state.screen_step, 1) << "run " << run + 1;
        EXPECT_EQ(ui_state.work_area.left, 19) << "run " << run + 1;
    }
}

TEST_F(SetupAbout, TheFirstLineOfHelpAndAboutIsTheWidest) {
    // text_box takes its width from the first line alone, so in the small font no later
    // line may reach further than the first (fewer blanks, wider letters); blanks at
    // the end of a later line draw nothing.
    const auto inked_width = [](const char* line) {
        std::string text = line;
        // For a line of blanks find_last_not_of returns npos, and adding 1 wraps to 0, so the
        // whole text is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        return gfx_text_width(text.c_str());
    };
    // Opened first so that the hidden lines hold their text when they are measured.
    about_box();
    // The widths below are measured in this style, so it has to be set before the first one is
    // taken.
    gfx_text_style(FONT_STROKED, 0);
    // The first line is measured with its blanks at the end, since they count towards the width of
    // the box.
    const int about_width = gfx_text_width(ui_state.about_lines[0]);
    for (int i = 1; i < ABOUT_LINE_COUNT; ++i)
        EXPECT_LE(inked_width(ui_state.about_lines[i]), about_width) << "About line " << i + 1;
    const int help_width = gfx_text_width(help_lines[0]);
    for (int i = 1; i < HELP_LINE_COUNT; ++i)
        EXPECT_LE(inked_width(help_lines[i]), help_width) << "Help line " << i + 1;
}
