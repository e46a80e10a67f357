// The body store and the transforms: allocation limits and messages, the table's
// discipline, and the rotations, scaling and translation of the scene.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "app/program_state.h"
#include "platform/heap.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "scene/generators.h"
#include "scene/transform.h"
#include "scene_fixture.h"

namespace {

// A body whose arrays come from body_alloc, told apart by the x of its vertex 0.
Body tagged_body(float tag) {
    // The braces start the body with null pointers and zero counts. The returned Body carries the
    // addresses of its heap arrays, so whoever receives it, the table or the test, has to see that
    // they are released once.
    Body body{};
    EXPECT_EQ(body_alloc(body, 1, 1), BODY_ALLOC_OK);
    body_set_counts(body, 1, 1);
    body.vertices[0].x = tag;
    return body;
}

}  // namespace

// ---- body_alloc ------------------------------------------------------------------------

TEST_F(SceneTest, BodyAllocAcceptsTheLargestBodyWithZeroFilledArraysOfTheRightSizes) {
    Body body{};
    // Odd counts put in beforehand, so that a body_alloc which wrote the counts itself would be
    // noticed at the end.
    body.vertex_count = 77;
    body.face_count = 88;
    ASSERT_EQ(body_alloc(body, 5416, 6500), BODY_ALLOC_OK);
    EXPECT_EQ(message_log.waits, 0);
    // One block for each array. The sizes are written as plain numbers to pin the element sizes
    // too: 5416 * 12 is 64992 and 6500 * 10 is 65000, both just under 65536.
    EXPECT_EQ(heap_live_blocks(), 3u);
    EXPECT_EQ(heap_block_size(body.vertices), 5416u * 12u);
    EXPECT_EQ(heap_block_size(body.faces), 6500u * 10u);
    EXPECT_EQ(heap_block_size(body.screen_points), 5416u * 4u);
    // The last elements are read, because a fill that stopped short would show there first.
    EXPECT_EQ(body.vertices[5415].z, 0.0f);
    EXPECT_EQ(body.faces[6499].color, 0);
    // The counts are the caller's business.
    EXPECT_EQ(body.vertex_count, 77);
    EXPECT_EQ(body.face_count, 88);
}

TEST_F(SceneTest, BodyAllocRefusesCountsOutsideItsLimits) {
    struct Case {
        int32_t vertices, faces;
        int16_t result;
    };
    // The counts are int32_t, so even 32767 * 32767 = 1073676289 reaches body_alloc whole; it is
    // the multiplication by the element size that would no longer fit in 32 bits.
    const Case cases[] = {
        {5417, 1, BODY_ALLOC_TOO_LARGE},
        {1, 6501, BODY_ALLOC_TOO_LARGE},
        {5417, 6501, BODY_ALLOC_TOO_LARGE},
        {32767 * 32767, 32767 * 32767, BODY_ALLOC_TOO_LARGE},
        // In 32 bits these products would wrap to 8 and 4 bytes.
        {357913942, 1, BODY_ALLOC_TOO_LARGE},
        {1, 429496730, BODY_ALLOC_TOO_LARGE},
        {INT32_MAX, 1, BODY_ALLOC_TOO_LARGE},
        // Zero and negative counts pass the size test and fail as allocations.
        {0, 1, BODY_ALLOC_NO_MEMORY},
        {-1, 1, BODY_ALLOC_NO_MEMORY},
        {INT32_MIN, 1, BODY_ALLOC_NO_MEMORY},
        {1, 0, BODY_ALLOC_NO_MEMORY},
        {5416, -6500, BODY_ALLOC_NO_MEMORY},
        // The size test comes first.
        {-1, 6501, BODY_ALLOC_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.faces << " faces");
        // A fresh log for each case, so that a message from the case before cannot count for this
        // one.
        message_log = MessageLog{};
        Body body{};
        body.vertex_count = 77;
        body.face_count = 88;
        EXPECT_EQ(body_alloc(body, c.vertices, c.faces), c.result);
        expect_one_message(c.result == BODY_ALLOC_TOO_LARGE ? too_large_picture : no_memory_picture);
        // A refusal has to leave no trace: no block held, the full budget free, null pointers, and
        // the caller's counts as they were.
        EXPECT_EQ(heap_live_blocks(), 0u);
        EXPECT_EQ(heap_free_bytes(), HEAP_DEFAULT_BUDGET);
        EXPECT_EQ(body.vertices, nullptr);
        EXPECT_EQ(body.faces, nullptr);
        EXPECT_EQ(body.screen_points, nullptr);
        EXPECT_EQ(body.vertex_count, 77);
        EXPECT_EQ(body.face_count, 88);
    }
}

