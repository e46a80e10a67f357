// Start-up, the main loop, the redraw after the menu bar and the menus, run through
// the headless player in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/screen.h"
#include "play/play.h"
#include "render/render_state.h"
#include "test_support.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// One outcome of a scripted run. Each @state that the script reaches adds one text to states, so a
// script that ends before its @state leaves the vector empty.
struct PlayResult {
    int status;
    std::vector<std::string> states;
};

// Plays the script from the start-up screen to its end in this process. The screen, ui_state and
// render_state keep what the run left, so tests read them afterwards; the next run starts over.
PlayResult run(const std::string& script, size_t heap = HEAP_DEFAULT_BUDGET) {
    PlayResult r;
    PlayOptions options;
    options.script_text = script;
    options.heap_budget = heap;
    options.state_lines = &r.states;
    r.status = play_run(options);
    return r;
}


// A plain substring search: the expected part must match the printed state exactly, down to the
// key order and the digits of each float.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(Startup, LeavesTheWorkAreaUnderTheMenuBarAndTheDefaultView) {
    const PlayResult r = run("@state");
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.states.size(), 1u);
    const std::string& s = r.states[0];
    EXPECT_TRUE(contains(s, R"("work_area":{"left":4,"right":635,"top":36,"bottom":458})")) << s;
    EXPECT_TRUE(contains(s, R"("current_menu":1)")) << s;
    EXPECT_TRUE(contains(s, R"("colors":{"frame":13,"window":15,"title":4,"status":10,"background":0,"line":15})")) << s;
    EXPECT_TRUE(contains(s, R"("mode":3,"resort":1,"projection":0,"angle":0.392699093)")) << s;
    EXPECT_TRUE(contains(s, R"("observer":[0,0,-8],"axis":[0,0,0])")) << s;
    EXPECT_TRUE(contains(s, R"("body_count":0)")) << s;
}

TEST(Startup, DrawsTheMenuBarWithFileSelected) {
    run("");
    // Both bounds are inclusive: columns 4 to 635 are 632 and rows 20 to 34 are 15, so each of
    // these 9480 pixels must be white or black.
    EXPECT_EQ(count_color(4, 20, 635, 34, 15) + count_color(4, 20, 635, 34, 0), 632 * 15);
    EXPECT_EQ(screen_row(35, 4, 635), std::string(632, '.'));
    const MenuDef& file = ui_state.menu_table[1];
    // The selected title: white text on a black slot over the whole bar height.
    EXPECT_EQ(screen_get_pixel(file.title_x - 2, 21), 0);
    // File is four letters of 8 pixels, hence +31. The threshold only asks that letters were
    // drawn, without fixing their exact shape.
    EXPECT_GT(count_color(file.title_x, 24, file.title_x + 31, 31, 15), 20);
    const MenuDef& object = ui_state.menu_table[2];
    EXPECT_GT(count_color(object.title_x, 24, object.title_x + 47, 31, 0), 20);
    // Rows 20 to 23 lie above the letters. Black there would mean that Object has the selection
    // slot too.
    EXPECT_EQ(count_color(object.title_x, 20, object.title_x + 47, 23, 0), 0);
}

TEST(MenuLayout, TitlesAndBoxesFollowTheTextWidths) {
    run("");
    const MenuDef* t = ui_state.menu_table;
    const int widths[] = {8, 32, 48, 48, 40, 72, 40, 40};  // " ", then the seven titles
    // Integer division drops the remainder: (631 - 320) / 8 = 38. File then starts at 4 + 8 + 38 =
    // 50 and Object at 50 + 32 + 38 = 120.
    const int spacing = (635 - 4 - (32 + 48 + 48 + 40 + 72 + 40 + 40)) / 8;
    EXPECT_EQ(ui_state.menu_spacing, spacing);
    int x = 4;
    for (int i = 0; i <= MENU_COUNT; ++i) {
        EXPECT_EQ(t[i].title_x, x) << "record " << i;
        x += widths[i] + spacing;
    }
    // The record after the last title holds where another would start: 636, one past the right
    // edge.
    EXPECT_EQ(t[MENU_COUNT + 1].title_x, x);
    for (int i = 1; i <= MENU_COUNT; ++i) {
        EXPECT_EQ(t[i].box_top, 50);
        EXPECT_EQ(t[i].box_bottom, 50 + 12 * t[i].item_count + 15);
        // Each box shifts 4 pixels further left than the one before: File's starts at 50 - 4 = 46,
        // the seventh at 558 - 28 = 530.
        EXPECT_EQ(t[i].box_left, t[i].title_x - 4 * i);
    }
    EXPECT_EQ(t[5].box_right, t[5].box_left + 18 * 8 + 40);  // "RESTORE PARAMETERS"
}

