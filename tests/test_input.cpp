// The number field, the reading of typed numbers and the 3D cursor. The cursor runs on
// the start-up screen of the headless player in this process, with keys queued ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "input/cursor.h"
#include "input/number_text.h"
#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "play/play.h"
#include "render/view.h"
#include "test_support.h"
#include "ui/ui_state.h"

namespace {

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// ---- float_to_text -------------------------------------------------------------------

struct FieldCase {
    float value;
    const char* text;
};

TEST(FloatToText, SignThreeIntegerDigitsAndTruncatedDecimals) {
    const FieldCase cases[] = {
        {1.5f, " 001.500"},      {-12.25f, "-012.250"},   {0.0f, " 000.000"},
        {-0.0f, " 000.000"},     {-0.5f, "-000.500"},     {999.9999f, " 999.999"},
        {1234.5f, " 234.500"},   {0.05f, " 000.050"},     {2.9999f, " 002.999"},
        {0.7f, " 000.699"},      {0.001f, " 000.001"},    {0.0009999f, " 000.000"},
        {1000.0f, " 000.000"},   {-32767.75f, "-767.750"}, {32767.99f, " 767.990"},
        {1e-30f, " 000.000"},    {-7.0f, "-007.000"},
    };
    for (const FieldCase& c : cases) {
        const char* text = float_to_text(c.value);
        EXPECT_STREQ(text, c.text) << "value " << c.value;
    }
}

TEST(FloatToText, ValuesBeyondTheSixteenBitIntegerPartShowStars) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FieldCase cases[] = {
        {32768.0f, " ***.***"}, {-32768.0f, "-***.***"}, {1e9f, " ***.***"},
        {-3e38f, "-***.***"},   {inf, " ***.***"},       {-inf, "-***.***"},
        {nan, " ***.***"},      {-nan, " ***.***"},
    };
    for (const FieldCase& c : cases) {
        const char* text = float_to_text(c.value);
        EXPECT_STREQ(text, c.text) << "value " << c.value;
        // A value in range afterwards is whole again: the stars leave nothing behind.
        EXPECT_STREQ(float_to_text(-1.25f), "-001.250");
    }
}

TEST(FloatToText, EveryCallRefillsTheOneSharedField) {
    const char* first = float_to_text(1.5f);
    const char* second = float_to_text(-2.0f);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "-002.000");
}

// ---- text_to_float -------------------------------------------------------------------

struct NumberCase {
    const char* text;
    float value;
};

TEST(TextToFloat, ReadsNumbersDigitByDigit) {
    const NumberCase cases[] = {
        {"", 0.0f},
        {"-", -0.0f},
        {".5", 0.5f},
        {"-.5", -0.5f},
        {"12.5", 12.5f},
        {"360", 360.0f},
        {"0.1", 1.0f / 10.0f},
        {"007", 7.0f},
        {"-0", -0.0f},
        // One rounded division per decimal: not the float nearest to the text, which
        // is 0x1.8ff5c2p+6 and 0x1.0624dep-10.
        {"99.99", 0x1.8ff5c4p+6f},
        {"0.001", 0x1.0624dcp-10f},
        {"-99.99", -0x1.8ff5c4p+6f},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(bits(text_to_float(c.text)), bits(c.value)) << '"' << c.text << '"';
    }
}

TEST(TextToFloat, AnythingMalformedGivesTheErrorValue) {
    const char* const texts[] = {"5.", "1.2.3", " 5", "5 ", "+5", "1e3", "1-2", "abc", ".", "-.",
                                 "--5", "1..2", "5-", "-5.", "1,5", "\t5", "5\n"};
    for (const char* text : texts) {
        EXPECT_EQ(bits(text_to_float(text)), bits(0.99999f)) << '"' << text << '"';
    }
    EXPECT_EQ(bits(text_to_float(nullptr)), bits(0.99999f));
}

