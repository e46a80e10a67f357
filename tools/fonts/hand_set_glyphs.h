// Small-font glyphs set by hand, pixel by pixel, for the characters whose rasterised
// Hershey glyph does not read as itself with capitals 8 pixels high.
#pragma once

#include "glyph_raster.h"

// The hand-set glyph of character code in raster; false when code is not hand set.
// Fails (see tool_support.h) when the sheet of hand-set glyphs is malformed.
bool hand_set_glyph(int code, RasterGlyph& raster);
