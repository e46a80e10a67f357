// The marks of the 3D cursor: the coordinate read-out, the cross and projected lines.
#include <cstdint>

#include "gfx/gfx.h"
#include "input/cursor.h"
#include "input/number_text.h"
#include "render/render_state.h"
#include "ui/ui_state.h"

namespace {

// Draws into the work area, holding computed positions to the 16-bit range of the drawing calls.
// The cross and the line first ask cursor_screen_position for an image and draw nothing when there
// is none, while the read-out prints the coordinates of any point.
int16_t to_int16(int value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

}  // namespace

bool cursor_screen_position(const Vertex& point, ScreenPoint& position) {
    const long double depth = static_cast<long double>(point.z) - render_state.view.observer.z;
    // Written so that NaN counts as not in front.
    if (!(depth > 0.0L)) return false;
    // The position is already written when the cut test fails, so callers may use it only after
    // true.
    position = project_perspective(point);
    const auto cut = [](int16_t c) { return c == INT16_MIN || c == INT16_MAX; };
    return !cut(position.x) && !cut(position.y);
}

void draw_coordinate_readout(const Vertex& point) {
    const WorkArea& wa = ui_state.work_area;
    const ColorScheme& colors = ui_state.colors;
    const int l = wa.left;
    const int b = wa.bottom;
    gfx_bar(to_int16(l + 3), to_int16(b - 65), to_int16(l + 120), to_int16(b - 18), colors.background);
    gfx_text_style(FONT_BITMAP, colors.line);
    const char* const labels[3] = {"x=", "y=", "z="};
    const float values[3] = {point.x, point.y, point.z};
    for (int i = 0; i < 3; ++i) {
        // With a bottom of 400 the box spans 335 to 382 and the rows start at 348, 358 and 368.
        const int16_t y = to_int16(b - 52 + 10 * i);
        gfx_text(to_int16(l + 15), y, labels[i]);
        // The field is shared, so each number is drawn before the next is converted.
        gfx_text(to_int16(l + 32), y, float_to_text(values[i]));
    }
}

void draw_point_cross(const Vertex& point) {
    ScreenPoint at;
    if (!cursor_screen_position(point, at)) return;
    const int16_t color = ui_state.colors.line;
    // An x of 32766 passes the cut test, and its right arm then stops at 32767 instead of
    // wrapping.
    gfx_line(to_int16(at.x - 3), at.y, to_int16(at.x + 3), at.y, color);
    gfx_line(at.x, to_int16(at.y - 3), at.x, to_int16(at.y + 3), color);
}

void draw_projected_line(const Vertex& a, const Vertex& b, int16_t color) {
    ScreenPoint from;
    ScreenPoint to;
    // Nothing is clipped here: one end without an image drops the whole line.
    if (!cursor_screen_position(a, from) || !cursor_screen_position(b, to)) return;
    gfx_line(from.x, from.y, to.x, to.y, color);
}
