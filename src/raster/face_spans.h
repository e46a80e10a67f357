// The fast paths of face_raster.cpp for faces larger than its mask windows: exact
// spans and lines written without clipping. Every point passed lies on the screen and
// the screen is in copy mode.
#pragma once

#include "raster/face_raster.h"

// Fills the interior screen_fill_poly fills for the face of n = 3 or 4 corners, packed
// as for screen_tiny_face, rows ymin to ymax of its box.
void fill_face_spans(i32x4 corners, int n, int ymin, int ymax);

// Draws the closed outline screen_draw_poly draws through the corners and back to the
// first.
void outline_face_lines(i32x4 corners, int n);

// Two builds of the two calls above draw the same pixels: the baseline one and one with
// the wider instructions of AVX2 and BMI2, which the program takes where the processor
// has them. Tests draw with each.
// face_kernels_use asks for one build until it is asked again, across resets; the
// kernels in use are the build asked for where the processor has it, the baseline
// otherwise.
enum class FaceKernels { Baseline, Wide };
bool face_kernels_available(FaceKernels k);
void face_kernels_use(FaceKernels k);
FaceKernels face_kernels_in_use();

// Takes the kernels asked for again and drops the working room of screen_bar_fast:
// part of reset_render_state.
void face_spans_reset();

// 1 / d in single precision rounded up, for 1 <= d < 1280: the truncation of
// num * up_reciprocal(d) in float is floor(num / d) for every 0 <= num < 640 d, as
// face_spans.cpp explains; lines and spans find their pixels so.
float up_reciprocal(int d);
