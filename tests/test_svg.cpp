// Vector pictures: the display list, the screen and scene documents, and the plotter's
// hidden-line removal on scenes whose visible edges are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "gfx/gfx.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "render/face.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/generators.h"
#include "svg/display_list.h"
#include "svg/hidden_lines.h"
#include "svg/plot_order.h"
#include "svg/plot_svg.h"
#include "svg/scene_svg.h"
#include "svg/screen_svg.h"
#include "svg/svg_elements.h"
#include "test_support.h"
#include "ui/frame.h"
#include "ui/popup.h"
#include "ui/ui_state.h"

namespace {

class Svg : public ::testing::Test {
protected:
    void SetUp() override {
        reset_program_state();
        init_color_scheme();
        view_defaults();
        ui_state.work_area = WorkArea{4, 635, 36, 458};
    }
    void add(const Body& body) { ASSERT_TRUE(body_table_append(body)); }
    void render(RenderMode mode) {
        render_state.view.mode = mode;
        scene_changed();
        render_scene();
    }
};

std::vector<DrawKind> kinds() {
    std::vector<DrawKind> k;
    for (const DrawOp& op : display_list()) k.push_back(op.kind);
    return k;
}

}  // namespace

TEST_F(Svg, TheListIsThePictureNowNotAllEverDrawn) {
    gfx_bar(0, 0, 639, 479, 1);
    EXPECT_EQ(kinds(), std::vector<DrawKind>{DrawKind::Bar});
    gfx_line(10, 10, 50, 20, 15);
    gfx_text_style(FONT_BITMAP, 14);
    gfx_text(20, 30, "Hello");
    gfx_bar(5, 5, 100, 100, 2);  // covers the line and the text
    EXPECT_EQ(kinds(), (std::vector<DrawKind>{DrawKind::Bar, DrawKind::Bar}));
    // An XOR line drawn twice leaves nothing, as on the screen.
    gfx_set_write_mode(WRITE_XOR);
    gfx_line(200, 200, 300, 250, 15);
    gfx_line(200, 200, 300, 250, 15);
    gfx_set_write_mode(WRITE_COPY);
    EXPECT_EQ(display_list().size(), 2u);
    // A text written again in another colour replaces the first.
    gfx_text(300, 300, "x= 1.0");
    gfx_text_style(FONT_BITMAP, 1);
    gfx_text(300, 300, "x= 1.0");
    EXPECT_EQ(display_list().size(), 3u);
    screen_clear();
    EXPECT_TRUE(display_list().empty());
}

TEST_F(Svg, APopupPutBackTakesAwayWhatWasDrawnOverItAndKeepsWhatWasUnder) {
    gfx_bar(0, 0, 639, 479, 0);
    gfx_line(100, 100, 300, 120, 15);  // under the popup
    const size_t before = display_list().size();
    popup_open(80, 80, 400, 200, "Title", BOX_TITLED);
    gfx_bar(90, 90, 390, 190, 7);  // a bar inside the popup must not take the line away
    ASSERT_GT(display_list().size(), before);
    EXPECT_EQ(display_list()[1].kind, DrawKind::Line);
    popup_close();
    EXPECT_EQ(display_list().size(), before);
    EXPECT_EQ(display_list().back().kind, DrawKind::Line);
}

TEST_F(Svg, TheListStaysBoundedAndStillShowsThePicture) {
    for (int i = 0; i < static_cast<int>(MAX_DISPLAY_OPS) + 100; ++i) {
        gfx_line(static_cast<int16_t>(i % 640), 0, static_cast<int16_t>((i * 7) % 640), 479, static_cast<int16_t>(i % 16));
    }
    EXPECT_LE(display_list().size(), MAX_DISPLAY_OPS);
    ScreenSvgCounts counts{};
    screen_svg(&counts);
    EXPECT_EQ(counts.pixels, 0u);  // the screen is accounted for by the list, its image included
}

TEST_F(Svg, ARenderedFrameIsOneOpAndTheScreenDocumentAccountsForEveryPixel) {
    add(make_sphere({0, 0, 0}, 3, 8, 12));
    gfx_bar(0, 0, 639, 479, 0);
    for (RenderMode mode : {RenderMode::Color, RenderMode::WireFrame, RenderMode::ColorConvex,
                            RenderMode::WireFrameConvex, RenderMode::DotLinesConvex, RenderMode::AllLinesVisible}) {
        render(mode);
        const std::vector<DrawKind> k = kinds();
        EXPECT_EQ(std::count(k.begin(), k.end(), DrawKind::Frame), 1) << static_cast<int>(mode);
        // The faces drawn again from the scene give the fast pipeline's pixels exactly.
        ScreenSvgCounts counts{};
        const std::string svg = screen_svg(&counts);
        EXPECT_EQ(counts.pixels, 0u) << static_cast<int>(mode);
        EXPECT_EQ(svg.find("id=\"pixels\""), std::string::npos);
        EXPECT_GT(counts.operations, 30u);
    }
}

