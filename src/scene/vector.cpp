// Vector arithmetic on vertices.
#include "scene/vector.h"

#include <cmath>

namespace {

using Wide = long double;

// Callers widen their operands first, so the narrowing here is each component's only rounding to
// float.
Vertex rounded(Wide x, Wide y, Wide z) {
    return Vertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

Vertex vec_add(const Vertex& a, const Vertex& b) {
    return rounded(Wide{a.x} + b.x, Wide{a.y} + b.y, Wide{a.z} + b.z);
}

Vertex vec_sub(const Vertex& a, const Vertex& b) {
    return rounded(Wide{a.x} - b.x, Wide{a.y} - b.y, Wide{a.z} - b.z);
}

Vertex vec_scale(const Vertex& v, float f) {
    return rounded(Wide{f} * v.x, Wide{f} * v.y, Wide{f} * v.z);
}

float vec_distance(const Vertex& a, const Vertex& b) {
    const Vertex d = vec_add(a, vec_scale(b, -1.0f));
    // The squared length is narrowed to float before the root, so a difference of 2e19 along one
    // axis gives 4e38, beyond float range, and an infinite distance.
    const float q = static_cast<float>(Wide{d.x} * d.x + Wide{d.y} * d.y + Wide{d.z} * d.z);
    return static_cast<float>(std::sqrt(static_cast<double>(q)));
}

// The sum runs y, x, z; extended additions round too, so another order can change the last bits.
// The result is not narrowed to float.
long double vec_dot(const Vertex& a, const Vertex& b) {
    return Wide{a.y} * b.y + Wide{a.x} * b.x + Wide{a.z} * b.z;
}

// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the arguments flips the
// direction.
Vertex vec_cross(const Vertex& a, const Vertex& b) {
    return rounded(Wide{a.y} * b.z - Wide{a.z} * b.y, Wide{a.z} * b.x - Wide{a.x} * b.z,
                   Wide{a.x} * b.y - Wide{a.y} * b.x);
}
