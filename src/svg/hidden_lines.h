// Exact hidden-line removal on the projected faces of the scene.
#pragma once

#include <cstdint>
#include <vector>

// The faces as the depth-sorted modes draw them: the faces that turn to the observer and
// lie wholly in the work area, from far to near, on their screen points. A face drawn
// later covers what lies strictly inside it (even-odd, as the fill). Corners are the
// centres of their pixels.
struct PlotFace {
    int order;        // place in the drawing order; -1 for a face that turns away
    uint8_t color;    // the pen: the face's colour, or the line colour
    int8_t n;
    int16_t x[4], y[4];
    int16_t box[4];
};

struct PlotSegment {
    double x1, y1, x2, y2;
    uint8_t color;
};

struct HiddenLines {
    std::vector<PlotSegment> visible;  // each visible piece of an edge once, collinear pieces joined
    std::vector<PlotSegment> hidden;   // the rest of the edges, faces turned away included
};

// The scene's faces in the current view. With face_colors, each face's pen is its own
// colour, else the line colour.
std::vector<PlotFace> plot_faces(bool face_colors);

// Splits every edge of the faces into the parts that a later face covers and those no
// later face covers, then puts together the parts of each line of the picture: a part
// is visible when it is visible in any face it bounds, and takes the pen of the latest
// such face. with_hidden: collect the hidden parts too.
HiddenLines remove_hidden_lines(const std::vector<PlotFace>& faces, bool with_hidden);
