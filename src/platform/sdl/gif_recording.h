// Shift+F12 in the window: the pictures the program draws, recorded as an animated GIF.
#pragma once

#include <string>

// Starts a recording into the first free kestrovarinda-NNNN.gif of the folder, with
// the screen as it is now as its first frame; a second call finishes it. The file is
// written under a hidden temporary name and appears under its own when finished, and
// an existing file is never overwritten. Says on standard error what happened.
void gif_recording_toggle(const std::string& folder = ".");
// The window calls this at every keyboard wait and poll: while a recording runs, the
// screen becomes its next frame.
void gif_recording_capture();
// Finishes a recording that is still running; the window calls it when it closes.
void gif_recording_stop();
bool gif_recording_active();
