// The scene's faces as polygons, grouped by body.
#include "svg/scene_svg.h"

#include <memory>

#include "files/save_target.h"
#include "platform/screen.h"
#include "svg/frame_drawing.h"
#include "svg/replay.h"
#include "svg/svg_elements.h"
#include "ui/ui_state.h"

namespace {

// The screen's 16-pixel pattern as dashes: the runs of set bits, from the first end.
std::string dashes(uint16_t pattern) {
    // Starts at the first set bit after a clear one, so the array begins with a dash.
    int start = 0;
    while (start < 16 && !((pattern & (0x8000u >> start)) && !(pattern & (0x8000u >> ((start + 15) % 16))))) ++start;
    if (start == 16) return "";
    std::string array;
    int run = 0;
    bool on = true;
    for (int i = 0; i <= 16; ++i) {
        const bool bit = i < 16 && (pattern & (0x8000u >> ((start + i) % 16)));
        if (i < 16 && bit == on) {
            ++run;
            continue;
        }
        if (!array.empty()) array += ' ';
        array += std::to_string(run);
        run = 1;
        on = bit;
    }
    return " stroke-dasharray=\"" + array + std::string("\" stroke-dashoffset=\"") + std::to_string((16 - start) % 16) + "\"";
}

void append_face(std::string& out, const DrawOp& op) {
    size_t n = op.points.size() / 2;
    if (op.kind == DrawKind::DrawPoly && n > 1) --n;  // the outline closes on its first corner
    out += "<polygon points=\"";
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        svg_put(out, svg_number(op.points[2 * i] + 0.5), ",", svg_number(op.points[2 * i + 1] + 0.5));
    }
    out += "\" fill=\"" + (op.kind == DrawKind::FillPoly ? svg_color(op.fill) : std::string("none")) + "\" stroke=\"" +
           svg_color(op.color) + "\"";
    if (op.pattern != 0xFFFF) out += dashes(op.pattern);
    out += "/>\n";
}

}  // namespace

std::string scene_svg() {
    const WorkArea& wa = ui_state.work_area;
    const int w = wa.right - wa.left + 1, h = wa.bottom - wa.top + 1;
    std::vector<DrawOp> ops;
    std::vector<int16_t> body_of;
    {
        // The faces are drawn on a copy of the screen's state, which is then put back.
        auto saved = std::make_unique<ScreenState>(screen);
        draw_frame_again(ops, &body_of);
        screen = *saved;
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(w) + std::string("\" height=\"") + std::to_string(h) + "\" viewBox=\"" +
                      std::to_string(wa.left) + std::string(" ") + std::to_string(wa.top) + std::string(" ") + std::to_string(w) + " " +
                      std::to_string(h) + "\" stroke-linejoin=\"round\">\n";
    // Faces that nearer ones hide wholly are left out.
    const std::vector<bool> seen = ops_still_seen(ops);
    int16_t open = -1;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (!seen[i]) continue;
        if (body_of[i] < 0) {
            svg_append_op(out, ops[i]);  // the work area's background
            continue;
        }
        if (body_of[i] != open) {
            if (open >= 0) out += "</g>\n";
            open = body_of[i];
            out += std::string("<g class=\"body\" data-body=\"") + std::to_string(open + 1) + "\">\n";
        }
        append_face(out, ops[i]);
    }
    if (open >= 0) out += "</g>\n";
    return out + "</svg>\n";
}

bool svg_write_scene(const std::string& path, std::string& why) {
    const std::string text = scene_svg();
    return write_file_replacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), why);
}
