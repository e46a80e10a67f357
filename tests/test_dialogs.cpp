// Pop-up windows and the three dialogs, driven by key bytes queued in advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "test_support.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/popup.h"
#include "ui/ui_state.h"

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        init_color_scheme();
        ui_state.work_area = WorkArea{0, 639, 0, 479};
        draw_title_bar();
        fill_area_pattern();
    }
    // A busy picture in the work area, so that any pixel left behind shows.
    static void fill_area_pattern() {
        for (int y = 20; y <= 458; ++y) {
            for (int x = 4; x <= 635; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x / 3 + y) & 15);
        }
    }
};

void queue_keys(const std::vector<int>& keys) {
    for (int k : keys) kbd_push(static_cast<uint8_t>(k));
}

void queue_text(const std::string& text) {
    for (char c : text) kbd_push(static_cast<uint8_t>(c));
}


}  // namespace

TEST_F(Dialogs, PopupsGiveBackTheScreenWithTheirShadow) {
    const ScreenCopy before = copy_screen();
    for (int16_t style : {BOX_TITLED, BOX_FRAMED, BOX_PLAIN}) {
        popup_open(100, 100, 300, 200, "Title", style);
        const int s = style == BOX_TITLED ? 8 : 5;
        // The shadow: right of the box from s rows down, below it from s columns in.
        EXPECT_EQ(count_color(301, 100 + s, 300 + s, 200 + s, 0), s * 101)
            << "style " << style;
        EXPECT_EQ(count_color(100 + s, 201, 300, 200 + s, 0), (201 - s) * s) << "style " << style;
        EXPECT_NE(screen_get_pixel(301, 100 + s - 1), 0);
        popup_close();
        EXPECT_EQ(count_changed_pixels(before), 0) << "style " << style;
    }
}

