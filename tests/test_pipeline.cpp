// The render pipeline: the empty scene, the cached depth list, the painter's order,
// the per-body modes and the time read-out.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "test_support.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// A keyboard that answers every wait with a blank and counts the waits, and a clock
// that moves on by a set number of ticks at every reading.
struct FakeMachine {
    int waits = 0;
    uint32_t now = 0;
    uint32_t step = 0;
};
FakeMachine machine;

void nothing() {}
void answer_wait() {
    ++machine.waits;
    kbd_push(' ');
}
uint32_t moving_clock() { return machine.now += machine.step; }
const Backend fake_backend = {nothing, nothing, answer_wait, nothing, moving_clock};

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        machine = FakeMachine{};
        backend_install(&fake_backend);
        start_program(WithCursor::No);
    }
    void TearDown() override { backend_install(nullptr); }

    static Body& add(Body b) {
        EXPECT_TRUE(body_table_append(b));
        return scene_state.table.bodies[scene_state.table.body_count - 1];
    }
    static void set_mode(RenderMode mode) { render_state.view.mode = mode; }
};


}  // namespace

TEST_F(Pipeline, EmptySceneOnlyReportsNoObject) {
    gfx_bar(100, 100, 200, 200, 6);
    const ScreenCopy before = copy_screen();
    render_scene();
    EXPECT_EQ(machine.waits, 1);  // the message box waited for its key
    EXPECT_EQ(count_changed_pixels(before), 0);
}

TEST_F(Pipeline, DepthListIsRebuiltOnlyWhenResortIsSet) {
    add(make_cube(Vertex{0, 0, 0}, 1.0f));
    set_mode(RenderMode::Color);
    render_scene();
    EXPECT_EQ(render_state.sort_rebuilds, 1u);
    EXPECT_EQ(render_state.sort_count, 1);  // a cube seen face on shows one face
    EXPECT_EQ(render_state.view.resort, 0);
    render_state.view.scale = 2.0f;
    render_scene();
    rotate_all('z', rotation_step());
    render_scene();
    set_mode(RenderMode::WireFrame);
    render_scene();
    EXPECT_EQ(render_state.sort_rebuilds, 1u);
    rotate_all('x', rotation_step());
    scene_changed();
    render_scene();
    EXPECT_EQ(render_state.sort_rebuilds, 2u);
    EXPECT_GE(render_state.sort_count, 2);  // turned about x, more faces show
    // The per-body modes leave the flag for the next sorted render.
    scene_changed();
    set_mode(RenderMode::WireFrameConvex);
    render_scene();
    EXPECT_EQ(render_state.view.resort, 1);
    EXPECT_EQ(render_state.sort_rebuilds, 2u);
}

// Takes memory from the heap until only free_bytes are left.
void leave_heap_free(size_t free_bytes) {
    ASSERT_NE(heap_alloc(heap_free_bytes() - free_bytes), nullptr);
}

int changed_in(const ScreenCopy& before, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) n += before.pixels[y * 640 + x] != screen.pixels[y][x];
    }
    return n;
}

TEST_F(Pipeline, NoSpaceForSortingLeavesThePictureAndTheFlag) {
    add(make_cube(Vertex{-2, 0, 0}, 1.0f));  // left of the message box at (300, 200)
    set_mode(RenderMode::WireFrameConvex);
    render_scene();
    const ScreenCopy shown = copy_screen();
    // Room for the message box's 2 x 2 token save, not for the six sort entries.
    leave_heap_free(40);
    set_mode(RenderMode::Color);
    render_scene();
    EXPECT_EQ(machine.waits, 1);
    EXPECT_EQ(render_state.sort_count, 0);
    EXPECT_EQ(render_state.sort_entries, nullptr);
    EXPECT_EQ(render_state.view.resort, 1);
    EXPECT_GT(count_color(150, 200, 250, 300, 15), 100);  // the outlined cube
    EXPECT_EQ(changed_in(shown, 100, 100, 280, 400), 0);  // not cleared, not filled
}

TEST_F(Pipeline, ColorPaintsFarBeforeNearConvexPaintsInTableOrder) {
    // The nearer body comes first in the table and gets a colour of its own.
    Body& near = add(make_cube(Vertex{0, 0, -3}, 0.5f));
    for (int16_t k = 0; k < near.face_count; ++k) near.faces[k].color = 5;
    add(make_cube(Vertex{0, 0, 0}, 2.0f));
    set_mode(RenderMode::Color);
    render_scene();
    EXPECT_EQ(screen_get_pixel(319, 247), 5);
    set_mode(RenderMode::ColorConvex);
    render_scene();
    EXPECT_EQ(screen_get_pixel(319, 247), 11);  // the far cube's front face
}

TEST_F(Pipeline, ObserverInsideABodySeesNothing) {
    add(make_cube(Vertex{0, 0, -8}, 1.0f));
    set_mode(RenderMode::WireFrame);
    gfx_bar(100, 100, 200, 200, 6);
    render_scene();
    EXPECT_EQ(render_state.sort_count, 0);
    EXPECT_EQ(count_color(4, 36, 635, 400, 0), 632 * 365);  // cleared and empty
}

TEST_F(Pipeline, ModesDrawTheEdgesTheyPromise) {
    Body& cube = add(make_cube(Vertex{0, 0, 0}, 2.0f));
    render_state.view.cos_angle = 0.8f;
    render_state.view.sin_angle = 0.6f;
    rotate_body(cube, 'x', rotation_step());
    rotate_body(cube, 'y', rotation_step());
    int lit[6] = {};
    for (int m = 0; m <= 5; ++m) {
        set_mode(static_cast<RenderMode>(m));
        scene_changed();
        render_scene();
        lit[m] = count_color(150, 100, 490, 400, 15);
    }
    // Dotted hidden edges add to the visible outline; all lines add more.
    EXPECT_GT(lit[4], lit[3]);
    EXPECT_GT(lit[5], lit[4]);
    EXPECT_GT(lit[1], 0);  // the wire frame of the sorted modes
    // The filled modes show the face colours and the fixed border colour 4.
    set_mode(RenderMode::ColorConvex);
    render_scene();
    EXPECT_GT(count_color(150, 100, 490, 400, 4), 100);
    EXPECT_EQ(screen.line_style, LINE_SOLID);  // the dotted style is undone
}

TEST_F(Pipeline, TimeReadOutSitsInTheCornerOfTheWorkArea) {
    add(make_cube(Vertex{0, 0, 0}, 1.0f));
    machine.step = 3;  // each reading of the clock is 3 ticks later
    render_scene();
    // 3 ticks are 165 ms: three digits from x 555, then "ms" from x 600, at y 428.
    EXPECT_GT(count_color(555, 428, 578, 435, 15), 10);
    EXPECT_EQ(count_color(579, 428, 599, 435, 15), 0);
    EXPECT_GT(count_color(600, 428, 615, 435, 15), 5);
    const ScreenCopy with_165 = copy_screen();
    machine.step = 0;
    render_scene();
    EXPECT_EQ(count_color(563, 428, 578, 435, 15), 0);  // "0" is a single digit
    EXPECT_GT(changed_in(with_165, 555, 428, 578, 435), 0);
}