TEST_F(SceneTest, BodyAllocGivesBackWhatItGotWhenALaterArrayFails) {
    // Each budget runs out at a different array: the vertices, the faces, or the
    // screen points once the other two are held. What is left over is enough for the
    // message's own window.
    const size_t vertices = 5416 * 12, faces = 6500 * 10, points = 5416 * 4;
    // Each budget is one byte short of what the next array needs: 64991, 129991 and 151655 bytes.
    // The first fails at once, the second after 64992 bytes are held, the third after 129992.
    for (size_t budget : {vertices - 1, vertices + faces - 1, vertices + faces + points - 1}) {
        SCOPED_TRACE(testing::Message() << "heap of " << budget << " bytes");
        start(budget);
        Body body{};
        EXPECT_EQ(body_alloc(body, 5416, 6500), BODY_ALLOC_NO_MEMORY);
        expect_one_message(no_memory_picture);
        EXPECT_EQ(heap_live_blocks(), 0u);
        // The arrays obtained before the failure are back in the heap, and so is whatever the
        // message needed for its window.
        EXPECT_EQ(heap_free_bytes(), budget);
        EXPECT_EQ(body.vertices, nullptr);
        EXPECT_EQ(body.faces, nullptr);
        EXPECT_EQ(body.screen_points, nullptr);
    }
}

TEST_F(SceneTest, BodyFreeGivesBackAllThreeArrays) {
    Body body{};
    ASSERT_EQ(body_alloc(body, 100, 50), BODY_ALLOC_OK);
    body_set_counts(body, 100, 50);
    body_free(body);
    EXPECT_EQ(heap_live_blocks(), 0u);
    EXPECT_EQ(heap_free_bytes(), HEAP_DEFAULT_BUDGET);
    EXPECT_EQ(body.vertices, nullptr);
    EXPECT_EQ(body.faces, nullptr);
    EXPECT_EQ(body.screen_points, nullptr);
    // Freeing clears the pointers but not the counts, so only the pointers tell whether a body
    // still holds arrays.
    EXPECT_EQ(body.vertex_count, 100);
}

TEST_F(SceneTest, OnlyCountsThatBodyAllocAcceptsEnterABody) {
    Body body{};
    ASSERT_EQ(body_alloc(body, 1, 1), BODY_ALLOC_OK);
    // The body has room for one vertex and one face, yet the largest counts are accepted: the call
    // checks the limits, not the size of the arrays. Nothing may walk this body's elements after
    // this.
    body_set_counts(body, MAX_BODY_VERTICES, MAX_BODY_FACES);
    EXPECT_EQ(body.vertex_count, 5416);
    EXPECT_EQ(body.face_count, 6500);
    // 65537 cut to 16 bits is 1, so a check made after narrowing would let it pass; the test has
    // to be on the full int32_t value.
    for (auto [v, f] : {std::pair{0, 1}, {1, 0}, {5417, 1}, {1, 6501}, {65537, 1}}) {
        EXPECT_THROW(body_set_counts(body, v, f), std::logic_error) << v << ", " << f;
    }
    // A failed generator's result never enters the table.
    Body failed{};
    // A body without arrays is a programming error and throws, whereas a full table is an ordinary
    // outcome and returns false.
    EXPECT_THROW(body_table_append(failed), std::logic_error);
    EXPECT_EQ(scene_state.table.body_count, 0);
    body_free(body);
}

// ---- The table ---------------------------------------------------------------------------

