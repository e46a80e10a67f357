// The Model and Parameter menus: render mode, rotation step, scale, moves and projection.
#include "app/view_commands.h"

#include <cmath>

#include "input/cursor.h"
#include "input/number_text.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/transform.h"
#include "scene/vector.h"
#include "ui/dialogs.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/ui_state.h"

namespace {

// Changes the view settings in render_state.view, or moves and scales the bodies themselves, from
// typed numbers and drawn vectors. Items that alter the bodies, the observer or the projection
// call scene_changed before the common render_scene at the end; a new mode, a new scale and
// restored defaults only redraw. The projection toggle changes the setting and its menu text
// together, so that the menu matches the view.
constexpr long double pi = 3.141592653589793;
// Returns the menu table's own slot by reference, so assigning to the call replaces the text of
// the item.
const char*& projection_item_text() {
    return ui_state.menu_table[static_cast<int16_t>(Menu::Parameter)].items[static_cast<int16_t>(ParameterItem::Projection)];
}

void angle_dialog() {
    ViewParams& view = render_state.view;
    view.angle = text_to_float(input_line(200, 180, "Rotation Angle", "Enter Angle 0-360"));
    // The field holds degrees for one step and radians from here on: 90 becomes about 1.5708. The
    // cosine and sine are stored beside it and must be refreshed whenever it changes.
    view.angle = static_cast<float>(view.angle * pi / 180.0L);
    view.cos_angle = static_cast<float>(std::cos(static_cast<double>(view.angle)));
    view.sin_angle = static_cast<float>(std::sin(static_cast<double>(view.angle)));
}

// A typed factor of exactly 0 would flatten the picture or the scene: it means 1.
float factor_dialog(int16_t x, int16_t y, const char* title) {
    const float f = text_to_float(input_line(x, y, title, "Enter Size"));
    return f == 0.0f ? 1.0f : f;
}

Vertex drawn_vector(const char* prompt) {
    show_prompt(prompt);
    const Vertex origin{0.0f, 0.0f, 0.0f};
    // Picking starts at the origin, so the coordinates of the picked point are the vector itself.
    const Vertex v = *pick_point(&origin, 1);
    show_idle_status();
    return v;
}

void toggle_projection() {
    ViewParams& view = render_state.view;
    view.projection = view.projection == 0 ? 1 : 0;
    projection_item_text() = view.projection == 0 ? PARALLEL_ITEM_TEXT : PERSPECTIVE_ITEM_TEXT;
}

}  // namespace

void model_command(int16_t item) {
    if (item < 0 || item > 5) return;
    render_state.view.mode = static_cast<RenderMode>(item);
    render_scene();
}

void parameter_command(int16_t item) {
    ViewParams& view = render_state.view;
    switch (static_cast<ParameterItem>(item)) {
        // Cases that return skip the redraw at the end, and those that break reach it, so a new
        // rotation angle draws nothing by itself.
        case ParameterItem::ShowParameters: show_parameters(); return;
        case ParameterItem::RotationAngle: angle_dialog(); return;
        case ParameterItem::ScaleSize: view.scale = factor_dialog(180, 160, "Scale Size"); break;
        case ParameterItem::ResizingObject:
            scale_all(factor_dialog(240, 160, "Object Size"));
            scene_changed();
            break;
        case ParameterItem::MoveObject:
            translate_all(drawn_vector("Draw Translation Vector !"));
            scene_changed();
            break;
        case ParameterItem::ObserverPosition:
            view.observer = vec_add(view.observer, drawn_vector("Enter Observer Translation !"));
            scene_changed();
            break;
        case ParameterItem::Projection:
            toggle_projection();
            scene_changed();
            break;
        case ParameterItem::RestoreParameters:
            view_defaults();
            projection_item_text() = PARALLEL_ITEM_TEXT;
            break;
        default: return;
    }
    render_scene();
}