TEST(MenuLoop, TitlesWrapBothWays) {
    EXPECT_TRUE(contains(run("Left @state").states.at(0), R"("current_menu":7)"));
    EXPECT_TRUE(contains(run("Left Right @state").states.at(0), R"("current_menu":1)"));
    // Seven steps return to File only if the bar has exactly seven titles.
    EXPECT_TRUE(contains(run("Right*7 @state").states.at(0), R"("current_menu":1)"));
    // Left and Right in an open pull-down wrap the same way.
    EXPECT_TRUE(contains(run("Enter Left @state").states.at(0), R"("current_menu":7)"));
}

TEST(MenuLoop, ItemsWrapAndHighlightOnTheirRows) {
    run("Enter Up");  // File: from Load up to Exit, item 2
    const MenuDef& file = ui_state.menu_table[1];
    // Two pixels inside the box, left of the item text at +20, so the pixel shows the highlight
    // and not a letter.
    const int x = file.box_left + 2;
    // The highlight of item n covers rows 58 + 12n to 70 + 12n: 82 to 94 for Exit, with row 81
    // still white.
    EXPECT_EQ(screen_get_pixel(x, 50 + 12 * 2 + 8), 0);
    EXPECT_EQ(screen_get_pixel(x, 50 + 12 * 2 + 20), 0);
    EXPECT_EQ(screen_get_pixel(x, 50 + 12 * 2 + 7), 15);
    EXPECT_EQ(screen_get_pixel(x, 58), 15);  // Load is normal again
    EXPECT_GT(count_color(file.box_left + 20, 60 + 24, file.box_left + 51, 67 + 24, 15), 10);
    run("Enter Up Down");
    EXPECT_EQ(screen_get_pixel(x, 58), 0);
    EXPECT_EQ(screen_get_pixel(x, 70), 0);
    EXPECT_EQ(screen_get_pixel(x, 71), 15);
}

TEST(MenuLoop, EscClosesThePullDownThenLeavesTheBar) {
    run("");
    const ScreenCopy start = copy_screen();
    run("Enter Down Esc");
    EXPECT_EQ(count_changed_pixels(start), 0);
    // Esc on the bar with no bodies: the frame flashes and comes back as it was.
    run("Right Left Esc");
    EXPECT_EQ(count_changed_pixels(start), 0);
    // Leaving the bar keeps the selected title; it does not go back to File.
    EXPECT_TRUE(contains(run("Right Esc @state").states.at(0), R"("current_menu":2)"));
}

TEST(MenuLoop, FileExitEndsTheProgramWithCodeZero) {
    const std::string final_png = testing::TempDir() + "kv_exit_final.png";
    // A picture left by an earlier test run would make the last check fail.
    std::remove(final_png.c_str());
    PlayOptions options;
    options.script_text = "Enter Up Enter @state";
    options.final_png = final_png;
    std::vector<std::string> states;
    options.state_lines = &states;
    EXPECT_EQ(play_run(options), 0);
    EXPECT_TRUE(states.empty());  // the keys after Exit are never read
    EXPECT_EQ(std::fopen(final_png.c_str(), "rb"), nullptr);
}

TEST(Dispatch, MenuNumbersOutsideTheBarDoNothing) {
    run("");
    const ScreenCopy start = copy_screen();
    const ViewParams view = render_state.view;
    // 0 and 8 are the nearest numbers outside the titles 1 to 7.
    for (int16_t menu : {0, 8, -1, 100}) {
        for (int16_t item : {0, 2, 7}) dispatch_command(menu, item);
    }
    EXPECT_EQ(count_changed_pixels(start), 0);
    EXPECT_EQ(render_state.view.mode, view.mode);
    EXPECT_EQ(ui_state.current_menu, 1);
}
