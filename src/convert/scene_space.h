// Between the program's space and another tool's, and the scale of a model against the
// program's start-up view.
#pragma once

#include <string>

#include "convert/file_formats.h"
#include "convert/mesh_model.h"

// The program's world has +y pointing down the screen and looks along +z. A y-up tool's
// (x, y, z) is the program's (x, -y, -z) and a z-up tool's (x, -z, y): up and the view
// from the front agree, and both are turns, which keep every face's winding.
void tool_to_program(MeshScene& scene, UpAxis up);
void program_to_tool(MeshScene& scene, UpAxis up);

// Whether every corner of the scene's bounding box lies inside the framed work area at
// the start-up view (perspective from (0, 0, -8)), in front of the observer, and the
// box is no speck there: at least FIT_SPECK_PIXELS wide or high.
inline constexpr double FIT_SPECK_PIXELS = 16;
bool shows_at_start_view(const MeshScene& scene);
// Centres the scene's bounding box on the origin and scales it so that its largest
// half extent is FIT_HALF_EXTENT; returns the factor.
inline constexpr double FIT_HALF_EXTENT = 2;
double fit_to_start_view(MeshScene& scene);
