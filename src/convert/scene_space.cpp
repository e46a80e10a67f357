// Turns between spaces, and fitting a model into the start-up view.
#include "convert/scene_space.h"

#include <algorithm>
#include <cmath>

#include "render/view.h"

namespace {

// The start-up view: the observer of view_defaults and the framed screen's work area.
constexpr double OBSERVER_Z = -8;
// A projected corner exactly on one of these bounds still counts as inside.
constexpr double AREA_LEFT = 4, AREA_RIGHT = 635, AREA_TOP = 36, AREA_BOTTOM = 458;
constexpr double CENTRE_X = 319, CENTRE_Y = 247;
// Nearer than this, a point is too close to the observer to be seen as a whole.
constexpr double NEAREST = 1;

// Starts inside out, so the first vertex sets both bounds. A box that saw no vertex keeps low
// above high, which shows_at_start_view tests for.
struct Box {
    double low[3] = {INFINITY, INFINITY, INFINITY};
    double high[3] = {-INFINITY, -INFINITY, -INFINITY};
};

Box bounds_of(const MeshScene& scene) {
    Box box;
    for (const MeshBody& body : scene.bodies) {
        for (const Vertex& v : body.vertices) {
            const double p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                box.low[a] = std::min(box.low[a], p[a]);
                box.high[a] = std::max(box.high[a], p[a]);
            }
        }
    }
    return box;
}

// turn builds its whole result from the old vertex before the assignment, so it may swap
// coordinates freely.
template <typename Turn>
void turn_all(MeshScene& scene, Turn turn) {
    for (MeshBody& body : scene.bodies) {
        for (Vertex& v : body.vertices) v = turn(v);
    }
}

}  // namespace

void tool_to_program(MeshScene& scene, UpAxis up) {
    if (up == UpAxis::Y) {
        // A half turn about x is its own inverse, so program_to_tool uses the same formula.
        turn_all(scene, [](const Vertex& v) { return Vertex{v.x, -v.y, -v.z}; });
    } else {
        turn_all(scene, [](const Vertex& v) { return Vertex{v.x, -v.z, v.y}; });
    }
}

void program_to_tool(MeshScene& scene, UpAxis up) {
    if (up == UpAxis::Y) {
        turn_all(scene, [](const Vertex& v) { return Vertex{v.x, -v.y, -v.z}; });
    } else {
        // Undoes the z-up turn of tool_to_program: (1, 2, 3) becomes (1, -3, 2) there and (1, 2,
        // 3) again here.
        turn_all(scene, [](const Vertex& v) { return Vertex{v.x, v.z, -v.y}; });
    }
}

bool shows_at_start_view(const MeshScene& scene) {
    const Box box = bounds_of(scene);
    if (!(box.low[0] <= box.high[0])) return true;  // nothing to show
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    // Bits 0, 1 and 2 of corner choose the high side of x, y and z: 5 is high x, low y, high z.
    // With all eight corners in front of the observer, what the box holds projects within their
    // outline.
    for (int corner = 0; corner < 8; ++corner) {
        const double x = corner & 1 ? box.high[0] : box.low[0];
        const double y = corner & 2 ? box.high[1] : box.low[1];
        const double d = (corner & 4 ? box.high[2] : box.low[2]) - OBSERVER_Z;
        // Must come before the division: a depth of 0 or less has no meaningful projection. A
        // corner at z = -7 has depth 1 and just passes.
        if (!(d >= NEAREST)) return false;
        const double sx = perspective_factor * x / d + CENTRE_X, sy = perspective_factor * y / d + CENTRE_Y;
        if (!(sx >= AREA_LEFT && sx <= AREA_RIGHT && sy >= AREA_TOP && sy <= AREA_BOTTOM)) return false;
        left = std::min(left, sx);
        right = std::max(right, sx);
        top = std::min(top, sy);
        bottom = std::max(bottom, sy);
    }
    // One direction is enough, so a long thin model still counts as visible.
    return right - left >= FIT_SPECK_PIXELS || bottom - top >= FIT_SPECK_PIXELS;
}

double fit_to_start_view(MeshScene& scene) {
    const Box box = bounds_of(scene);
    double centre[3], half = 0;
    // Without vertices the centre is not a number, but half stays 0 and no vertex is there to use
    // it.
    for (int a = 0; a < 3; ++a) {
        centre[a] = (box.low[a] + box.high[a]) / 2;
        half = std::max(half, (box.high[a] - box.low[a]) / 2);
    }
    // One factor for all axes keeps the proportions. If x runs from -1 to 9 and is the longest
    // side, the centre is 4, half is 5 and the factor 0.4, giving -2 to 2. A single point has no
    // extent and is only moved to the origin.
    const double factor = half > 0 ? FIT_HALF_EXTENT / half : 1;
    turn_all(scene, [&](const Vertex& v) {
        return Vertex{static_cast<float>((v.x - centre[0]) * factor), static_cast<float>((v.y - centre[1]) * factor),
                      static_cast<float>((v.z - centre[2]) * factor)};
    });
    return factor;
}
