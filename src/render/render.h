// The render pipeline: the depth-sorted modes and the per-body modes.
#pragma once

inline constexpr const char* NO_OBJECT_MESSAGE = "No object !";
inline constexpr const char* NO_SORT_SPACE_MESSAGE = "No space for sorting !";

// Draws the scene in the view's mode, then the time it took; with no bodies, only the
// message box NO_OBJECT_MESSAGE.
void render_scene();

// Ends the recording of a frame in the display list (see svg/display_list.h): the frame
// is kept as one operation over the work area.
void end_frame_record();
