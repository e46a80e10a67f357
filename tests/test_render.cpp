// Projection, the back-face test and the drawing of single faces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/screen.h"
#include "render/face.h"
#include "render/render_state.h"
#include "test_support.h"
#include "ui/frame.h"
#include "ui/ui_state.h"

namespace {

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        init_color_scheme();
        view_defaults();
        // The midpoint in integer arithmetic, (4 + 635) / 2 and (4 + 475) / 2, is 319,239, the
        // centre on which the expected projections below are based.
        ui_state.work_area = WorkArea{4, 635, 4, 475};  // the full-screen view
    }
};

// A hand-made body over caller-owned arrays, enough for one face.
struct HandBody {
    Vertex vertices[5];  // one spare: vertex arrays have readable room past their end
    ScreenPoint points[4];
    Face face;
    Body body;
    // Takes at most four corners, the size of points. The body points into this object's own
    // arrays, so a copied HandBody would still refer to the arrays of the original. The screen
    // points start at zero, and tests that draw set them by hand.
    HandBody(std::initializer_list<Vertex> corners) : vertices{}, points{}, face{}, body{} {
        int n = 0;
        for (const Vertex& v : corners) {
            vertices[n] = v;
            face.corners[n] = static_cast<int16_t>(n);
            ++n;
        }
        face.corner_count = static_cast<int8_t>(n);
        face.color = 4;
        body = Body{static_cast<int16_t>(n), vertices, 1, &face, points};
    }
};

struct ProjectionCase {
    Vertex point;
    ScreenPoint perspective, parallel;
};

}  // namespace

