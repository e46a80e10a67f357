// The work area's drawing as an SVG document of its own size: the scene as the view's
// mode draws it, without the menu bar, frame or status line.
#pragma once

#include <string>

// Each face is one polygon, filled for the Color modes and outlined for the wire
// frames; the hidden edges of DotLines Convex are dashed as the screen dots them.
// Faces come in the order the mode draws them, in groups <g class="body" data-body="N">
// of the faces of body N (numbered from 1 as in the program's lists). The depth-sorted
// modes interleave the faces of bodies that overlap in depth, so such a body has more
// than one group: each is a run of its faces between those of others. Faces that
// nearer ones hide wholly on the screen are left out.
std::string scene_svg();
bool svg_write_scene(const std::string& path, std::string& why);