TEST(TextToFloat, VeryLongTextsStayDefined) {
    EXPECT_EQ(text_to_float(std::string(60, '9').c_str()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(text_to_float(("-" + std::string(60, '9')).c_str()), -std::numeric_limits<float>::infinity());
    const float tiny = text_to_float(("0." + std::string(60, '0') + "1").c_str());
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 1e-38f);
}

// ---- The screen as the tests see it ------------------------------------------------

const std::vector<std::string> ARROW = {
    "..........", ".f........", ".ff.......", ".fff......", ".ffff.....",
    ".fffff....", ".ffffff...", ".fffffff..", ".ffffffff.", ".fffff....",
    ".ff.ff....", ".ff..ff...", ".f....ff..", "......ff..", "..........",
};

// The start-up work area and the screen point where the origin is seen.
constexpr int LEFT = 4, RIGHT = 635, TOP = 36, BOTTOM = 458;
constexpr int CENTRE_X = 319, CENTRE_Y = 247;
// The read-out box: (L + 3, B - 65) to (L + 120, B - 18).
constexpr int BOX_LEFT = 7, BOX_TOP = 393, BOX_RIGHT = 124, BOX_BOTTOM = 440;

using Pixel = std::pair<int, int>;  // (x, y)

void restore_screen(const ScreenCopy& copy) {
    std::memcpy(&screen.pixels[0][0], copy.pixels.data(), copy.pixels.size());
}

uint8_t pixel_of(const ScreenCopy& copy, int x, int y) { return copy.pixels[y * SCREEN_WIDTH + x]; }

// The pixels outside the rectangle that differ from the copy.
std::set<Pixel> changed_outside(const ScreenCopy& before, int left, int top, int right, int bottom) {
    std::set<Pixel> changed;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool inside = x >= left && x <= right && y >= top && y <= bottom;
            if (!inside && screen.pixels[y][x] != pixel_of(before, x, y)) changed.insert({x, y});
        }
    }
    return changed;
}

