// The Rotate, Model and Parameter menus and Movie Maker, played through the headless
// player in this process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/view_commands.h"
#include "play/play.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

namespace {

// Keys from the start-up screen: a cube of edge 1 at the origin; the Object pull-down
// stays open with Cube highlighted.
const std::string make_cube = "Right Enter Down*3 Enter Enter Right*10 Enter ";
// From the open Object pull-down to an item of another menu (1-based menu number).
std::string run_item(int menu, int item) {
    std::string keys = menu > 2 ? "Right*" + std::to_string(menu - 2) + " " : "Left ";
    if (item > 0) keys += "Down*" + std::to_string(item) + " ";
    return keys + "Enter ";
}

// From the start-up screen, where the bar has File selected and no pull-down is open.
std::string run_item_from_bar(int menu, int item) {
    std::string keys = menu > 1 ? "Right*" + std::to_string(menu - 1) + " " : "";
    keys += "Enter ";
    if (item > 0) keys += "Down*" + std::to_string(item) + " ";
    return keys + "Enter ";
}

struct Played {
    int status;
    std::vector<std::string> states;
    std::vector<Vertex> cube;  // the first body's vertices after the run
};

Played play(const std::string& script) {
    Played p;
    PlayOptions options;
    options.script_text = script;
    options.state_lines = &p.states;
    p.status = play_run(options);
    if (scene_state.table.body_count > 0) {
        const Body& b = scene_state.table.bodies[0];
        p.cube.assign(b.vertices, b.vertices + b.vertex_count);
    }
    return p;
}

bool same_vertices(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(MovieMaker, TurnsAboutXAtOnceAndStopsOnEsc) {
    const Played stepped = play(make_cube + run_item(3, 0) + "Enter Enter");
    const Played movie = play(make_cube + run_item(3, 4) + "@frames 2 Esc @state");
    ASSERT_EQ(movie.status, 0);
    EXPECT_TRUE(same_vertices(movie.cube, stepped.cube));  // three frames, three steps
    ASSERT_EQ(movie.states.size(), 1u);  // the state comes after Movie Maker has ended
    EXPECT_TRUE(contains(movie.states[0], R"("current_menu":3)"));
}

TEST(MovieMaker, ZStopsTheResortingOtherKeysPause) {
    const std::string color = run_item(4, 0) + "Esc Left Enter Down*4 Enter ";  // Color, then Movie Maker
    const Played about_z = play(make_cube + color + "@frames 2 z @frames 3 Esc");
    const uint32_t z_rebuilds = render_state.sort_rebuilds;
    const Played about_x = play(make_cube + color + "@frames 2 X @frames 3 Esc");
    const uint32_t x_rebuilds = render_state.sort_rebuilds;
    EXPECT_EQ(x_rebuilds - z_rebuilds, 4u);  // the four frames after the key
    EXPECT_FALSE(same_vertices(about_z.cube, about_x.cube));
    // Q pauses: however many frames follow, the scene stays where it was.
    const Played short_pause = play(make_cube + color + "@frames 2 Q Esc");
    const Played long_pause = play(make_cube + color + "@frames 2 Q @frames 9 Esc");
    EXPECT_TRUE(same_vertices(short_pause.cube, long_pause.cube));
    const Played resumed = play(make_cube + color + "@frames 2 Q @frames 9 x Esc");
    EXPECT_FALSE(same_vertices(short_pause.cube, resumed.cube));
}

TEST(MovieMaker, EmptySceneDoesNothing) {
    const Played p = play(run_item_from_bar(3, 4) + "@state");
    ASSERT_EQ(p.states.size(), 1u);
    EXPECT_TRUE(contains(p.states[0], R"("body_count":0)"));
}

TEST(MovieMaker, EscOnTheBarSpinsFullScreenThenRestoresTheFrame) {
    const Played p = play(make_cube + "Esc Esc @frames 1 @state Esc @state");
    ASSERT_EQ(p.states.size(), 2u);
    EXPECT_TRUE(contains(p.states[0], R"("work_area":{"left":4,"right":635,"top":4,"bottom":475})")) << p.states[0];
    EXPECT_TRUE(contains(p.states[1], R"("work_area":{"left":4,"right":635,"top":36,"bottom":458})")) << p.states[1];
}

TEST(RotateMenu, OnlyTheZAxisKeepsTheDepthList) {
    for (int item : {0, 1, 2, 3}) {
        const Played p = play(make_cube + run_item(4, 0) + "Esc Left Enter " +
                              (item > 0 ? "Down*" + std::to_string(item) + " " : "") + "Enter " +
                              (item == 3 ? "Right*3 Down*2 Enter " : "") + "@state");
        ASSERT_EQ(p.states.size(), 1u);
        // Color mode clears the flag when it rebuilds: it stays clear only for z.
        EXPECT_EQ(render_state.sort_rebuilds, item == 2 ? 1u : 2u) << "item " << item;
    }
}

TEST(RotateMenu, AboutVectorWithAZeroAxisTurnsAboutZ) {
    const Played about_z = play(make_cube + run_item(3, 2));
    const Played zero_axis = play(make_cube + run_item(3, 3) + "Enter");
    ASSERT_EQ(zero_axis.cube.size(), about_z.cube.size());
    for (size_t i = 0; i < about_z.cube.size(); ++i) {  // the same turn, up to rounding
        EXPECT_NEAR(zero_axis.cube[i].x, about_z.cube[i].x, 1e-6f);
        EXPECT_NEAR(zero_axis.cube[i].y, about_z.cube[i].y, 1e-6f);
        EXPECT_EQ(zero_axis.cube[i].z, about_z.cube[i].z);
    }
    const Played drawn = play(make_cube + run_item(3, 3) + "z*3 Enter @state");
    ASSERT_EQ(drawn.states.size(), 1u);
    EXPECT_TRUE(contains(drawn.states[0], R"("axis":[0,0,0.300000012])")) << drawn.states[0];
}

TEST(ParameterMenu, RotationAngleIsStoredInRadians) {
    const Played p = play(run_item_from_bar(5, 1) + "\"90\" Enter @state");
    ASSERT_EQ(p.states.size(), 1u);
    EXPECT_EQ(render_state.view.angle, 1.5707964f);
    EXPECT_NEAR(render_state.view.cos_angle, 0.0f, 1e-7f);
    EXPECT_EQ(render_state.view.sin_angle, 1.0f);
    play(run_item_from_bar(5, 1) + "\"9x\" Enter");
    EXPECT_EQ(render_state.view.angle, static_cast<float>(0.99999f * 3.141592653589793L / 180.0L));
}

TEST(ParameterMenu, ScaleAndResizeTreatZeroAsOne) {
    struct Case {
        const char* typed;
        float scale;
    };
    for (const Case& c : {Case{"0", 1.0f}, Case{"", 1.0f}, Case{"-2", -2.0f}, Case{"abc", 0.99999f}}) {
        play(run_item_from_bar(5, 2) + "\"" + c.typed + "\" Enter");
        EXPECT_EQ(render_state.view.scale, c.scale) << c.typed;
    }
    const Played plain = play(make_cube);
    const Played resized = play(make_cube + run_item(5, 3) + "\"abc\" Enter");
    ASSERT_EQ(resized.cube.size(), 8u);
    EXPECT_EQ(resized.cube[0].x, plain.cube[0].x * 0.99999f);
    const Played by_zero = play(make_cube + run_item(5, 3) + "Enter");
    EXPECT_TRUE(same_vertices(by_zero.cube, plain.cube));
}

TEST(ParameterMenu, ProjectionToggleRenamesItsItem) {
    // With no bodies every redraw shows "No object !", which takes the next key.
    play(run_item_from_bar(5, 6) + "Space");
    EXPECT_EQ(render_state.view.projection, 1);
    EXPECT_STREQ(ui_state.menu_table[5].items[6], PERSPECTIVE_ITEM_TEXT);
    play(run_item_from_bar(5, 6) + "Space Enter Space");
    EXPECT_EQ(render_state.view.projection, 0);
    EXPECT_STREQ(ui_state.menu_table[5].items[6], PARALLEL_ITEM_TEXT);
    // RESTORE PARAMETERS brings back perspective, the item text and the default mode.
    play(run_item_from_bar(4, 0) + "Space Esc Right Enter Down*6 Enter Space Down Enter Space");
    EXPECT_EQ(render_state.view.projection, 0);
    EXPECT_EQ(render_state.view.mode, RenderMode::WireFrameConvex);
    EXPECT_STREQ(ui_state.menu_table[5].items[6], PARALLEL_ITEM_TEXT);
}

TEST(ParameterMenu, ObserverAndMoveUseTheDrawnVector) {
    const Played still = play(run_item_from_bar(5, 5) + "Enter @state");
    ASSERT_EQ(still.states.size(), 1u);
    EXPECT_TRUE(contains(still.states[0], R"("observer":[0,0,-8])"));
    EXPECT_TRUE(contains(still.states[0], R"("resort":1)"));
    play(run_item_from_bar(5, 5) + "Down*5 Enter");
    EXPECT_EQ(render_state.view.observer.y, 0.5f);
    const Played plain = play(make_cube);
    const Played moved = play(make_cube + run_item(5, 4) + "Right*10 Enter");
    EXPECT_EQ(moved.cube[0].x, plain.cube[0].x + 1.0000001f);
}
