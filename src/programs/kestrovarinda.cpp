// kestrovarinda: the modeller in a window.
#include "app/window_program.h"

int main(int argc, char** argv) { return window_program(argc, argv); }
