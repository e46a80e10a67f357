// kestrovarinda-play: the program without a window, driven by a script of keys.
#include "play/play.h"

int main(int argc, char** argv) { return play_program(argc, argv); }