std::set<Pixel> changed_outside_readout(const ScreenCopy& before) {
    return changed_outside(before, BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
}

// The read-out as it should look over the scene, with the scene's pixels one round it:
// a black box, the labels at L + 15 and the fields at L + 32 on rows B - 52, B - 42
// and B - 32.
std::vector<std::string> readout_rows(const ScreenCopy& scene, const char* x, const char* y, const char* z) {
    const ScreenCopy now = copy_screen();
    restore_screen(scene);
    gfx_bar(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, 0);
    gfx_text_style(FONT_BITMAP, 15);
    gfx_text(19, 406, "x=");
    gfx_text(19, 416, "y=");
    gfx_text(19, 426, "z=");
    gfx_text(36, 406, x);
    gfx_text(36, 416, y);
    gfx_text(36, 426, z);
    std::vector<std::string> rows = screen_rows(BOX_LEFT - 1, BOX_TOP - 1, BOX_RIGHT + 1, BOX_BOTTOM + 1);
    restore_screen(now);
    return rows;
}

// The screen where the arrow with its corner at (x, y) goes.
std::vector<std::string> arrow_area(int x, int y) {
    return screen_rows(x, y, std::min(x + 9, SCREEN_WIDTH - 1), std::min(y + 14, SCREEN_HEIGHT - 1));
}

std::vector<std::string> readout_now() {
    return screen_rows(BOX_LEFT - 1, BOX_TOP - 1, BOX_RIGHT + 1, BOX_BOTTOM + 1);
}

// The arrow laid over the copy with the OR operation, its corner at (x, y), as far as
// it lies on the screen.
std::vector<std::string> arrow_over(const ScreenCopy& before, int x, int y) {
    constexpr const char* digits = ".123456789abcdef";
    std::vector<std::string> rows;
    for (int r = 0; r < 15 && y + r < SCREEN_HEIGHT; ++r) {
        std::string row;
        for (int c = 0; c < 10 && x + c < SCREEN_WIDTH; ++c) {
            const int lit = ARROW[r][c] == 'f' ? 15 : 0;
            row += digits[(pixel_of(before, x + c, y + r) | lit) & 15];
        }
        rows.push_back(row);
    }
    return rows;
}

void press(int scan_code, int times = 1) {
    for (int i = 0; i < times; ++i) kbd_push_extended(static_cast<uint8_t>(scan_code));
}

void type(const std::string& keys) {
    for (char c : keys) kbd_push(static_cast<uint8_t>(c));
}

// Runs a pick until it waits for a key that never comes: the screen then shows what
// the user sees while the program waits.
void pick_until_waiting(const Vertex& start, int16_t mode) {
    EXPECT_THROW(pick_point(&start, mode), ScriptExhausted);
}

void expect_same_point(const Vertex& got, const Vertex& want) {
    EXPECT_EQ(bits(got.x), bits(want.x)) << got.x << " " << want.x;
    EXPECT_EQ(bits(got.y), bits(want.y)) << got.y << " " << want.y;
    EXPECT_EQ(bits(got.z), bits(want.z)) << got.z << " " << want.z;
}

// The cross of draw_point_cross around (x, y).
std::set<Pixel> cross_at(int x, int y) {
    std::set<Pixel> cross;
    for (int d = -3; d <= 3; ++d) {
        cross.insert({x + d, y});
        cross.insert({x, y + d});
    }
    return cross;
}

// ---- cursor_init ---------------------------------------------------------------------

TEST(CursorInit, DrawsTheArrowInTheTopLeftCorner) {
    reset_program_state();
    fill_screen_pattern();
    const ScreenCopy pattern = copy_screen();
    cursor_init();
    EXPECT_EQ(screen_rows(0, 0, 9, 14), ARROW);
    EXPECT_TRUE(changed_outside(pattern, 0, 0, 9, 14).empty());
}

TEST(CursorInit, WithoutHeapForBothImagesSaysSoAndEndsWithCodeZero) {
    for (size_t budget : {size_t{0}, size_t{199}, size_t{399}}) {
        reset_program_state(budget);
        testing::internal::CaptureStdout();
        int code = -1;
        try {
            cursor_init();
        } catch (const ProgramExit& exit) {
            code = exit.code;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "not enough memory!") << "budget " << budget;
        EXPECT_EQ(code, 0) << "budget " << budget;
    }
    reset_program_state(400);
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(cursor_init());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- pick_point ----------------------------------------------------------------------

// The start-up screen with its work area in colour 1, standing in for a scene, so that
// black and white marks both show. The headless backend stays installed with an empty
// script, so that a pick that runs out of queued keys stops with ScriptExhausted.
class Cursor : public testing::Test {
protected:
    void SetUp() override {
        PlayOptions options;
        ASSERT_EQ(play_run(options), PLAY_DONE);
        headless_load({});
        backend_install(headless_backend());
        const WorkArea& wa = ui_state.work_area;
        ASSERT_EQ(wa.left, LEFT);
        ASSERT_EQ(wa.right, RIGHT);
        ASSERT_EQ(wa.top, TOP);
        ASSERT_EQ(wa.bottom, BOTTOM);
        gfx_bar(LEFT, TOP, RIGHT, BOTTOM, 1);
        before = copy_screen();
    }

    void TearDown() override { backend_install(nullptr); }

    ScreenCopy before;
};

TEST_F(Cursor, WaitingShowsTheArrowBelowRightOfThePointAndTheReadout) {
    pick_until_waiting(Vertex{0.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(arrow_area(CENTRE_X, CENTRE_Y), arrow_over(before, CENTRE_X, CENTRE_Y));
    EXPECT_EQ(screen_get_pixel(CENTRE_X + 1, CENTRE_Y + 1), 15);  // the tip
    EXPECT_EQ(readout_now(), readout_rows(before, " 000.000", " 000.000", " 000.000"));
    for (const Pixel& p : changed_outside_readout(before)) {
        EXPECT_TRUE(p.first >= CENTRE_X && p.first <= CENTRE_X + 9 && p.second >= CENTRE_Y &&
                    p.second <= CENTRE_Y + 14)
            << p.first << "," << p.second;
    }
}

TEST_F(Cursor, StepsAreRoundedToFloatsAndTheReadoutTruncates) {
    struct Case {
        float start;
        int presses;
        float x;
        const char* field;
    };
    const Case cases[] = {
        // 1 + 2^-23 and 3 - 3 * 2^-22.
        {0.0f, 10, 1.0000001f, " 001.000"},
        {0.0f, 30, 2.9999993f, " 002.999"},
        // Steps of 0.1f in 32-bit arithmetic would end at -0x1.48p-21 here.
        {-3.0f, 30, -0x1.48ccccp-21f, "-000.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presses << " presses from " << c.start);
        restore_screen(before);
        press(SCAN_RIGHT, c.presses);
        kbd_push(KEY_ENTER);
        const Vertex start{c.start, 0.0f, 0.0f};
        expect_same_point(*pick_point(&start, 0), Vertex{c.x, 0.0f, 0.0f});
        EXPECT_EQ(readout_now(), readout_rows(before, c.field, " 000.000", " 000.000"));
    }
}

TEST_F(Cursor, ReadoutShowsAllThreeCoordinatesOfTheCurrentPoint) {
    press(SCAN_LEFT, 5);
    press(SCAN_UP, 2);
    type("aaa");
    pick_until_waiting(Vertex{0.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(readout_now(), readout_rows(before, "-000.500", "-000.200", "-000.300"));
}

TEST_F(Cursor, KeysMoveOneStepAlongTheirAxis) {
    struct Case {
        std::vector<uint8_t> bytes;  // 0 and a scan code for an extended key
        Vertex moved;
    };
    const float s = 0.1f;
    const Case cases[] = {
        {{0, SCAN_RIGHT}, {s, 0, 0}}, {{'M'}, {s, 0, 0}},  {{0, SCAN_LEFT}, {-s, 0, 0}},
        {{'K'}, {-s, 0, 0}},          {{0, SCAN_DOWN}, {0, s, 0}}, {{'P'}, {0, s, 0}},
        {{0, SCAN_UP}, {0, -s, 0}},   {{'H'}, {0, -s, 0}}, {{'z'}, {0, 0, s}},
        {{'Z'}, {0, 0, s}},           {{'a'}, {0, 0, -s}}, {{'A'}, {0, 0, -s}},
        // Keys that mean nothing are passed over.
        {{'m'}, {0, 0, 0}},           {{'k'}, {0, 0, 0}},  {{'p'}, {0, 0, 0}},
        {{'h'}, {0, 0, 0}},           {{'x'}, {0, 0, 0}},  {{' '}, {0, 0, 0}},
        {{0, SCAN_F1}, {0, 0, 0}},    {{0, SCAN_HOME}, {0, 0, 0}},
    };
    const Vertex origin{0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        for (uint8_t b : c.bytes) kbd_push(b);
        kbd_push(KEY_ESC);
        SCOPED_TRACE(testing::Message() << "key bytes " << int{c.bytes.back()});
        expect_same_point(*pick_point(&origin, 0), c.moved);
        EXPECT_TRUE(kbd_queue_empty());
    }
}

TEST_F(Cursor, EnterAtOnceReturnsTheStartWithACross) {
    const Vertex start{0.5f, -0.25f, 1.0f};
    const ScreenPoint at = project_perspective(start);
    ASSERT_EQ(at.x, 346);  // 319 + 500 * 0.5 / 9
    ASSERT_EQ(at.y, 233);  // 247 - 500 * 0.25 / 9
    kbd_push(KEY_ENTER);
    expect_same_point(*pick_point(&start, 0), start);
    EXPECT_EQ(changed_outside_readout(before), cross_at(346, 233));
    for (const Pixel& p : cross_at(346, 233)) EXPECT_EQ(screen_get_pixel(p.first, p.second), 15);
    EXPECT_EQ(readout_now(), readout_rows(before, " 000.500", "-000.250", " 001.000"));
}

TEST_F(Cursor, EnterAtOnceInLineModeDrawsAPointLineAndTheCrossInXor) {
    const Vertex start{0.5f, -0.25f, 1.0f};
    kbd_push(KEY_ENTER);
    expect_same_point(*pick_point(&start, 1), start);
    EXPECT_EQ(changed_outside_readout(before), cross_at(346, 233));
    // The centre takes the final line (4) and both strokes of the cross (15 twice).
    EXPECT_EQ(screen_get_pixel(346, 233), 1 ^ 4);
    EXPECT_EQ(screen_row(233, 342, 350), "1eee5eee1");
    EXPECT_EQ(screen.write_mode, WRITE_COPY);
}

TEST_F(Cursor, EscAtOnceReturnsTheStartAndLeavesNoMark) {
    const Vertex start{-1.5f, 2.0f, 3.0f};
    for (int16_t mode : {0, 1}) {
        kbd_push(KEY_ESC);
        expect_same_point(*pick_point(&start, mode), start);
        EXPECT_TRUE(changed_outside_readout(before).empty()) << "mode " << mode;
        EXPECT_EQ(readout_now(), readout_rows(before, "-001.500", " 002.000", " 003.000"));
        EXPECT_EQ(screen.write_mode, WRITE_COPY);
    }
}

TEST_F(Cursor, MovingLeavesThePatternedSceneAsItWas) {
    fill_screen_pattern();
    const ScreenCopy scene = copy_screen();
    const Vertex start{0.25f, 0.5f, 0.0f};
    for (int16_t mode : {0, 1}) {
        press(SCAN_RIGHT, 5);
        press(SCAN_DOWN, 3);
        type("zzzzaMKHP");
        press(SCAN_LEFT, 2);
        kbd_push(KEY_ESC);
        pick_point(&start, mode);
        EXPECT_TRUE(changed_outside_readout(scene).empty()) << "mode " << mode;
    }
}

TEST_F(Cursor, LineModeShowsTheRubberLineWhileWaitingAndTheFinalLineAfterEnter) {
    const Vertex origin{0.0f, 0.0f, 0.0f};
    press(SCAN_RIGHT, 10);
    pick_until_waiting(origin, 1);
    // From (319, 247) to (381, 247) in XOR colour 12 over the scene's colour 1; the
    // arrow's top row, at (381, 247), has no lit cell.
    EXPECT_EQ(screen_row(CENTRE_Y, CENTRE_X - 1, 382), "1" + std::string(63, 'd') + "1");
    EXPECT_EQ(screen_get_pixel(382, 248), 15);

    restore_screen(before);
    gfx_set_write_mode(WRITE_COPY);
    press(SCAN_RIGHT, 10);
    kbd_push(KEY_ENTER);
    expect_same_point(*pick_point(&origin, 1), Vertex{1.0000001f, 0.0f, 0.0f});
    // The final line in XOR colour 4, the XOR cross at (381, 247) over it.
    EXPECT_EQ(screen_row(CENTRE_Y, CENTRE_X - 1, 385), "1" + std::string(59, '5') + "aaa5eee1");
    EXPECT_EQ(screen_rows(381, 243, 381, 251),
              (std::vector<std::string>{"1", "e", "e", "e", "5", "e", "e", "e", "1"}));
    EXPECT_EQ(changed_outside_readout(before).size(), 63u + 3u + 6u);
    EXPECT_EQ(screen.write_mode, WRITE_COPY);
}

TEST_F(Cursor, APlainPickLeavesTheWriteModeAlone) {
    gfx_set_write_mode(WRITE_XOR);
    kbd_push(KEY_ESC);
    const Vertex origin{0.0f, 0.0f, 0.0f};
    pick_point(&origin, 0);
    EXPECT_EQ(screen.write_mode, WRITE_XOR);
}

TEST_F(Cursor, TheArrowShowsOnlyStrictlyInsideTheWorkArea) {
    struct Case {
        Vertex start;
        int x, y;  // the projected point
        bool shown;
    };
    const Case cases[] = {
        {{0.0f, -3.37f, 0.0f}, 319, TOP, false},   {{0.0f, -3.35f, 0.0f}, 319, TOP + 1, true},
        {{0.0f, 3.38f, 0.0f}, 319, BOTTOM, false}, {{0.0f, 3.37f, 0.0f}, 319, BOTTOM - 1, true},
        {{-5.03f, 0.0f, 0.0f}, LEFT, 247, false},  {{-5.01f, 0.0f, 0.0f}, LEFT + 1, 247, true},
        {{5.06f, 0.0f, 0.0f}, RIGHT, 247, false},  {{5.05f, 0.0f, 0.0f}, RIGHT - 1, 247, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        const ScreenPoint at = project_perspective(c.start);
        ASSERT_EQ(at.x, c.x);
        ASSERT_EQ(at.y, c.y);
        restore_screen(before);
        pick_until_waiting(c.start, 0);
        const std::vector<std::string> area = arrow_area(c.x, c.y);
        if (c.shown) {
            EXPECT_EQ(area, arrow_over(before, c.x, c.y));
        } else {
            EXPECT_TRUE(changed_outside_readout(before).empty());
        }
    }
}

TEST_F(Cursor, AStartOutsideTheWorkAreaHasNoArrowButTheKeysWork) {
    const Vertex start{5.1f, 0.0f, 0.0f};
    ASSERT_EQ(project_perspective(start).x, 637);
    pick_until_waiting(start, 0);
    EXPECT_TRUE(changed_outside_readout(before).empty());
    EXPECT_EQ(readout_now(), readout_rows(before, " 005.099", " 000.000", " 000.000"));

    restore_screen(before);
    press(SCAN_LEFT);
    pick_until_waiting(start, 0);
    EXPECT_EQ(arrow_area(631, 247), arrow_over(before, 631, 247));
    EXPECT_EQ(readout_now(), readout_rows(before, " 005.000", " 000.000", " 000.000"));
}

TEST_F(Cursor, PointsOnOrBehindTheObserversPlaneAreNotDrawnButCanBePicked) {
    // In the plane the projection has no result; behind it, it would come out mirrored
    // inside the work area.
    const Vertex in_plane{1.0f, 1.0f, -8.0f};
    const Vertex behind{0.5f, 0.5f, -16.0f};
    const ScreenPoint mirrored = project_perspective(behind);
    ASSERT_GT(mirrored.x, LEFT);
    ASSERT_LT(mirrored.x, CENTRE_X);
    for (const Vertex& start : {in_plane, behind}) {
        for (int16_t mode : {0, 1}) {
            restore_screen(before);
            press(SCAN_RIGHT);
            pick_until_waiting(start, mode);
            EXPECT_TRUE(changed_outside_readout(before).empty()) << "mode " << mode;
            gfx_set_write_mode(WRITE_COPY);

            press(SCAN_RIGHT);
            kbd_push(KEY_ENTER);
            const Vertex moved{static_cast<float>(start.x + 0.1), start.y, start.z};
            expect_same_point(*pick_point(&start, mode), moved);
            EXPECT_TRUE(changed_outside_readout(before).empty()) << "mode " << mode;
            EXPECT_EQ(screen.write_mode, WRITE_COPY);
        }
    }
}

TEST_F(Cursor, ALineFromInFrontOfTheObserverToBehindItIsNotDrawn) {
    const Vertex start{0.5f, 0.5f, -7.5f};
    type(std::string(6, 'a'));  // z goes past the observer's -8
    pick_until_waiting(start, 1);
    EXPECT_TRUE(changed_outside_readout(before).empty());
}

TEST_F(Cursor, MarksWithoutAUsableImageDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vertex front{0.0f, 0.0f, 0.0f};
    const Vertex unusable[] = {
        {1.0f, 1.0f, -8.0f},   // in the observer's plane
        {0.5f, 0.5f, -16.0f},  // behind the observer
        {nan, 0.0f, 0.0f},     {0.0f, 0.0f, nan}, {inf, 0.0f, 0.0f},
        {1e6f, 1e5f, 0.0f},    // cut to the 16-bit range
        {0.0f, -1e9f, 1.0f},
    };
    for (const Vertex& v : unusable) {
        draw_point_cross(v);
        draw_projected_line(front, v, 12);
        draw_projected_line(v, front, 12);
        EXPECT_TRUE(changed_outside_readout(before).empty()) << v.x << "," << v.y << "," << v.z;
    }
    // A far point that is not cut still gets its line, clipped by the screen.
    draw_projected_line(front, Vertex{100.0f, 0.0f, 0.0f}, 12);
    EXPECT_EQ(screen_row(CENTRE_Y, CENTRE_X, RIGHT), std::string(RIGHT - CENTRE_X + 1, 'c'));
}

}  // namespace
