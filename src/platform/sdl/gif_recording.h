// Shift+F12 in the window: the pictures the program draws, recorded as an animated GIF.
#pragma once

#include <string>
#include <vector>

// Starts a recording into the first free kestrovarinda-NNNN.gif of the current folder,
// or of the pictures folder where the current one takes no file, with the screen as it
// is now as its first frame; a second call finishes it. The file is written under a
// hidden temporary name and appears under its own when finished, and an existing file
// is never overwritten. Says on standard error and in the window's title what
// happened, and why a file could not be written.
void gif_recording_toggle();
// The same, trying the folders in turn (the first that takes the file has it).
void gif_recording_toggle(const std::vector<std::string>& folders);
// The window calls this at every keyboard wait and poll: while a recording runs, the
// screen becomes its next frame.
void gif_recording_capture();
// Finishes a recording that is still running; the window calls it when it closes.
void gif_recording_stop();
bool gif_recording_active();