TEST_F(Dialogs, NestedPopupsCloseInReverseOrder) {
    const ScreenCopy before = copy_screen();
    popup_open(100, 100, 300, 200, "Outer", BOX_TITLED);
    popup_open(250, 150, 400, 300, "", BOX_PLAIN);
    EXPECT_EQ(ui_state.popups.depth, 2);
    popup_close();
    popup_close();
    EXPECT_EQ(count_changed_pixels(before), 0);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(Dialogs, ThirdPopupAndStrayCloseLeaveScreenAndMemoryAlone) {
    const ScreenCopy before = copy_screen();
    popup_close();  // nothing open
    EXPECT_EQ(count_changed_pixels(before), 0);
    popup_open(100, 100, 300, 200, "", BOX_PLAIN);
    popup_open(150, 150, 350, 250, "", BOX_PLAIN);
    const ScreenCopy two_open = copy_screen();
    popup_open(200, 200, 400, 300, "Third", BOX_TITLED);
    EXPECT_EQ(count_changed_pixels(two_open), 0);
    popup_close();
    EXPECT_EQ(count_changed_pixels(two_open), 0);
    popup_close();
    popup_close();
    EXPECT_EQ(count_changed_pixels(before), 0);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(Dialogs, ShortHeapWarnsAndKeepsOnlyTheCorner) {
    heap_reset(16);  // room for the 2 x 2 token save only
    const ScreenCopy before = copy_screen();
    popup_open(100, 100, 300, 200, "", BOX_PLAIN);
    gfx_text_style(FONT_STROKED, 0);
    // The warning is in the status line on white.
    EXPECT_EQ(screen_get_pixel(5, 461), 15);
    EXPECT_GT(count_color(29, 460, 400, 475, 0), 100);
    EXPECT_EQ(screen_get_pixel(150, 150), 15);  // the pop-up works
    popup_close();
    EXPECT_EQ(screen_get_pixel(150, 150), 15);  // its picture stays...
    for (int y = 100; y <= 101; ++y) {
        for (int x = 100; x <= 101; ++x) EXPECT_EQ(screen.pixels[y][x], before.pixels[y * 640 + x]);
    }
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(Dialogs, NoMemoryAtAllEndsTheProgram) {
    heap_reset(1);
    testing::internal::CaptureStdout();
    int code = -1;
    try {
        popup_open(100, 100, 300, 200, "", BOX_PLAIN);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Total memory overfull !");
    EXPECT_EQ(code, 0);
}

struct InputCase {
    const char* name;
    std::vector<int> keys;  // without the final Enter
    std::string result;
};

TEST_F(Dialogs, InputLineEditsAndReturnsText) {
    const std::string thirty(30, 'k');
    const InputCase cases[] = {
        {"enter at once", {}, "0"},
        {"typed and erased", {'1', '2', KEY_BACKSPACE, KEY_BACKSPACE}, "0"},
        {"backspace on empty", {KEY_BACKSPACE, KEY_BACKSPACE, '7'}, "7"},
        {"refused characters", {'{', '|', '}', '~', 127, 0x80, 0xE9, 'a', KEY_TAB, KEY_ESC}, "a"},
        {"arrows swallowed whole", {0, 72, 'b', 0, 80, 0, 75}, "b"},
        {"blanks accepted", {' ', 'x', ' '}, " x "},
        {"number with sign", {'-', '1', '2', '.', '5'}, "-12.5"},
    };
    for (const InputCase& c : cases) {
        queue_keys(c.keys);
        kbd_push(KEY_ENTER);
        EXPECT_EQ(std::string(input_line(200, 180, "Title", "Prompt")), c.result) << c.name;
        EXPECT_TRUE(kbd_queue_empty()) << c.name;
    }
}

TEST_F(Dialogs, InputLineKeepsThirtyCharacters) {
    std::string typed;
    for (int i = 0; i < 35; ++i) typed += static_cast<char>('a' + i % 26);
    queue_text(typed);
    kbd_push(KEY_ENTER);
    EXPECT_EQ(std::string(input_line(200, 180, "T", "P")), typed.substr(0, 30));
    queue_text(typed.substr(0, 30));
    queue_keys({KEY_BACKSPACE, KEY_ENTER});
    EXPECT_EQ(std::string(input_line(200, 180, "T", "P")), typed.substr(0, 29));
    EXPECT_EQ(ui_state.input_cursor, ui_state.input_text);
}

TEST_F(Dialogs, InputLineDrawsTypedTextAndErasesIt) {
    const ScreenCopy before = copy_screen();
    queue_text("W");
    kbd_push(KEY_BACKSPACE);
    // Stop with the dialog open: the next read finds no key.
    try {
        input_line(200, 180, "Title", "Prompt");
    } catch (const std::logic_error&) {
    }
    // Inside the entry field only white is left after the erase.
    EXPECT_EQ(count_color(196, 174, 389, 194, 0), 0);
    popup_close();
    EXPECT_EQ(count_changed_pixels(before), 0);
}

namespace {

// The screen with the input line open after the keys: the dialog stops at the first
// read that finds no key, the screen is copied, and the dialog is closed again.
ScreenCopy input_line_after(const std::vector<int>& keys) {
    queue_keys(keys);
    try {
        input_line(200, 180, "Title", "Prompt");
    } catch (const std::logic_error&) {
    }
    const ScreenCopy open = copy_screen();
    popup_close();
    ui_state.input_cursor = ui_state.input_text;
    return open;
}

int differing_pixels(const ScreenCopy& a, const ScreenCopy& b) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

std::vector<int> typed(const std::string& text, int backspaces = 0) {
    std::vector<int> keys(text.begin(), text.end());
    keys.insert(keys.end(), static_cast<size_t>(backspaces), KEY_BACKSPACE);
    return keys;
}

// Every character the input line takes, in runs of at most thirty, and thirty of each.
std::vector<std::string> entry_texts() {
    std::vector<std::string> texts;
    for (int c = 32; c <= 122; c += 30) {
        std::string run;
        for (int k = c; k < c + 30 && k <= 122; ++k) run += static_cast<char>(k);
        texts.push_back(run);
    }
    for (int c = 32; c <= 122; ++c) texts.emplace_back(30, static_cast<char>(c));
    return texts;
}

}  // namespace

TEST_F(Dialogs, BackspaceErasesExactlyWhatWasTyped) {
    // Erasing all of a text leaves the empty field, pixel for pixel; erasing part of it
    // leaves what typing only the rest gives.
    const ScreenCopy empty = input_line_after({});
    for (const std::string& text : entry_texts()) {
        SCOPED_TRACE("\"" + text + "\"");
        const int half = static_cast<int>(text.size() / 2);
        EXPECT_EQ(differing_pixels(input_line_after(typed(text, 30)), empty), 0);
        EXPECT_EQ(differing_pixels(input_line_after(typed(text, half)), input_line_after(typed(text.substr(0, text.size() - half)))), 0);
    }
}

TEST_F(Dialogs, FullEntryStaysInsideTheFieldAndTheScreenComesBack) {
    // Thirty characters of any kind stay inside the entry field's frame, and the screen
    // around the dialog, a busy picture here, is as before once it closes.
    const ScreenCopy before = copy_screen();
    const ScreenCopy empty = input_line_after({});
    for (const std::string& text : entry_texts()) {
        SCOPED_TRACE("\"" + text + "\"");
        const ScreenCopy full = input_line_after(typed(text));
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                const bool in_field = x > 195 && x < 390 && y > 173 && y < 195;
                const size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + static_cast<size_t>(x);
                if (!in_field) {
                    ASSERT_EQ(full.pixels[i], empty.pixels[i]) << "at " << x << "," << y;
                }
            }
        }
        queue_keys(typed(text));
        kbd_push(KEY_ENTER);
        EXPECT_EQ(std::string(input_line(200, 180, "Title", "Prompt")), text);
        EXPECT_EQ(count_changed_pixels(before), 0);
    }
}

TEST_F(Dialogs, MessageAndTextBoxesCloseOnTheFirstByte) {
    const ScreenCopy before = copy_screen();
    kbd_push_extended(SCAN_DOWN);
    message_box(260, 210, "The object is too Large !");
    EXPECT_EQ(kbd_read(), SCAN_DOWN);
    const char* lines[] = {"Cursor manipulation:      ", " ", "   Arrows  - x,y direction"};
    kbd_push_extended(SCAN_UP);
    text_box(250, 200, "Help", 3, lines);
    EXPECT_EQ(kbd_read(), SCAN_UP);
    EXPECT_EQ(count_changed_pixels(before), 0);
}
