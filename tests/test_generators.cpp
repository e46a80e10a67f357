// The five primitive generators: vertex and face order, winding, colours, the random
// colours of the sphere and the failure result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "scene/body_store.h"
#include "scene/generators.h"
#include "scene/random_draw.h"
#include "scene_fixture.h"

namespace {

struct Wide3 {
    long double x, y, z;
};

Wide3 difference(const Vertex& a, const Vertex& b) {
    return Wide3{static_cast<long double>(a.x) - b.x, static_cast<long double>(a.y) - b.y,
                 static_cast<long double>(a.z) - b.z};
}

Wide3 cross(const Wide3& a, const Wide3& b) {
    return Wide3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

long double dot(const Wide3& a, const Wide3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

long double length(const Wide3& a) { return std::sqrt(dot(a, a)); }

const Vertex& corner(const Body& body, int32_t f, int c) { return body.vertices[body.faces[f].corners[c]]; }

// A point inside the solid next to the first corner of face f: the winding is right
// when the normal of the first three corners points away from it.
using InsidePoint = std::function<Vertex(const Vertex& first_corner)>;

InsidePoint fixed_point(Vertex p) {
    return [p](const Vertex&) { return p; };
}

// For a torus, the point of the tube's centre circle nearest to the corner.
InsidePoint torus_circle(Vertex centre, float torus_radius) {
    return [centre, torus_radius](const Vertex& v) {
        const long double dx = static_cast<long double>(v.x) - centre.x;
        const long double dy = static_cast<long double>(v.y) - centre.y;
        const long double d = std::sqrt(dx * dx + dy * dy);
        return Vertex{static_cast<float>(centre.x + torus_radius * dx / d),
                      static_cast<float>(centre.y + torus_radius * dy / d), centre.z};
    };
}

// The faces whose first three corners give no normal or one that points inwards. The
// sign test works on the stored coordinates in extended precision, with no tolerance.
std::vector<int32_t> inward_faces(const Body& body, const InsidePoint& inside) {
    std::vector<int32_t> wrong;
    for (int32_t f = 0; f < body.face_count; ++f) {
        const Vertex& c0 = corner(body, f, 0);
        const Wide3 normal = cross(difference(corner(body, f, 1), c0), difference(corner(body, f, 2), c0));
        if (!(dot(normal, difference(c0, inside(c0))) > 0)) wrong.push_back(f);
    }
    return wrong;
}

// Every face has 3 or 4 corners inside the vertex array, and a triangle's fourth is 0.
std::vector<int32_t> malformed_faces(const Body& body) {
    std::vector<int32_t> wrong;
    for (int32_t f = 0; f < body.face_count; ++f) {
        const Face& face = body.faces[f];
        bool ok = face.corner_count == 3 || face.corner_count == 4;
        for (int c = 0; ok && c < face.corner_count; ++c) {
            ok = face.corners[c] >= 0 && face.corners[c] < body.vertex_count;
        }
        if (face.corner_count == 3 && face.corners[3] != 0) ok = false;
        if (!ok) wrong.push_back(f);
    }
    return wrong;
}

// The corners are copied one by one: the packed record gives them no alignment.
std::vector<int16_t> corners_of(const Body& body, int32_t f) {
    const Face& face = body.faces[f];
    std::vector<int16_t> corners;
    for (int c = 0; c < face.corner_count; ++c) corners.push_back(int16_t{face.corners[c]});
    return corners;
}

std::vector<int> colors_of(const Body& body) {
    std::vector<int> colors;
    for (int32_t f = 0; f < body.face_count; ++f) colors.push_back(body.faces[f].color);
    return colors;
}

float distance(const Vertex& a, const Vertex& b) { return static_cast<float>(length(difference(a, b))); }

// The three values random_draw() gives after the first skip draws of the sequence; the
// sequence is left where they start.
struct Draws {
    int first, second, third;
};

Draws draws_after(int skip) {
    const auto skip_draws = [skip] {
        random_reset();
        for (int i = 0; i < skip; ++i) random_draw();
    };
    skip_draws();
    const int first = random_draw();
    const int second = random_draw();
    const int third = random_draw();
    skip_draws();
    return Draws{first, second, third};
}

using Generators = SceneTest;

}  // namespace

// ---- Winding and shape of every face ------------------------------------------------------

TEST_F(Generators, EveryFaceOfEveryPrimitiveTurnsItsFrontOutwards) {
    struct Case {
        std::string name;
        std::function<Body()> make;
        InsidePoint inside;
    };
    const Vertex origin{0, 0, 0}, away{2.5f, -1.25f, 3};
    const std::vector<Case> cases = {
        {"cube 2 at (1, 2, 3)", [] { return make_cube(Vertex{1, 2, 3}, 2); }, fixed_point({1, 2, 3})},
        {"cube 0.3", [&] { return make_cube(away, 0.3f); }, fixed_point(away)},
        {"tetrahedron 1", [&] { return make_tetrahedron(origin, 1); }, fixed_point(origin)},
        {"tetrahedron 4", [&] { return make_tetrahedron(away, 4); }, fixed_point(away)},
        {"sphere 2 x 3", [&] { return make_sphere(origin, 1, 2, 3); }, fixed_point(origin)},
        {"sphere 15 x 16", [&] { return make_sphere(away, 2.5f, 15, 16); }, fixed_point(away)},
        {"sphere 7 x 5", [&] { return make_sphere(away, 0.5f, 7, 5); }, fixed_point(away)},
        {"sphere 72 x 74", [&] { return make_sphere(origin, 3, 72, 74); }, fixed_point(origin)},
        {"torus 4 x 6", [&] { return make_torus(origin, 3, 1, 4, 6); }, torus_circle(origin, 3)},
        {"torus 8 x 32", [&] { return make_torus(away, 2, 0.5f, 8, 32); }, torus_circle(away, 2)},
        {"torus 5 x 7", [&] { return make_torus(away, 1, 0.9f, 5, 7); }, torus_circle(away, 1)},
        {"torus 73 x 74", [&] { return make_torus(origin, 3, 1, 73, 74); }, torus_circle(origin, 3)},
        {"cylinder 3", [&] { return make_cylinder(origin, 1, 0.5f, 3); }, fixed_point(origin)},
        {"cylinder 16", [&] { return make_cylinder(away, 2, 3, 16); }, fixed_point(away)},
        {"cylinder 2166", [&] { return make_cylinder(origin, 1, 1, 2166); }, fixed_point(origin)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body body = c.make();
        ASSERT_GT(body.vertex_count, 0);
        EXPECT_EQ(malformed_faces(body), std::vector<int32_t>{});
        EXPECT_EQ(inward_faces(body, c.inside), std::vector<int32_t>{});
        body_free(body);
    }
    EXPECT_EQ(message_log.waits, 0);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(Generators, AFineSphereFarFromTheOriginLosesOnlyItsSouthRingToRounding) {
    // Ring 0 lies 0.001 radian above the south pole, a ring of radius 0.001 x radius.
    // Far from the origin, with many segments, neighbours on it round to the same
    // point, so faces of the first band have coinciding first two corners and no
    // normal. Every other face still turns outwards; the north pole's faces, whose
    // last two corners coincide, keep three distinct first corners.
    const Vertex centre{100, 100, 100};
    const int16_t n = 1805;
    Body body = make_sphere(centre, 1, 2, n);
    ASSERT_EQ(body.vertex_count, 3 * n);
    std::vector<int32_t> unexplained;
    for (int32_t f : inward_faces(body, fixed_point(centre))) {
        const Vertex &c0 = corner(body, f, 0), &c1 = corner(body, f, 1);
        const bool collapsed = f < n && c0.x == c1.x && c0.y == c1.y && c0.z == c1.z;
        if (!collapsed) unexplained.push_back(f);
    }
    EXPECT_EQ(unexplained, std::vector<int32_t>{});
    body_free(body);
}

// ---- Cube and tetrahedron -----------------------------------------------------------------

TEST_F(Generators, TheCubeIsCentredOnItsLocationWithFacesOnTheirSides) {
    Body cube = make_cube(Vertex{1, 2, 3}, 2);
    ASSERT_EQ(cube.vertex_count, 8);
    ASSERT_EQ(cube.face_count, 6);
    EXPECT_EQ(cube.vertices[0].x, 0);
    EXPECT_EQ(cube.vertices[0].y, 1);
    EXPECT_EQ(cube.vertices[0].z, 4);
    EXPECT_EQ(cube.vertices[6].x, 2);
    EXPECT_EQ(cube.vertices[6].y, 3);
    EXPECT_EQ(cube.vertices[6].z, 2);
    // Face f lies on the side given by its axis and the sign of its offset.
    struct Side {
        int axis;  // 0 x, 1 y, 2 z
        float at;
    };
    const Side sides[6] = {{2, 4}, {0, 2}, {2, 2}, {0, 0}, {1, 1}, {1, 3}};
    for (int32_t f = 0; f < 6; ++f) {
        EXPECT_EQ(cube.faces[f].corner_count, 4);
        for (int c = 0; c < 4; ++c) {
            const Vertex& v = corner(cube, f, c);
            const float coords[3] = {v.x, v.y, v.z};
            EXPECT_EQ(coords[sides[f].axis], sides[f].at) << "face " << f << ", corner " << c;
        }
    }
    EXPECT_EQ(colors_of(cube), (std::vector<int>{14, 12, 11, 10, 8, 9}));
    body_free(cube);
}

TEST_F(Generators, TheTetrahedronStandsOnItsBaseWithItsApexOnPlusZ) {
    const Vertex location{3, -2, 1};
    const float size = 4;
    Body tetra = make_tetrahedron(location, size);
    ASSERT_EQ(tetra.vertex_count, 4);
    ASSERT_EQ(tetra.face_count, 4);
    // Every vertex lies 1.0607 x size / 2 from the location, and so does the apex above it.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(distance(tetra.vertices[i], location), 1.0607f * size / 2, 2e-4f);
    EXPECT_EQ(tetra.vertices[3].x, location.x);
    EXPECT_EQ(tetra.vertices[3].y, location.y);
    EXPECT_GT(tetra.vertices[3].z, location.z);
    // The base is face 3 and the three others meet at the apex.
    EXPECT_EQ(corners_of(tetra, 3), (std::vector<int16_t>{0, 1, 2}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(corner(tetra, 3, c).z, tetra.vertices[0].z);
    for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(corners_of(tetra, f)[2], 3);
    EXPECT_NEAR(tetra.vertices[1].x - location.x, 0.866f * size / 2, 1e-6f);
    EXPECT_EQ(colors_of(tetra), (std::vector<int>{14, 12, 11, 10}));
    body_free(tetra);
}

// ---- Sphere -------------------------------------------------------------------------------

TEST_F(Generators, TheSphereRunsFromJustAboveTheSouthPoleToTheNorthPole) {
    const Vertex centre{1, -2, 0.5f};
    const float radius = 2;
    Body sphere = make_sphere(centre, radius, 15, 16);
    ASSERT_EQ(sphere.vertex_count, 256);
    ASSERT_EQ(sphere.face_count, 240);
    EXPECT_FLOAT_EQ(sphere.vertices[0].z, centre.z - radius * static_cast<float>(std::cos(0.001)));
    // Ring 15 is one point, the north pole, up to rounding.
    const Vertex north{centre.x, centre.y, centre.z + radius};
    for (int k = 0; k < 16; ++k) EXPECT_LT(distance(sphere.vertices[15 * 16 + k], north), 1e-6f);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(distance(sphere.vertices[i], centre), radius, 1e-6f);
    // The rings climb, and each ring starts on the +x side of the axis.
    for (int j = 1; j < 15; ++j) {
        EXPECT_GT(sphere.vertices[j * 16].z, sphere.vertices[(j - 1) * 16].z);
        EXPECT_FLOAT_EQ(sphere.vertices[j * 16].y, centre.y);
        EXPECT_GT(sphere.vertices[j * 16].x, centre.x);
    }
    EXPECT_EQ(corners_of(sphere, 0), (std::vector<int16_t>{0, 1, 17, 16}));
    EXPECT_EQ(corners_of(sphere, 15), (std::vector<int16_t>{15, 0, 16, 31}));
    EXPECT_EQ(corners_of(sphere, 239), (std::vector<int16_t>{239, 224, 240, 255}));
    body_free(sphere);
}

TEST_F(Generators, TheSphereTakesItsTwoColoursFromTheFirstTwoDraws) {
    // The colour at ring j, segment k: a checkerboard of a and a XOR b for an even
    // number of segments, stripes along the meridians for an odd one.
    struct Case {
        int skip;
        int16_t bands, segments;
    };
    for (const Case& c : {Case{0, 15, 16}, Case{3, 4, 7}, Case{7, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << "after " << c.skip << " draws, " << c.segments << " segments");
        const Draws d = draws_after(c.skip);
        const int a = d.first % 16, b = d.second % 16;
        ASSERT_NE(b, 0) << "pick a seed whose second colour differs";
        Body sphere = make_sphere(Vertex{0, 0, 0}, 1, c.bands, c.segments);
        EXPECT_EQ(random_draw(), d.third);
        const int n = c.segments;
        for (int32_t f = 0; f < sphere.face_count; ++f) {
            const int j = f / n, k = f % n;
            const bool flipped = n % 2 == 0 ? (j + k) % 2 == 1 : k % 2 == 1;
            EXPECT_EQ(sphere.faces[f].color, flipped ? (a ^ b) : a) << "face " << f;
        }
        body_free(sphere);
    }
}

TEST_F(Generators, TheSequenceIsTheSameOnEveryPlatformAndStartsAgainWithTheProgram) {
    // Worked by hand from state 1, state = state x 22695477 + 1 mod 2^32, bits 16..30.
    const std::vector<int> first = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948, 31126};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "at start" : "after reset_program_state");
        std::vector<int> drawn;
        for (size_t i = 0; i < first.size(); ++i) drawn.push_back(random_draw());
        EXPECT_EQ(drawn, first);
        int last = 0;
        for (int i = 10; i < 1000; ++i) {
            last = random_draw();
            ASSERT_GE(last, 0);
            ASSERT_LE(last, RANDOM_DRAW_MAX);
        }
        EXPECT_EQ(last, 2873) << "the 1000th draw";
        start(HEAP_DEFAULT_BUDGET);
    }
}

TEST_F(Generators, TheFirstSixSpheresOfARunGetTheirColoursInOrder) {
    // (a, b) of each sphere: its first face is a, its second a XOR b.
    const int expected[6][2] = {{10, 2}, {6, 2}, {8, 13}, {11, 15}, {4, 6}, {12, 14}};
    for (const auto& colors : expected) {
        Body sphere = make_sphere(Vertex{0, 0, 0}, 1, 15, 16);
        ASSERT_EQ(sphere.face_count, 240);
        EXPECT_EQ(sphere.faces[0].color, colors[0]);
        EXPECT_EQ(sphere.faces[1].color, colors[0] ^ colors[1]);
        body_free(sphere);
    }
    // A seventh that cannot be made still takes its (3, 15), so the eighth is (12, 0).
    make_sphere(Vertex{0, 0, 0}, 1, 73, 74);
    expect_one_message(too_large_picture);
    Body sphere = make_sphere(Vertex{0, 0, 0}, 1, 15, 16);
    EXPECT_EQ(sphere.faces[0].color, 12);
    EXPECT_EQ(sphere.faces[1].color, 12);
    body_free(sphere);
}

// ---- Torus and cylinder ---------------------------------------------------------------------

TEST_F(Generators, TheTorusClosesItsTubeOntoTheFirstRing) {
    const Vertex centre{0.5f, 1, -1};
    const float big_r = 3, small_r = 1;
    Body torus = make_torus(centre, big_r, small_r, 8, 32);
    ASSERT_EQ(torus.vertex_count, 256);
    ASSERT_EQ(torus.face_count, 256);
    const InsidePoint circle = torus_circle(centre, big_r);
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(distance(torus.vertices[i], circle(torus.vertices[i])), small_r, 1e-6f) << "vertex " << i;
    }
    // Ring 0 runs round the outside of the tube in the plane of its centre circle.
    EXPECT_FLOAT_EQ(torus.vertices[0].x, centre.x + big_r + small_r);
    EXPECT_EQ(torus.vertices[0].z, centre.z);
    EXPECT_EQ(corners_of(torus, 0), (std::vector<int16_t>{0, 1, 33, 32}));
    EXPECT_EQ(corners_of(torus, 255), (std::vector<int16_t>{255, 224, 0, 31}));
    body_free(torus);
}

TEST_F(Generators, TheTorusAlternatesFifteenAndTwelve) {
    // A checkerboard for an even number of torus segments, stripes for an odd one.
    for (int16_t n : {32, 7}) {
        SCOPED_TRACE(testing::Message() << n << " torus segments");
        Body torus = make_torus(Vertex{0, 0, 0}, 2, 1, 5, n);
        for (int32_t f = 0; f < torus.face_count; ++f) {
            const int p = f / n, q = f % n;
            const bool flipped = n % 2 == 0 ? (p + q) % 2 == 1 : q % 2 == 1;
            EXPECT_EQ(torus.faces[f].color, flipped ? 12 : 15) << "face " << f;
        }
        body_free(torus);
    }
}

TEST_F(Generators, TheCylinderHasSidesThenBottomThenTop) {
    const Vertex centre{1, 2, 3};
    const float half_height = 1.5f;
    Body cyl = make_cylinder(centre, 2, half_height, 16);
    ASSERT_EQ(cyl.vertex_count, 34);
    ASSERT_EQ(cyl.face_count, 48);
    EXPECT_EQ(corners_of(cyl, 15), (std::vector<int16_t>{15, 0, 16, 31}));
    EXPECT_EQ(corners_of(cyl, 16), (std::vector<int16_t>{1, 0, 32}));
    EXPECT_EQ(corners_of(cyl, 31), (std::vector<int16_t>{0, 15, 32}));
    EXPECT_EQ(corners_of(cyl, 47), (std::vector<int16_t>{31, 16, 33}));
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(cyl.vertices[k].z, centre.z - half_height);
        EXPECT_EQ(cyl.vertices[16 + k].z, centre.z + half_height);
        EXPECT_EQ(cyl.vertices[16 + k].x, cyl.vertices[k].x);
        EXPECT_EQ(cyl.vertices[16 + k].y, cyl.vertices[k].y);
    }
    EXPECT_EQ(cyl.vertices[0].x, centre.x + 2);
    EXPECT_EQ(cyl.vertices[32].x, centre.x);
    EXPECT_EQ(cyl.vertices[32].z, centre.z - half_height);
    EXPECT_EQ(cyl.vertices[33].y, centre.y);
    EXPECT_EQ(cyl.vertices[33].z, centre.z + half_height);
    // Each group of sixteen starts again at 11.
    std::vector<int> group;
    for (int k = 0; k < 16; ++k) group.push_back(k % 2 == 0 ? 11 : 10);
    std::vector<int> all = group;
    all.insert(all.end(), group.begin(), group.end());
    all.insert(all.end(), group.begin(), group.end());
    EXPECT_EQ(colors_of(cyl), all);
    body_free(cyl);
    // An odd count shows the restart: face 3 of three sides is 11 again.
    Body three = make_cylinder(centre, 1, 1, 3);
    EXPECT_EQ(colors_of(three), (std::vector<int>{11, 10, 11, 11, 10, 11, 11, 10, 11}));
    body_free(three);
}

TEST_F(Generators, AnglesUseTheFloatNearestToPi) {
    // A quarter and a half turn of a cylinder at the origin miss the axes by the
    // error of the 32-bit pi: cos(1.5707964f) and sin(3.1415927f).
    Body cyl = make_cylinder(Vertex{0, 0, 0}, 1, 1, 4);
    EXPECT_FLOAT_EQ(cyl.vertices[1].x, -4.371139e-8f);
    EXPECT_FLOAT_EQ(cyl.vertices[2].y, -8.742278e-8f);
    EXPECT_EQ(cyl.vertices[0].x, 1.0f);
    EXPECT_EQ(cyl.vertices[0].y, 0.0f);
    body_free(cyl);
}

// ---- Failure --------------------------------------------------------------------------------

TEST_F(Generators, ABodyTooLargeForItsArraysComesBackEmpty) {
    struct Case {
        std::string name;
        std::function<Body()> make;
    };
    const Vertex o{0, 0, 0};
    const std::vector<Case> cases = {
        {"sphere 73 x 74", [&] { return make_sphere(o, 1, 73, 74); }},
        {"sphere 2 x 32767", [&] { return make_sphere(o, 1, 2, 32767); }},
        {"sphere 32767 x 32767", [&] { return make_sphere(o, 1, 32767, 32767); }},
        {"sphere 32766 x 2", [&] { return make_sphere(o, 1, 32766, 2); }},
        {"torus 74 x 74", [&] { return make_torus(o, 2, 1, 74, 74); }},
        {"torus 32767 x 32767", [&] { return make_torus(o, 2, 1, 32767, 32767); }},
        {"torus 256 x 256", [&] { return make_torus(o, 2, 1, 256, 256); }},
        {"cylinder 2167", [&] { return make_cylinder(o, 1, 1, 2167); }},
        {"cylinder 32767", [&] { return make_cylinder(o, 1, 1, 32767); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        message_log = MessageLog{};
        Body body = c.make();
        EXPECT_EQ(body.vertex_count, 0);
        EXPECT_EQ(body.face_count, 0);
        expect_one_message(too_large_picture);
        EXPECT_EQ(heap_live_blocks(), 0u);
    }
}

TEST_F(Generators, TheSphereDrawsItsColoursEvenWhenItCannotBeMade) {
    // Too large, and (with a heap one byte short of the vertices) out of memory.
    const Draws d = draws_after(5);
    make_sphere(Vertex{0, 0, 0}, 1, 73, 74);
    EXPECT_EQ(random_draw(), d.third);
    expect_one_message(too_large_picture);

    start(72 * 74 * 12 + 74 * 12 - 1);
    const Draws again = draws_after(6);
    Body body = make_sphere(Vertex{0, 0, 0}, 1, 72, 74);
    EXPECT_EQ(random_draw(), again.third);
    EXPECT_EQ(body.vertex_count, 0);
    EXPECT_EQ(body.face_count, 0);
    expect_one_message(no_memory_picture);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(Generators, ASegmentCountBelowOneIsABrokenInvariant) {
    // Two negative counts would otherwise multiply to a body the generator cannot fill.
    const Vertex o{0, 0, 0};
    const Draws d = draws_after(9);
    EXPECT_THROW(make_sphere(o, 1, -5, -3), std::logic_error);
    EXPECT_EQ(random_draw(), d.third);
    EXPECT_THROW(make_sphere(o, 1, 15, 0), std::logic_error);
    EXPECT_THROW(make_torus(o, 2, 1, -8, -32), std::logic_error);
    EXPECT_THROW(make_cylinder(o, 1, 1, 0), std::logic_error);
    EXPECT_EQ(message_log.waits, 0);
    EXPECT_EQ(heap_live_blocks(), 0u);
}
