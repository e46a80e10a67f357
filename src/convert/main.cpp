// kestrovarinda-convert: scene files to and from OBJ, STL and PLY.
#include <cstdio>

#include "convert/convert_cli.h"

int main(int argc, char** argv) { return convert_main(argc, argv, stdout, stderr); }