TEST_F(SceneTest, TheTableTakesAHundredBodiesAndRefusesMore) {
    // The tag equals the index, so entry 99 must later show 99.0 if the refused body did not
    // overwrite it.
    for (int i = 0; i < MAX_BODIES; ++i) ASSERT_TRUE(body_table_append(tagged_body(static_cast<float>(i))));
    EXPECT_EQ(scene_state.table.body_count, 100);
    Body extra = tagged_body(100.0f);
    EXPECT_FALSE(body_table_append(extra));
    EXPECT_EQ(scene_state.table.body_count, 100);
    EXPECT_EQ(scene_state.table.bodies[99].vertices[0].x, 99.0f);
    // A refused body still belongs to the caller. Without this call its three blocks would remain
    // after the table is cleared and the final count would not be zero.
    body_free(extra);
    body_table_clear();
    EXPECT_EQ(scene_state.table.body_count, 0);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

TEST_F(SceneTest, RemovingABodyClosesTheGapAndKeepsTheOrder) {
    struct Case {
        int16_t removed;
        float left[2];
    };
    for (const Case& c : {Case{0, {1, 2}}, Case{1, {0, 2}}, Case{2, {0, 1}}}) {
        SCOPED_TRACE(testing::Message() << "removing entry " << c.removed);
        for (int i = 0; i < 3; ++i) body_table_append(tagged_body(static_cast<float>(i)));
        // One survivor is followed by address. When entry 0 goes, body 2 is watched as it moves
        // down to index 1; otherwise body 0 is watched, which stays at index 0.
        const Vertex* kept = scene_state.table.bodies[c.removed == 0 ? 2 : 0].vertices;
        body_table_remove(c.removed);
        const BodyTable& t = scene_state.table;
        ASSERT_EQ(t.body_count, 2);
        EXPECT_EQ(t.bodies[0].vertices[0].x, c.left[0]);
        EXPECT_EQ(t.bodies[1].vertices[0].x, c.left[1]);
        // The arrays move with their bodies; only the removed body's are released.
        EXPECT_EQ(t.bodies[c.removed == 0 ? 1 : 0].vertices, kept);
        // Two bodies with three arrays each are left.
        EXPECT_EQ(heap_live_blocks(), 6u);
        // The entry left behind names no arrays.
        EXPECT_EQ(t.bodies[2].vertices, nullptr);
        // The next case appends at the end and expects its bodies at 0 to 2, so the table has to
        // be empty again.
        body_table_clear();
        EXPECT_EQ(heap_live_blocks(), 0u);
    }
}

TEST_F(SceneTest, RemovingANumberThatIsNotInTheTableIsABrokenInvariant) {
    body_table_append(tagged_body(0.0f));
    // With one body the only valid number is 0, so 1 is the first one past the end. The throw must
    // come before anything is moved or released.
    EXPECT_THROW(body_table_remove(1), std::logic_error);
    EXPECT_THROW(body_table_remove(-1), std::logic_error);
    EXPECT_EQ(scene_state.table.body_count, 1);
}

TEST_F(SceneTest, AProgramResetForgetsTheBodiesAndTheHeapResetTakesTheirMemory) {
    for (int i = 0; i < 3; ++i) body_table_append(tagged_body(static_cast<float>(i)));
    reset_program_state();
    EXPECT_EQ(scene_state.table.body_count, 0);
    // The pointers have to go together with the heap blocks, or the table would name memory that
    // has been taken back.
    EXPECT_EQ(scene_state.table.bodies[0].vertices, nullptr);
    EXPECT_EQ(heap_live_blocks(), 0u);
}

// ---- Rotations -------------------------------------------------------------------------

namespace {

// The angle is in radians. Sine and cosine are worked out in double and rounded to float, so
// results based on them are compared with a tolerance.
void set_step(double angle) {
    render_state.view.cos_angle = static_cast<float>(std::cos(angle));
    render_state.view.sin_angle = static_cast<float>(std::sin(angle));
}

void expect_near(const Vertex& got, const Vertex& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Exact comparison, for values that were copied or reached by the same float operations. Since 0
// and -0 compare equal, the sign of a zero does not matter.
void expect_same(const Vertex& got, const Vertex& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

// A body with these vertices and no faces worth drawing, entered into the table.
Body& table_body(std::initializer_list<Vertex> points) {
    // The result refers to the table entry, not to this local body, so tests can hold several at
    // once. It is of no use once body_table_clear has run.
    Body body{};
    const auto n = static_cast<int32_t>(points.size());
    // One face is asked for because body_alloc refuses a count of zero.
    EXPECT_EQ(body_alloc(body, n, 1), BODY_ALLOC_OK);
    body_set_counts(body, n, 1);
    int32_t i = 0;
    for (const Vertex& p : points) body.vertices[i++] = p;
    body_table_append(body);
    return scene_state.table.bodies[scene_state.table.body_count - 1];
}

// The unit points show where each axis goes; the last point has three non-zero components of mixed
// sign, each exact in float.
const std::initializer_list<Vertex> SAMPLE_POINTS = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2, 0.25f}};

}  // namespace

TEST_F(SceneTest, AxisRotationsTurnInTheirOwnSense) {
    // A quarter turn. Two non-zero components at a time show that every new component
    // is worked out from the old ones.
    render_state.view.cos_angle = 0.0f;
    // Set by hand instead of through set_step: the float cosine of a quarter turn is not exactly
    // 0, and the results below are compared exactly.
    render_state.view.sin_angle = 1.0f;
    struct Case {
        void (*rotate)(Vertex&, float, float);
        Vertex from, to;
    };
    // Take (2, 1, 1) about x: y becomes 1 * 0 - 1 * 1 = -1 and z becomes 1 * 1 + 1 * 0 = 1. Had z
    // used the new y, it would come out as -1.
    const Case cases[] = {
        {rotate_vertex_x, {0, 1, 0}, {0, 0, 1}},
        {rotate_vertex_x, {2, 1, 1}, {2, -1, 1}},
        // About y, +x goes towards +z: the opposite of the right-hand rule.
        {rotate_vertex_y, {1, 0, 0}, {0, 0, 1}},
        {rotate_vertex_y, {1, 2, 1}, {-1, 2, 1}},
        {rotate_vertex_z, {1, 0, 0}, {0, 1, 0}},
        {rotate_vertex_z, {1, 1, 2}, {-1, 1, 2}},
    };
    for (const Case& c : cases) {
        Vertex v = c.from;
        c.rotate(v, render_state.view.cos_angle, render_state.view.sin_angle);
        expect_same(v, c.to);
    }
}

TEST_F(SceneTest, TheAxisMatrixFollowsTheRightHandRule) {
    // A third of a turn about (1, 1, 1) takes x to y, y to z and z to x.
    set_step(2 * std::numbers::pi / 3);
    // The axis (1, 1, 1) has length sqrt(3), so the result is a pure rotation only if the length
    // is divided out on the way.
    const Matrix3 m = build_axis_matrix(Vertex{1, 1, 1}, render_state.view.cos_angle, render_state.view.sin_angle);
    struct Case {
        Vertex from, to;
    };
    const Case cases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}};
    for (const Case& c : cases) {
        Vertex v = c.from;
        apply_matrix(v, m);
        expect_near(v, c.to, 1e-6f);
    }
}

