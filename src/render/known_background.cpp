// Clearing the work area and the time read-out, with the boxes the last render drew:
// the clear sets only those where the rest of the work area is known to be background.
#include "render/known_background.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "gfx/gfx.h"
#include "platform/screen.h"
#include "raster/face_raster.h"
#include "render/render_state.h"
#include "ui/ui_state.h"

void ScreenBox::add(int l, int t, int r, int b) {
    if (empty()) {
        *this = ScreenBox{l, t, r, b};
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

ScreenBox ScreenBox::within(const WorkArea& wa) const {
    ScreenBox c{std::max<int>(left, wa.left), std::max<int>(top, wa.top), std::min<int>(right, wa.right),
                std::min<int>(bottom, wa.bottom)};
    return c.empty() ? ScreenBox{} : c;
}

bool KnownBackground::holds() const {
    const WorkArea& wa = ui_state.work_area;
    return valid && changes == screen.changes && area.left == wa.left && area.top == wa.top &&
           area.right == wa.right && area.bottom == wa.bottom && background == ui_state.colors.background;
}

namespace {

// Checks what holds() promises, in debug builds (the sanitizer run of the tests goes
// through every command): outside the boxes the work area is the background. A drawing
// that leaves the change count alone shows here.
[[maybe_unused]] bool background_outside_boxes(const KnownBackground& k) {
    const WorkArea& wa = k.area;
    const auto in = [](const ScreenBox& b, int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
    for (int y = std::max<int>(wa.top, 0); y <= std::min<int>(wa.bottom, SCREEN_HEIGHT - 1); ++y) {
        for (int x = std::max<int>(wa.left, 0); x <= std::min<int>(wa.right, SCREEN_WIDTH - 1); ++x) {
            if (screen.pixels[y][x] != (k.background & 15) && !in(k.boxes[0], x, y) && !in(k.boxes[1], x, y)) return false;
        }
    }
    return true;
}

}  // namespace

// Gives the pixels of gfx_bar over the work area in the background, with the faster
// bar of the same pixels.
void clear_work_area() {
    RenderCaches& caches = render_state.caches;
    KnownBackground& known = caches.background;
    const WorkArea& wa = ui_state.work_area;
    screen_set_fill_color(ui_state.colors.background);
    if (!known.holds()) {
        screen_bar_fast(wa.left, wa.top, wa.right, wa.bottom);
    } else {
        assert(background_outside_boxes(known));
        for (const ScreenBox& b : known.boxes) {
            if (!b.empty()) screen_bar_fast(b.left, b.top, b.right, b.bottom);
        }
    }
    known = KnownBackground{true, screen.changes, wa, ui_state.colors.background, {}};
    caches.frame = FrameBoxes{true, {}, {}};
}

void draw_render_time(uint32_t ticks) {
    const WorkArea& wa = ui_state.work_area;
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, static_cast<unsigned long long>(ticks) * 55ull).ptr = '\0';
    gfx_text_style(FONT_BITMAP, ui_state.colors.line);
    const auto draw = [](int x, int y, const char* t) {
        gfx_text(static_cast<int16_t>(x), static_cast<int16_t>(y), t);
        render_state.caches.frame.time.add(x, y, x + gfx_text_width(t) - 1, y + gfx_text_height(t) - 1);
    };
    draw(wa.right - 80, wa.bottom - 30, text);
    draw(wa.right - 35, wa.bottom - 30, "ms");
}

void frame_boxes_start() { render_state.caches.frame = FrameBoxes{}; }

void frame_boxes_add_faces(int left, int top, int right, int bottom) {
    render_state.caches.frame.faces.add(left, top, right, bottom);
}

// Only a render that cleared the work area knows all that is in it; the part of its
// drawing outside the work area (the time, in a small one) is not the clear's.
void frame_boxes_finish() {
    RenderCaches& caches = render_state.caches;
    if (!caches.frame.cleared) return;
    const WorkArea& wa = ui_state.work_area;
    caches.background.changes = screen.changes;
    caches.background.boxes[0] = caches.frame.faces.within(wa);
    caches.background.boxes[1] = caches.frame.time.within(wa);
}