// The centre is added before truncation. With the observer 8 in front of the origin, x = -1 gives
// 319 - 500 / 8 = 256.5 and so 256; truncating the offset first would give 257. The parallel view
// moves 70 pixels per unit whatever the depth.
TEST_F(Render, ProjectionsTruncateTowardZero) {
    const ProjectionCase cases[] = {
        {{0, 0, 0}, {319, 239}, {319, 239}},     {{1, 0, 0}, {381, 239}, {389, 239}},
        {{-1, 0, 0}, {256, 239}, {249, 239}},    {{0, 1, 0}, {319, 301}, {319, 309}},
        {{1, 1, 2}, {369, 289}, {389, 309}},     {{0, 0, 100}, {319, 239}, {319, 239}},
        {{1, 0, -16}, {256, 239}, {389, 239}},  // behind the observer: mirrored
    };
    for (const ProjectionCase& c : cases) {
        const ScreenPoint p = project_perspective(c.point);
        const ScreenPoint q = project_parallel(c.point);
        EXPECT_EQ(p.x, c.perspective.x) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(p.y, c.perspective.y) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(q.x, c.parallel.x) << c.point.x << "," << c.point.y << "," << c.point.z;
        EXPECT_EQ(q.y, c.parallel.y) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST_F(Render, ScreenCentreFollowsTheWorkArea) {
    EXPECT_EQ(screen_centre().x, 319);
    EXPECT_EQ(screen_centre().y, 239);
    // Only the top and bottom differ from the fixture's area, so x stays put and y becomes (36 +
    // 458) / 2 = 247.
    ui_state.work_area = WorkArea{4, 635, 36, 458};
    EXPECT_EQ(screen_centre().x, 319);
    EXPECT_EQ(screen_centre().y, 247);
}

TEST_F(Render, FarAndImpossiblePointsNeverWrapIntoTheScreen) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the observer's plane there is no image at all.
    const ScreenPoint plane = project_perspective(Vertex{1, 1, -8});
    EXPECT_EQ(plane.x, OFF_SCREEN);
    EXPECT_EQ(plane.y, OFF_SCREEN);
    // Far points saturate instead of keeping the low 16 bits (70000 would wrap to 4464).
    EXPECT_EQ(project_perspective(Vertex{1.12e3f, 0, 0}).x, INT16_MAX);
    // The offset of -70000 pixels lies below the 16-bit range and must stop at its lower end.
    EXPECT_EQ(project_parallel(Vertex{-1000, 0, 0}).x, INT16_MIN);
    // This is the closest a float gets to the observer's plane on the near side of 8: the divisor
    // is about 4.8e-7 and the image lies about a billion pixels out.
    EXPECT_EQ(project_perspective(Vertex{1, 0, -7.9999995f}).x, INT16_MAX);
    EXPECT_EQ(project_parallel(Vertex{inf, -inf, 0}).x, INT16_MAX);
    EXPECT_EQ(project_parallel(Vertex{inf, -inf, 0}).y, INT16_MIN);
    EXPECT_EQ(project_parallel(Vertex{nan, 0, 0}).x, OFF_SCREEN);
    // A scale that is not a number spoils even the point that would land on the centre, since 0
    // times NaN is NaN.
    render_state.view.scale = nan;
    EXPECT_EQ(project_perspective(Vertex{0, 0, 0}).y, OFF_SCREEN);
}

struct VisibleCase {
    const char* name;
    uint8_t projection;
    Vertex observer;
    Vertex a, b, c;
    int visible;
};

// The sign of a triple product decides. For the first case the edges (0,1,0) and (1,0,0) give -1
// along z, times 8 from the observer to the face is -8: negative means visible. Swapping two
// corners or moving the observer behind turns the sign, and zero, as for collinear or edge-on
// faces, counts as hidden. The parallel view uses only the x and y of the edges, so its observer
// has no effect.
TEST_F(Render, FaceVisibilityFollowsTheWinding) {
    const VisibleCase cases[] = {
        {"towards the observer", 0, {0, 0, -8}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1},
        {"away from the observer", 0, {0, 0, -8}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
        {"observer behind it", 0, {0, 0, 8}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0},
        {"collinear corners", 0, {0, 0, -8}, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 0},
        {"edge-on", 0, {0, 0, -8}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {"parallel, counter-clockwise", 1, {5, 5, 50}, {0, 0, 3}, {0, 1, 7}, {1, 0, -2}, 1},
        {"parallel, clockwise", 1, {0, 0, -8}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},
    };
    for (const VisibleCase& c : cases) {
        render_state.view.projection = c.projection;
        render_state.view.observer = c.observer;
        HandBody t{c.a, c.b, c.c};
        EXPECT_EQ(face_visible(t.body, t.face), c.visible) << c.name;
    }
    // A fourth corner is never looked at.
    render_state.view.projection = 0;
    render_state.view.observer = Vertex{0, 0, -8};
    // The first three corners are collinear and give zero. Using the fourth in place of the third
    // would give a negative product and a visible face.
    HandBody quad{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, -3, 0}};
    EXPECT_EQ(face_visible(quad.body, quad.face), 0);
}

// The screen points are set directly, so neither projection nor the back-face test plays a part. A
// face with a single corner one pixel past the work area is dropped whole, not clipped.
TEST_F(Render, FacesTouchingTheEdgeAreDrawnFacesPastItAreNot) {
    HandBody t{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const WorkArea& wa = ui_state.work_area;
    t.points[0] = {600, 400};
    t.points[1] = {wa.right, 400};
    t.points[2] = {600, wa.bottom};
    draw_face(t.body, t.face, Outline);
    EXPECT_EQ(screen_get_pixel(wa.right, 400), 15);
    EXPECT_EQ(screen_get_pixel(600, wa.bottom), 15);
    screen_reset();
    t.points[1] = {static_cast<int16_t>(wa.right + 1), 400};
    for (int style : {FillFaceColor, FillBackground, Outline}) draw_face(t.body, t.face, style);
    // The copy is taken after the three draws and compared with a freshly reset screen, so no
    // difference means that none of them left a pixel. It then serves as the empty picture for the
    // bottom edge.
    const ScreenCopy blank = copy_screen();
    screen_reset();
    EXPECT_EQ(count_changed_pixels(blank), 0);
    t.points[1] = {wa.right, 400};
    t.points[2] = {600, static_cast<int16_t>(wa.bottom + 1)};
    draw_face(t.body, t.face, FillFaceColor);
    EXPECT_EQ(count_changed_pixels(blank), 0);
}

TEST_F(Render, FaceStylesUseTheirColours) {
    HandBody quad{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    quad.points[0] = {10, 10};
    quad.points[1] = {20, 10};
    quad.points[2] = {20, 20};
    quad.points[3] = {10, 20};
    quad.face.color = 9;
    draw_face(quad.body, quad.face, FillFaceColor);
    // The row covers columns 9 to 21: the border falls on columns 10 and 20, the fill on the nine
    // between, and the outer two stay empty.
    EXPECT_EQ(screen_row(15, 9, 21), ".49999999994.");
    ui_state.colors.background = 7;
    ui_state.colors.line = 1;
    draw_face(quad.body, quad.face, FillBackground);
    EXPECT_EQ(screen_row(15, 9, 21), ".17777777771.");
    // Without the reset the fill of the previous draw would still show inside the outline.
    screen_reset();
    draw_face(quad.body, quad.face, Outline);
    EXPECT_EQ(screen_row(10, 9, 21), ".11111111111.");
    EXPECT_EQ(screen_row(15, 9, 21), ".1.........1.");
    draw_face(quad.body, quad.face, 3);  // an unknown style draws nothing
    EXPECT_EQ(screen_row(15, 9, 21), ".1.........1.");
}
