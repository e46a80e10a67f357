// Writes the program's state as one line of JSON for the @state directive.
#include "play/state_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/heap.h"
#include "render/render_state.h"
#include "scene/body_store.h"
#include "ui/ui_state.h"

namespace {

// Nine significant digits are enough to tell any two floats apart: 0.1f is written as 0.100000001.
// The longest result, with sign, point and exponent, fits easily in the 32 bytes.
std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The value must already be valid JSON, because it is inserted without quotes or escaping. That
// lets finished objects and arrays pass through unchanged. The name is not escaped either.
std::string field(const char* name, const std::string& value) {
    return std::string("\"") + name + "\":" + value;
}

// Integers of any small type widen to long long first, so a byte-sized field prints as a number
// and not as a character.
std::string field(const char* name, long long value) { return field(name, std::to_string(value)); }

std::string vertex(const Vertex& v) {
    return "[" + number(v.x) + "," + number(v.y) + "," + number(v.z) + "]";
}

std::string bodies_json() {
    const BodyTable& table = scene_state.table;
    // Keeps the index within 0 to MAX_BODIES - 1 whatever the count holds. state_json writes the
    // count itself unclamped, so the two can differ.
    const int count = std::clamp<int>(table.body_count, 0, MAX_BODIES);
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        // A comma goes before each body except the first, so no bodies give "[]".
        if (i > 0) out += ",";
        out += "{" + field("vertex_count", table.bodies[i].vertex_count) + "," +
               field("face_count", table.bodies[i].face_count) + "}";
    }
    return out + "]";
}

std::string view_json() {
    const ViewParams& v = render_state.view;
    // The mode is written as its numeric value, so renumbering its enumerators changes the output.
    return "{" + field("mode", static_cast<int>(v.mode)) + "," + field("resort", v.resort) + "," +
           field("projection", v.projection) + "," + field("angle", number(v.angle)) + "," +
           field("cos_angle", number(v.cos_angle)) + "," + field("sin_angle", number(v.sin_angle)) +
           "," + field("scale", number(v.scale)) + "," + field("observer", vertex(v.observer)) + "," +
           field("axis", vertex(v.axis)) + "}";
}

std::string work_area_json() {
    const WorkArea& w = ui_state.work_area;
    return "{" + field("left", w.left) + "," + field("right", w.right) + "," + field("top", w.top) + "," +
           field("bottom", w.bottom) + "}";
}

std::string colors_json() {
    const ColorScheme& c = ui_state.colors;
    return "{" + field("frame", c.frame) + "," + field("window", c.window) + "," + field("title", c.title) +
           "," + field("status", c.status) + "," + field("background", c.background) + "," +
           field("line", c.line) + "}";
}

}  // namespace

std::string state_json() {
    // The helpers return complete objects and arrays, which the string overload of field() embeds
    // as they are. The order of the fields is fixed by this expression.
    return "{" + field("body_count", scene_state.table.body_count) + "," + field("bodies", bodies_json()) +
           "," + field("view", view_json()) + "," + field("work_area", work_area_json()) + "," +
           field("current_menu", ui_state.current_menu) + "," + field("colors", colors_json()) + "," +
           field("heap_free", static_cast<long long>(heap_free_bytes())) + "," +
           field("heap_live_blocks", static_cast<long long>(heap_live_blocks())) + "}";
}
