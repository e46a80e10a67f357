// The plotter document: layers of ordered pen paths.
#include "svg/plot_svg.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "files/save_target.h"
#include "render/render_state.h"
#include "svg/hidden_lines.h"
#include "svg/plot_order.h"
#include "svg/svg_elements.h"
#include "ui/ui_state.h"

namespace {

// Builds the plotter document from the current view and can write it to a file, filling a report
// on the way. The faces go through hidden-line removal, the resulting segments are split into
// layers, and each layer is ordered into paths and written as one group. Path text moves to the
// first start and then draws to each segment's end, shifted by half a pixel because the
// coordinates name pixels by their centres.
std::string path_data(const PlotPath& path) {
    std::string d;
    svg_put(d, "M", svg_number(path.front().x1 + 0.5), ",", svg_number(path.front().y1 + 0.5));
    for (const PlotSegment& s : path) svg_put(d, "L", svg_number(s.x2 + 0.5), ",", svg_number(s.y2 + 0.5));
    return d;
}

struct Layer {
    std::string open;  // the group's start tag
    std::vector<PlotSegment> segments;
};

// Orders the layer's segments, writes it, and adds its counts to the report.
void append_layer(std::string& out, const Layer& layer, double x, double y, PlotReport& report) {
    // An empty layer leaves neither a group nor counts.
    if (layer.segments.empty()) return;
    const std::vector<PlotPath> paths = order_paths(layer.segments, x, y);
    report.paths += paths.size();
    // Both travels start from the same corner, so they can be compared; the move from one layer to
    // the next is in neither.
    report.travel_unordered += travel_of(layer.segments, x, y);
    report.travel_ordered += travel_of(paths, x, y);
    out += layer.open;
    for (const PlotPath& p : paths) out += "<path d=\"" + path_data(p) + "\"/>\n";
    out += "</g>\n";
}

// The screen's white lines are the paper's black ink.
std::string pen_color(int pen) { return pen == 15 ? "#000000" : svg_color(pen); }

// The attributes follow a closing quote directly, so they must begin with a space.
std::string layer_tag(const std::string& id, const std::string& label, const std::string& attributes) {
    return "<g id=\"" + id + "\" inkscape:groupmode=\"layer\" inkscape:label=\"" + label + "\"" + attributes + ">\n";
}

}  // namespace

std::string plot_svg(const PlotOptions& options, PlotReport& report) {
    const auto t0 = std::chrono::steady_clock::now();
    const RenderMode mode = render_state.view.mode;
    const bool face_colors = mode == RenderMode::Color || mode == RenderMode::ColorConvex;
    const std::vector<PlotFace> faces = plot_faces(face_colors);
    const HiddenLines lines = remove_hidden_lines(faces, options.hidden);
    // Set before any layer is written, since append_layer adds to the paths and travels.
    report = PlotReport{faces.size(), lines.visible.size(), lines.hidden.size(), 0, 0, 0, 0};
    const WorkArea& wa = ui_state.work_area;
    // Both edges belong to the area: left 10 and right 19 give a width of 10.
    const int w = wa.right - wa.left + 1, h = wa.bottom - wa.top + 1;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"" +
                      std::to_string(w) + std::string("\" height=\"") + std::to_string(h) + "\" viewBox=\"" +
                      std::to_string(wa.left) + std::string(" ") + std::to_string(wa.top) + std::string(" ") + std::to_string(w) + " " +
                      std::to_string(h) + "\" fill=\"none\" stroke-width=\"0.5\" stroke-linecap=\"round\" "
                      "stroke-linejoin=\"round\">\n";
    std::vector<Layer> layers;
    if (options.layers) {
        // Keyed by pen number, so layers come in ascending pen order, and a pen with nothing
        // visible gets none.
        std::map<int, std::vector<PlotSegment>> by_pen;
        for (const PlotSegment& s : lines.visible) by_pen[s.color].push_back(s);
        for (auto& [pen, segs] : by_pen) {
            layers.push_back({layer_tag(std::string("pen-") + std::to_string(pen), std::string("pen ") + std::to_string(pen),
                                        " stroke=\"" + pen_color(pen) + "\""),
                              std::move(segs)});
        }
    } else {
        // All ink is black here, yet the segments keep their colours, so order_paths still breaks
        // a path where the colour changes.
        layers.push_back({layer_tag("visible", "visible", " stroke=\"#000000\""), lines.visible});
    }
    if (options.hidden) {
        layers.push_back({layer_tag("hidden", "hidden", " stroke=\"#808080\" stroke-dasharray=\"2 2\""), lines.hidden});
    }
    for (const Layer& layer : layers) append_layer(out, layer, wa.left, wa.top, report);
    report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out + "</svg>\n";
}

bool svg_write_plot(const std::string& path, const PlotOptions& options, PlotReport& report, std::string& why) {
    // The report is filled before the write, so it holds even when the write fails.
    const std::string text = plot_svg(options, report);
    return write_file_replacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), why);
}

std::string plot_report_text(const PlotReport& r) {
    char text[256];
    // Longer text would be cut to 255 characters; travel and time are rounded to whole numbers.
    std::snprintf(text, sizeof text,
                  "plot: %zu faces, %zu visible segments in %zu paths, %zu hidden; pen travel %.0f (unordered %.0f), %.0f ms",
                  r.faces, r.visible_segments, r.paths, r.hidden_segments, r.travel_ordered, r.travel_unordered,
                  r.milliseconds);
    return text;
}
