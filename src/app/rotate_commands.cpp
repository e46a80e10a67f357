// The Rotate menu: one step about an axis, and Movie Maker, which spins the scene.
#include "app/view_commands.h"

#include "input/cursor.h"
#include "platform/keyboard.h"
#include "render/render.h"
#include "render/render_state.h"
#include "scene/transform.h"
#include "ui/frame.h"
#include "ui/menu.h"

namespace {

// True for the codes after which the depth order may have changed; a turn about z
// keeps it.
bool changes_depth_order(int code) { return code == 'x' || code == 'y' || code == 'r'; }

}  // namespace

void rotate_command(int16_t item) {
    // Indexed by the item: About X-axis to About vector.
    static constexpr char axis_codes[] = {'x', 'y', 'z', 'r'};
    if (item == static_cast<int16_t>(RotateItem::MovieMaker)) {
        if (scene_state.table.body_count != 0) movie_maker();
        return;
    }
    if (item < static_cast<int16_t>(RotateItem::AboutX) || item > static_cast<int16_t>(RotateItem::AboutVector)) return;
    if (item == static_cast<int16_t>(RotateItem::AboutVector)) {
        show_prompt("Draw Rotation Axis !");
        const Vertex origin{0.0f, 0.0f, 0.0f};
        render_state.view.axis = *pick_point(&origin, 1);
        show_idle_status();
    }
    rotate_all(axis_codes[item], rotation_step());
    if (changes_depth_order(axis_codes[item])) scene_changed();
    render_scene();
}

void movie_maker() {
    int code = 'x';
    show_prompt(MOVIE_MAKER_PROMPT);
    while (code != ';') {
        rotate_all(static_cast<char>(code), rotation_step());
        if (changes_depth_order(code)) scene_changed();
        render_scene();
        // Setting bit 0x20 folds capitals to lower case and turns Esc (27) into ';'.
        // Any other key pauses the turn while the scene is still redrawn.
        if (kbd_hit()) code = kbd_read() | 0x20;
    }
    show_idle_status();
}
