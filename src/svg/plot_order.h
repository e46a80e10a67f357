// Ordering pen strokes so that the pen travels little between them.
#pragma once

#include <vector>

#include "svg/hidden_lines.h"

// A path: the segments, in drawing order and direction, that meet end to end.
using PlotPath = std::vector<PlotSegment>;

// Greedy nearest neighbour from (x, y): each next segment is the one with an end nearest
// the pen, drawn from that end; segments that continue where the pen is join its path.
std::vector<PlotPath> order_paths(const std::vector<PlotSegment>& segments, double x, double y);

// The pen-up travel from (x, y) through the paths (or segments) in the given order.
double travel_of(const std::vector<PlotPath>& paths, double x, double y);
double travel_of(const std::vector<PlotSegment>& segments, double x, double y);
