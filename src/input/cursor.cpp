// The 3D cursor: the arrow image made at start-up and the keyboard loop of a pick.
#include "input/cursor.h"

#include <cstdint>
#include <cstdio>

#include "gfx/gfx.h"
#include "input/input_state.h"
#include "platform/exit.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "ui/ui_state.h"

namespace {

constexpr int ARROW_ROWS = 15;
constexpr int ARROW_COLUMNS = 10;
constexpr uint8_t LIT = 11;

// The arrow, tip at row 1, column 1. Cells holding LIT are drawn white, the rest black.
constexpr uint8_t ARROW_TEMPLATE[ARROW_ROWS][ARROW_COLUMNS] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, LIT, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, LIT, LIT, 0, 0, 0, 0, 0, 0, 0},
    {0, LIT, LIT, LIT, 0, 0, 0, 0, 0, 0},
    {0, LIT, LIT, LIT, LIT, 0, 0, 0, 0, 0},
    {0, LIT, LIT, LIT, LIT, LIT, 0, 0, 0, 0},
    {0, LIT, LIT, LIT, LIT, LIT, LIT, 0, 0, 0},
    {0, LIT, LIT, LIT, LIT, LIT, LIT, LIT, 0, 0},
    {0, LIT, LIT, LIT, LIT, LIT, LIT, LIT, LIT, 0},
    {0, LIT, LIT, LIT, LIT, LIT, 0, 0, 0, 0},
    {0, LIT, LIT, 0, LIT, LIT, 0, 0, 0, 0},
    {0, LIT, LIT, 0, 0, LIT, LIT, 0, 0, 0},
    {0, LIT, 0, 0, 0, 0, LIT, LIT, 0, 0},
    {0, 0, 0, 0, 0, 0, LIT, LIT, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

int16_t right_of(int16_t x) { return static_cast<int16_t>(x + ARROW_COLUMNS - 1); }
int16_t below(int16_t y) { return static_cast<int16_t>(y + ARROW_ROWS - 1); }

// The arrow is shown only where its point lies strictly inside the work area.
bool arrow_position(const Vertex& p, ScreenPoint& at) {
    if (!cursor_screen_position(p, at)) return false;
    const WorkArea& wa = ui_state.work_area;
    return wa.left < at.x && at.x < wa.right && wa.top < at.y && at.y < wa.bottom;
}

void show_arrow(ScreenPoint at) {
    gfx_get_image(at.x, at.y, right_of(at.x), below(at.y), input_state.cursor_save_under);
    gfx_put_image(at.x, at.y, input_state.cursor_image, PUT_OR);
}

void hide_arrow(ScreenPoint at) { gfx_put_image(at.x, at.y, input_state.cursor_save_under, PUT_COPY); }

// A plain key gives its character code, an extended key its scan code.
int read_cursor_key() {
    const int key = kbd_read();
    return key == KEY_EXTENDED ? kbd_read() : key;
}

// One step along an axis, stored back as a 32-bit float.
void step(float& coordinate, double by) { coordinate = static_cast<float>(coordinate + by); }

// The capitals M, K, P and H share their codes with the arrows' scan codes, so they
// move the cursor too.
void move_cursor(Vertex& p, int key) {
    switch (key) {
    case SCAN_RIGHT: step(p.x, CURSOR_STEP); break;
    case SCAN_LEFT: step(p.x, -CURSOR_STEP); break;
    case SCAN_DOWN: step(p.y, CURSOR_STEP); break;
    case SCAN_UP: step(p.y, -CURSOR_STEP); break;
    case 'z': case 'Z': step(p.z, CURSOR_STEP); break;
    case 'a': case 'A': step(p.z, -CURSOR_STEP); break;
    default: break;
    }
}

// Shows the cursor at p, waits for a key and takes the cursor away again, so that
// between passes only the read-out has changed.
int cursor_pass(const Vertex& start, const Vertex& p, bool line_mode) {
    ScreenPoint at{};
    const bool shown = arrow_position(p, at);
    if (shown) show_arrow(at);
    draw_coordinate_readout(p);
    if (line_mode) draw_projected_line(start, p, RUBBER_LINE_COLOR);
    const int key = read_cursor_key();
    if (line_mode) draw_projected_line(start, p, RUBBER_LINE_COLOR);
    if (shown) hide_arrow(at);
    return key;
}

}  // namespace

void cursor_init() {
    for (int r = 0; r < ARROW_ROWS; ++r) {
        for (int c = 0; c < ARROW_COLUMNS; ++c) {
            gfx_put_pixel(static_cast<int16_t>(c), static_cast<int16_t>(r), ARROW_TEMPLATE[r][c] == LIT ? 15 : 0);
        }
    }
    input_state.cursor_image = heap_alloc(CURSOR_IMAGE_BYTES);
    input_state.cursor_save_under = heap_alloc(CURSOR_IMAGE_BYTES);
    if (input_state.cursor_image == nullptr || input_state.cursor_save_under == nullptr) {
        // Still in graphics mode: the message goes out as it is.
        std::fputs(CURSOR_NO_MEMORY_MESSAGE, stdout);
        program_exit(0);
    }
    gfx_get_image(0, 0, right_of(0), below(0), input_state.cursor_image);
}

const Vertex* pick_point(const Vertex* start, int16_t mode) {
    const Vertex from = *start;
    const bool line_mode = mode != 0;
    Vertex p = from;
    if (line_mode) gfx_set_write_mode(WRITE_XOR);
    int key = 0;
    while (key != KEY_ESC && key != KEY_ENTER) {
        key = cursor_pass(from, p, line_mode);
        move_cursor(p, key);
    }
    if (key == KEY_ENTER) {
        if (line_mode) draw_projected_line(from, p, FINAL_LINE_COLOR);
        draw_point_cross(p);
    }
    if (line_mode) gfx_set_write_mode(WRITE_COPY);
    input_state.picked_point = p;
    return &input_state.picked_point;
}
