// Drawing the display list's operations again with the screen's own primitives.
#pragma once

#include <vector>

#include "svg/display_list.h"

// Draws the op on the screen as the graphics layer drew it.
void replay_op(const DrawOp& op);

// For each op, whether any pixel it draws is still seen once every later op has been
// drawn: the ops that show in the SVG (svg_shows) are drawn in copy mode, so one whose
// pixels all lie under later ones can be left out without changing the picture. Ops
// that do not show are never seen and hide nothing. The screen is put back as it was.
std::vector<bool> ops_still_seen(const std::vector<DrawOp>& ops);