TEST_F(SceneTest, TheDrawnAxisNeedsNoLengthAndAZeroAxisIsTheZAxis) {
    view_defaults();
    Body& reference = table_body(SAMPLE_POINTS);
    rotate_body(reference, 'z', rotation_step());
    for (Vertex axis : {Vertex{0, 0, 0}, Vertex{0, 0, 1}, Vertex{0, 0, 5}}) {
        render_state.view.axis = axis;
        // A new copy of the points for each axis, so that the turns do not add up. The reference
        // stays valid as the table grows.
        Body& turned = table_body(SAMPLE_POINTS);
        rotate_body(turned, 'r', rotation_step());
        for (int i = 0; i < turned.vertex_count; ++i) {
            // The matrix and the plain z rotation round differently, hence the small tolerance.
            expect_near(turned.vertices[i], reference.vertices[i], 1e-6f);
        }
    }
    body_table_clear();
}

TEST_F(SceneTest, TurningAboutTheDrawnYAxisIsTheOppositeOfRotateY) {
    view_defaults();
    const float c = render_state.view.cos_angle, s = render_state.view.sin_angle;
    render_state.view.axis = Vertex{0, 1, 0};
    Body& about_axis = table_body({{1, 0, 0}});
    Body& about_y = table_body({{1, 0, 0}});
    rotate_body(about_axis, 'r', rotation_step());
    rotate_body(about_y, 'y', rotation_step());
    // By the right-hand rule +x turns towards -z about y, which gives -s here and +s for code 'y'.
    // The matrix result needs a tolerance; the direct one is exact because the point has a single
    // component of 1.
    expect_near(about_axis.vertices[0], Vertex{c, 0, -s}, 1e-7f);
    expect_same(about_y.vertices[0], Vertex{c, 0, s});
    body_table_clear();
}

