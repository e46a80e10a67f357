// Plotter lines: the scene's visible edges as pen paths, optionally with the hidden ones.
#pragma once

#include <cstddef>
#include <string>

struct PlotOptions {
    bool hidden = false;  // a dashed layer of the hidden parts
    bool layers = false;  // one layer per pen colour
};

struct PlotReport {
    size_t faces;             // faces looked at, turned away ones included
    size_t visible_segments;
    size_t hidden_segments;
    size_t paths;             // pen-down strokes: segments that meet end to end are one path
    double travel_unordered;  // pen-up travel in the order the segments were found
    double travel_ordered;    // pen-up travel in the order written
    double milliseconds;      // the hidden-line removal and the ordering
};

// The document: the work area's size with a viewBox, as Color or WireFrame shows the
// scene in the current view (the pens are the faces' colours in the Color modes, the line
// colour otherwise), the visible segments in <g id="visible"> (or one <g id="pen-N"> per
// colour with layers), the hidden ones dashed in <g id="hidden">. Within each layer the
// paths follow one another nearest first, from the work area's top-left corner.
std::string plot_svg(const PlotOptions& options, PlotReport& report);
bool svg_write_plot(const std::string& path, const PlotOptions& options, PlotReport& report, std::string& why);
// "plot: F faces, V visible segments in P paths, H hidden; pen travel T (unordered U), M ms"
std::string plot_report_text(const PlotReport& report);
