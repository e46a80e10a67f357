// Replaying ops, and finding those that later ops cover wholly.
#include "svg/replay.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/screen.h"
#include "svg/svg_elements.h"

namespace {

// The part of the op's box on the screen; false when none.
bool box_on_screen(const DrawOp& op, int& l, int& t, int& r, int& b) {
    l = op.box[0];
    t = op.box[1];
    r = op.box[2];
    b = op.box[3];
    return screen_clip_bar(l, t, r, b);
}

}  // namespace

void replay_op(const DrawOp& op) {
    screen.color = op.color;
    screen.fill_color = op.fill;
    screen_set_write_mode(op.kind == DrawKind::Image ? int{WRITE_COPY} : int{op.write_mode});
    screen_set_line_style(op.pattern == 0xFFFF ? LINE_SOLID : LINE_USER_PATTERN, op.pattern);
    screen_set_font(op.font);
    const std::vector<int16_t>& p = op.points;
    switch (op.kind) {
        case DrawKind::Pixel: screen_put_pixel(p[0], p[1], op.color); break;
        case DrawKind::Line: screen_line(p[0], p[1], p[2], p[3]); break;
        case DrawKind::Bar: screen_bar(p[0], p[1], p[2], p[3]); break;
        case DrawKind::Rect: screen_rectangle(p[0], p[1], p[2], p[3]); break;
        case DrawKind::FillPoly: screen_fill_poly(static_cast<int>(p.size() / 2), p.data()); break;
        case DrawKind::DrawPoly: screen_draw_poly(static_cast<int>(p.size() / 2), p.data()); break;
        case DrawKind::Text: screen_text(p[0], p[1], op.text.c_str()); break;
        case DrawKind::Image: screen_put_image(p[0], p[1], op.image.data(), op.image.size(), PUT_COPY); break;
        case DrawKind::Frame: break;
    }
}

// From the last op back: each op is drawn alone in colour 1 on a blank screen, its
// pixels are read in its box and taken away again, and it is seen when one of them is
// not covered yet; then they are covered. Bars and images cover their whole box.
std::vector<bool> ops_still_seen(const std::vector<DrawOp>& ops) {
    auto saved = std::make_unique<ScreenState>(screen);
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    std::vector<uint8_t> covered(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);
    std::vector<bool> seen(ops.size(), false);
    for (size_t i = ops.size(); i-- > 0;) {
        const DrawOp& op = ops[i];
        int l, t, r, b;
        if (!svg_shows(op) || !box_on_screen(op, l, t, r, b)) continue;
        const bool whole_box = op.kind == DrawKind::Bar || op.kind == DrawKind::Image;
        if (!whole_box) {
            DrawOp plain = op;
            plain.color = plain.fill = 1;
            replay_op(plain);
        }
        bool any = false;
        for (int y = t; y <= b; ++y) {
            uint8_t* row = screen.pixels[y];
            uint8_t* cover = &covered[static_cast<size_t>(y) * SCREEN_WIDTH];
            for (int x = l; x <= r; ++x) {
                if (!whole_box && row[x] == 0) continue;
                row[x] = 0;
                any |= cover[x] == 0;
                cover[x] = 1;
            }
        }
        seen[i] = any;
    }
    screen = *saved;
    return seen;
}