TEST_F(SceneTest, UnknownAxisCodesLeaveTheBodiesAlone) {
    view_defaults();
    // An axis off the coordinate axes, so that a code wrongly taken for 'r' would move the points.
    // 'X' and 'R' show that the codes are case sensitive.
    render_state.view.axis = Vertex{1, 2, 3};
    Body& body = table_body(SAMPLE_POINTS);
    for (char code : {'q', 'X', 'R', '\0'}) {
        rotate_all(code, rotation_step());
        int i = 0;
        for (const Vertex& p : SAMPLE_POINTS) expect_same(body.vertices[i++], p);
    }
    body_table_clear();
}

// ---- The whole scene ---------------------------------------------------------------------

TEST_F(SceneTest, ScalingIsCentredOnTheOrigin) {
    // An edge of 1 around (1, 1, 1) puts the corners at 0.5 and 1.5. Both double without rounding,
    // so exact comparison is fine.
    body_table_append(make_cube(Vertex{1, 1, 1}, 1.0f));
    const Body& cube = scene_state.table.bodies[0];
    scale_all(2.0f);
    // Twice the size, centred at (2, 2, 2): the corners run from 1 to 3.
    for (int i = 0; i < cube.vertex_count; ++i) {
        for (float c : {cube.vertices[i].x, cube.vertices[i].y, cube.vertices[i].z}) {
            EXPECT_TRUE(c == 1.0f || c == 3.0f) << "vertex " << i << ": " << c;
        }
    }
    // Two opposite corners, which also pin the order of the cube's vertices.
    expect_same(cube.vertices[0], Vertex{1, 1, 3});
    expect_same(cube.vertices[6], Vertex{3, 3, 1});
    body_table_clear();
}

TEST_F(SceneTest, TheWholeSceneTransformsReachEveryLiveBodyAndNoOther) {
    view_defaults();
    Body& first = table_body({{1, 2, 3}});
    Body& second = table_body({{-4, 0.5f, 2}});
    // A stale entry beyond the live ones, as a removal can leave behind.
    Body stale = tagged_body(7.0f);
    stale.vertices[0].y = 5.0f;
    stale.vertices[0].z = 3.0f;
    // body_count stays at 2. The entry and the local stale share the same arrays, so a loop that
    // ran one entry too far would show in stale.vertices.
    scene_state.table.bodies[2] = stale;
    // Copies taken before any transform; they go through the same operations by hand, in the same
    // order, so the results can be compared exactly.
    Vertex a = first.vertices[0], b = second.vertices[0];

    rotate_all('x', rotation_step());
    rotate_vertex_x(a, render_state.view.cos_angle, render_state.view.sin_angle);
    rotate_vertex_x(b, render_state.view.cos_angle, render_state.view.sin_angle);
    translate_all(Vertex{0.5f, -1, 2});
    a = Vertex{a.x + 0.5f, a.y - 1, a.z + 2};
    b = Vertex{b.x + 0.5f, b.y - 1, b.z + 2};
    // Scaling after the translation multiplies the offset as well, so the order matters. The
    // negative factor also mirrors the scene through the origin.
    scale_all(-3.0f);
    a = Vertex{a.x * -3, a.y * -3, a.z * -3};
    b = Vertex{b.x * -3, b.y * -3, b.z * -3};

    expect_same(first.vertices[0], a);
    expect_same(second.vertices[0], b);
    expect_same(stale.vertices[0], Vertex{7, 5, 3});
    // The entry lies beyond the live ones, so clearing the table does not cover its arrays and
    // they are released here.
    body_free(stale);
    body_table_clear();
}
