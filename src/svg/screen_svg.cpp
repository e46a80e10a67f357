// Writing the screen as SVG from the display list.
#include "svg/screen_svg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "files/save_target.h"
#include "platform/screen.h"
#include "svg/frame_drawing.h"
#include "svg/replay.h"
#include "svg/svg_elements.h"

namespace {

void blank_screen() {
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    screen.color = 15;
    screen.fill_color = 15;
    screen_set_line_style(LINE_SOLID, 0xFFFF);
    screen_set_write_mode(WRITE_COPY);
    screen_set_font(FONT_BITMAP);
}

// The ops of the list with each frame drawn again, replayed on a blank screen; what the
// screen shows then is left in shown. The screen itself is put back as it was.
std::vector<DrawOp> expand_and_replay(std::vector<uint8_t>& shown) {
    auto saved = std::make_unique<ScreenState>(screen);
    blank_screen();
    std::vector<DrawOp> ops;
    for (const DrawOp& op : display_list()) {
        if (op.kind == DrawKind::Frame) {
            draw_frame_again(ops);
            continue;
        }
        if (svg_shows(op)) replay_op(op);
        ops.push_back(op);
    }
    shown.assign(&screen.pixels[0][0], &screen.pixels[0][0] + sizeof screen.pixels);
    screen = *saved;
    return ops;
}

// Single pixels in a row of ops (the mouse arrow is drawn so) as the runs they make;
// returns the index after them.
size_t append_pixels(std::string& out, const std::vector<DrawOp>& ops, size_t first) {
    size_t last = first;
    int16_t box[4] = {ops[first].box[0], ops[first].box[1], ops[first].box[2], ops[first].box[3]};
    for (; last < ops.size() && ops[last].kind == DrawKind::Pixel; ++last) {
        box[0] = std::min(box[0], ops[last].box[0]);
        box[1] = std::min(box[1], ops[last].box[1]);
        box[2] = std::max(box[2], ops[last].box[2]);
        box[3] = std::max(box[3], ops[last].box[3]);
    }
    const int w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
    std::vector<int> colors(static_cast<size_t>(w) * h, -1);
    for (size_t i = first; i < last; ++i) {
        const int x = ops[i].points[0], y = ops[i].points[1];
        if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
            colors[static_cast<size_t>(y - box[1]) * w + (x - box[0])] = ops[i].color;
    }
    svg_append_runs(out, box[0], box[1], w, h,
                    [&](int x, int y) { return colors[static_cast<size_t>(y - box[1]) * w + (x - box[0])]; });
    return last;
}

}  // namespace

std::string screen_svg(ScreenSvgCounts* counts) {
    std::vector<uint8_t> shown;
    const std::vector<DrawOp> ops = expand_and_replay(shown);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\" viewBox=\"0 0 640 480\" "
        "shape-rendering=\"crispEdges\" fill=\"none\" stroke-linecap=\"butt\">\n"
        "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>\n";
    // Ops that later ones cover wholly are left out: the document is the picture now.
    const std::vector<bool> seen = ops_still_seen(ops);
    std::vector<DrawOp> kept;
    for (size_t i = 0; i < ops.size(); ++i)
        if (seen[i]) kept.push_back(ops[i]);
    size_t drawn = 0;
    for (size_t i = 0; i < kept.size();) {
        const size_t before = out.size();
        if (kept[i].kind == DrawKind::Pixel) {
            i = append_pixels(out, kept, i);
        } else {
            svg_append_op(out, kept[i]);
            ++i;
        }
        drawn += out.size() != before;
    }
    size_t pixels = 0;
    std::string runs;
    svg_append_runs(runs, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, [&](int x, int y) {
        const uint8_t now = screen.pixels[y][x];
        return shown[static_cast<size_t>(y) * SCREEN_WIDTH + x] == now ? -1 : static_cast<int>(now);
    });
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) pixels += shown[static_cast<size_t>(y) * SCREEN_WIDTH + x] != screen.pixels[y][x];
    if (!runs.empty()) out += "<g id=\"pixels\">\n" + runs + "</g>\n";
    out += "</svg>\n";
    if (counts != nullptr) *counts = {drawn, pixels};
    return out;
}

bool svg_write_screen(const std::string& path, std::string& why) {
    const std::string text = screen_svg();
    return write_file_replacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), why);
}