TEST_F(Svg, WhatSvgCannotDrawComesAsPixelRuns) {
    gfx_bar(0, 0, 639, 479, 3);
    gfx_set_write_mode(WRITE_XOR);
    gfx_line(10, 10, 200, 60, 15);  // XOR over cyan gives a colour only the pixels know
    gfx_set_write_mode(WRITE_COPY);
    ScreenSvgCounts counts{};
    const std::string svg = screen_svg(&counts);
    EXPECT_EQ(counts.pixels, 191u);  // one pixel per column of the line
    EXPECT_NE(svg.find("id=\"pixels\""), std::string::npos);
    EXPECT_NE(svg.find(svg_color(3 ^ 15)), std::string::npos);
}

// ---- The scene document -----------------------------------------------------------------

namespace {

struct ScenePolygon {
    int body;
    std::vector<int16_t> points;
    int fill;  // -1: none
    int stroke;
    bool dashed;
};

int color_index(const std::string& hex) {
    for (int c = 0; c < 16; ++c) if (svg_color(c) == hex) return c;
    return -2;
}

std::vector<ScenePolygon> scene_polygons(const std::string& svg) {
    std::vector<ScenePolygon> out;
    int body = 0;
    const std::regex token(R"re(<g class="body" data-body="(\d+)">|<polygon points="([^"]*)" fill="([^"]*)" stroke="([^"]*)"([^/]*)/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            body = std::stoi(m[1]);
            continue;
        }
        ScenePolygon p{body, {}, m[3] == "none" ? -1 : color_index(m[3]), color_index(m[4]),
                       m[5].str().find("dasharray") != std::string::npos};
        const std::string pts = m[2];
        const std::regex number(R"(-?[0-9.]+)");
        for (auto n = std::sregex_iterator(pts.begin(), pts.end(), number); n != std::sregex_iterator(); ++n)
            p.points.push_back(static_cast<int16_t>(std::lround(std::stod(n->str()) - 0.5)));
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST_F(Svg, TheSceneDocumentHoldsEachBodysFacesInTheModesOrder) {
    add(make_sphere({-1, 0, 2}, 2.5f, 6, 10));
    add(make_torus({1, 0, 0}, 2.5f, 0.8f, 6, 12));
    for (RenderMode mode : {RenderMode::Color, RenderMode::WireFrame, RenderMode::ColorConvex,
                            RenderMode::DotLinesConvex}) {
        render(mode);
        const WorkArea& wa = ui_state.work_area;
        const ScreenCopy rendered = copy_screen();
        const std::string svg = scene_svg();
        ASSERT_NE(svg.find("viewBox=\"4 36 632 423\""), std::string::npos);
        const std::vector<ScenePolygon> polygons = scene_polygons(svg);
        ASSERT_GT(polygons.size(), 20u);
        // The polygons drawn in the document's order on a cleared work area give the
        // render's picture: the faces and their order are the mode's.
        gfx_bar(wa.left, wa.top, wa.right, wa.bottom, ui_state.colors.background);
        int dashed = 0;
        for (const ScenePolygon& p : polygons) {
            const int16_t n = static_cast<int16_t>(p.points.size() / 2);
            EXPECT_TRUE(p.body == 1 || p.body == 2);
            dashed += p.dashed;
            if (p.fill >= 0) {
                gfx_fill_poly(n, p.points.data(), static_cast<int16_t>(p.stroke), static_cast<int16_t>(p.fill));
            } else {
                std::vector<int16_t> closed = p.points;
                closed.push_back(p.points[0]);
                closed.push_back(p.points[1]);
                gfx_set_line_style(p.dashed ? LINE_USER_PATTERN : LINE_SOLID, 0x7070, 0, 7);
                gfx_draw_poly(static_cast<int16_t>(n + 1), closed.data(), static_cast<int16_t>(p.stroke));
                gfx_set_line_style(LINE_SOLID, 0, 0, 15);
            }
        }
        // Everything but the render time in the work area's lower right corner.
        int off = 0;
        for (int y = wa.top; y <= wa.bottom; ++y)
            for (int x = wa.left; x <= wa.right; ++x)
                off += (y < wa.bottom - 30 || x < wa.right - 120) &&
                       rendered.pixels[static_cast<size_t>(y) * SCREEN_WIDTH + x] != screen_get_pixel(x, y);
        EXPECT_EQ(off, 0) << static_cast<int>(mode);
        EXPECT_EQ(dashed > 0, mode == RenderMode::DotLinesConvex);
    }
}

// ---- Plotter lines --------------------------------------------------------------------

namespace {

double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Segments a and b lie on one line and share more than a point (with touching, a point
// is enough).
bool overlap(const PlotSegment& a, const PlotSegment& b, bool touching = false) {
    const double dx = a.x2 - a.x1, dy = a.y2 - a.y1, len = std::hypot(dx, dy);
    if (std::abs(cross2(dx, dy, b.x1 - a.x1, b.y1 - a.y1)) / len > 1e-6) return false;
    if (std::abs(cross2(dx, dy, b.x2 - a.x1, b.y2 - a.y1)) / len > 1e-6) return false;
    const double s1 = ((b.x1 - a.x1) * dx + (b.y1 - a.y1) * dy) / len, s2 = ((b.x2 - a.x1) * dx + (b.y2 - a.y1) * dy) / len;
    const double slack = touching ? -1e-6 : 1e-6;
    return std::max(s1, s2) > slack && std::min(s1, s2) < len - slack;
}

bool near_segment(const PlotSegment& a, const PlotSegment& b) {
    const auto close = [](double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2) <= 0.01; };
    return (close(a.x1, a.y1, b.x1, b.y1) && close(a.x2, a.y2, b.x2, b.y2)) ||
           (close(a.x1, a.y1, b.x2, b.y2) && close(a.x2, a.y2, b.x1, b.y1));
}

void expect_same_segments(std::vector<PlotSegment> got, const std::vector<PlotSegment>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const PlotSegment& w : want) {
        const auto it = std::find_if(got.begin(), got.end(), [&](const PlotSegment& g) { return near_segment(g, w); });
        ASSERT_NE(it, got.end()) << w.x1 << "," << w.y1 << " - " << w.x2 << "," << w.y2;
        got.erase(it);
    }
}

// No stretch is drawn twice, and pieces of one pen that continue one another on a line
// are one segment.
void expect_each_stroke_once(const std::vector<PlotSegment>& segs) {
    for (size_t i = 0; i < segs.size(); ++i)
        for (size_t j = i + 1; j < segs.size(); ++j)
            EXPECT_FALSE(overlap(segs[i], segs[j], segs[i].color == segs[j].color)) << i << " " << j;
}

// The edges of a body's face that turns to the observer, as screen points.
std::vector<ScreenPoint> front_square(const Body& body) {
    for (int16_t k = 0; k < body.face_count; ++k) {
        const Face& f = body.faces[k];
        const ScreenPoint a = body.screen_points[f.corners[0]], b = body.screen_points[f.corners[1]],
                          c = body.screen_points[f.corners[2]];
        if (cross2(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y) != 0 && face_visible(body, f)) {
            return {a, b, c, body.screen_points[f.corners[3]]};
        }
    }
    return {};
}

}  // namespace

TEST_F(Svg, ACubeFaceOnShowsItsFrontSquare) {
    add(make_cube({0, 0, 0}, 2));
    render(RenderMode::WireFrame);
    const std::vector<ScreenPoint> sq = front_square(scene_state.table.bodies[0]);
    ASSERT_EQ(sq.size(), 4u);
    std::vector<PlotSegment> want;
    for (int i = 0; i < 4; ++i) want.push_back({double(sq[i].x), double(sq[i].y), double(sq[(i + 1) % 4].x), double(sq[(i + 1) % 4].y), 15});
    const HiddenLines lines = remove_hidden_lines(plot_faces(false), false);
    expect_same_segments(lines.visible, want);
    EXPECT_TRUE(lines.hidden.empty());
}

TEST_F(Svg, TheNearCubeHidesPartOfTheFarOne) {
    render_state.view.projection = 1;  // parallel: the sides are seen edge on
    add(make_cube({0, 0, 0}, 2));
    add(make_cube({1, 1, 4}, 2));
    render(RenderMode::WireFrame);
    const std::vector<ScreenPoint> near = front_square(scene_state.table.bodies[0]);
    const std::vector<ScreenPoint> far = front_square(scene_state.table.bodies[1]);
    ASSERT_EQ(near.size(), 4u);
    ASSERT_EQ(far.size(), 4u);
    // Axis-parallel squares: the far square's edges outside the near one's interior.
    const auto [nx0, nx1] = std::minmax({near[0].x, near[1].x, near[2].x, near[3].x});
    const auto [ny0, ny1] = std::minmax({near[0].y, near[1].y, near[2].y, near[3].y});
    const auto [fx0, fx1] = std::minmax({far[0].x, far[1].x, far[2].x, far[3].x});
    const auto [fy0, fy1] = std::minmax({far[0].y, far[1].y, far[2].y, far[3].y});
    ASSERT_TRUE(fx0 > nx0 && fx0 < nx1 && fy0 > ny0 && fy0 < ny1 && fx1 > nx1 && fy1 > ny1);
    const double X0 = nx0, X1 = nx1, Y0 = ny0, Y1 = ny1;
    std::vector<PlotSegment> want = {
        {X0, Y0, X1, Y0, 15}, {X1, Y0, X1, Y1, 15}, {X1, Y1, X0, Y1, 15}, {X0, Y1, X0, Y0, 15},  // the near square
        {double(nx1), double(fy0), double(fx1), double(fy0), 15},   // far top, right of the near square
        {double(fx1), double(fy0), double(fx1), double(fy1), 15},   // far right
        {double(fx1), double(fy1), double(fx0), double(fy1), 15},   // far bottom
        {double(fx0), double(fy1), double(fx0), double(ny1), 15},   // far left, below the near square
    };
    const HiddenLines shown = remove_hidden_lines(plot_faces(false), false);
    expect_same_segments(shown.visible, want);
    EXPECT_TRUE(shown.hidden.empty());
    const HiddenLines all = remove_hidden_lines(plot_faces(false), true);
    expect_same_segments(all.visible, want);
    // Hidden: the far square's corner inside the near one.
    std::vector<PlotSegment> hidden = {{double(fx0), double(fy0), double(nx1), double(fy0), 15},
                                       {double(fx0), double(fy0), double(fx0), double(ny1), 15}};
    expect_same_segments(all.hidden, hidden);
}

TEST_F(Svg, ASphereBeforeATorusDrawsEachVisibleStrokeOnceOnItsPixels) {
    add(make_torus({0, 0, 3}, 3.0f, 1.0f, 8, 16));
    add(make_sphere({0.5f, 0.5f, -1}, 1.6f, 8, 12));
    render(RenderMode::WireFrame);
    const HiddenLines lines = remove_hidden_lines(plot_faces(false), false);
    ASSERT_GT(lines.visible.size(), 100u);
    EXPECT_TRUE(lines.hidden.empty());
    expect_each_stroke_once(lines.visible);
    // Each midpoint, rasterised as the screen's lines are (the pixel on the line at
    // the nearest column, or row for a steep line), is a pixel the WireFrame picture drew
    // as an edge; a point half way between two pixels may take either.
    int off = 0;
    for (const PlotSegment& s : lines.visible) {
        const bool x_major = std::abs(s.x2 - s.x1) >= std::abs(s.y2 - s.y1);
        const double major = x_major ? 0.5 * (s.x1 + s.x2) : 0.5 * (s.y1 + s.y2);
        bool on = false;
        for (const double at : {std::floor(major + 0.5), std::ceil(major - 0.5)}) {
            const double minor = x_major ? s.y1 + (at - s.x1) * (s.y2 - s.y1) / (s.x2 - s.x1)
                                         : s.x1 + (at - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1);
            for (const double m : {std::floor(minor + 0.5 + 1e-9), std::ceil(minor - 0.5 - 1e-9)}) {
                const int x = static_cast<int>(x_major ? at : m), y = static_cast<int>(x_major ? m : at);
                on |= screen_get_pixel(x, y) == ui_state.colors.line;
            }
        }
        off += !on;
    }
    EXPECT_EQ(off, 0);
    const HiddenLines with_hidden = remove_hidden_lines(plot_faces(false), true);
    EXPECT_EQ(with_hidden.visible.size(), lines.visible.size());
    EXPECT_GT(with_hidden.hidden.size(), 100u);
    // No hidden stroke runs along a visible one.
    for (const PlotSegment& h : with_hidden.hidden)
        for (const PlotSegment& v : with_hidden.visible) ASSERT_FALSE(overlap(h, v));
}

TEST_F(Svg, PlotterPathsAreOrderedAndLayeredByPen) {
    add(make_torus({0, 0, 3}, 3.0f, 1.0f, 8, 16));
    add(make_sphere({0.5f, 0.5f, -1}, 1.6f, 8, 12));
    render(RenderMode::Color);
    PlotReport report{};
    const std::string svg = plot_svg(PlotOptions{true, true}, report);
    EXPECT_LT(report.travel_ordered, report.travel_unordered);
    size_t paths = 0;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
    EXPECT_EQ(paths, report.paths);
    EXPECT_NE(svg.find("id=\"hidden\""), std::string::npos);
    // One layer per face colour that shows; the sphere brings two.
    size_t pens = 0;
    for (size_t at = svg.find("id=\"pen-"); at != std::string::npos; at = svg.find("id=\"pen-", at + 1)) ++pens;
    EXPECT_GE(pens, 2u);
    const std::string plain = plot_svg(PlotOptions{}, report);
    EXPECT_EQ(plain.find("id=\"hidden\""), std::string::npos);
    EXPECT_NE(plain.find("id=\"visible\""), std::string::npos);
}
