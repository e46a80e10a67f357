// The program in a window, from its command line to the way out.
#pragma once

// kestrovarinda's whole run: help, version and the list of kept scenes answered without
// a window, or the program in an SDL window with the scene kept as the user works.
// Returns the exit status; File, Exit and the end signals end the process inside it.
int window_program(int argc, char** argv);
